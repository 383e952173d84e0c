// Fuzzes the define grammar with arbitrary bytes as one line. Checked: a line
// is malformed exactly when it gets a diagnostic, and that is one line of the
// diagnostic form; the values lie within their ranges; text without a '#' put
// in front of the line, or a blank and a comment put after it, changes
// nothing; a define written again in its plain form ("#define SG03_12 34")
// reads back with the same values; and the faster form of the grammar either
// declines the line or classifies it exactly so.

#include "defines/define_grammar.h"
#include "fuzz_target.h"
#include "memory_streams.h"

namespace {

struct Classified {
    DefineKind kind;
    DefineEntry entry;
    std::string messages;
};

Classified classify(const std::string& line) {
    MessageCapture messages;
    Classified result{DefineKind::ignored, DefineEntry{-1, -1, -1}, ""};
    result.kind = parseDefineLine("kruisdef.h", 42, line.c_str(), result.entry);
    result.messages = messages.take();
    return result;
}

bool sameClassification(const Classified& a, const Classified& b) {
    return a.kind == b.kind && a.messages == b.messages && a.entry.sgn == b.entry.sgn &&
           a.entry.dtn == b.entry.dtn && a.entry.index == b.entry.index;
}

bool inRange(int value, int low, int high) { return value >= low && value <= high; }

void checkDiagnostic(const Classified& line) {
    if (line.kind != DefineKind::error) {
        FUZZ_REQUIRE(line.messages.empty());
        return;
    }
    const std::string prefix = "kruisdef.h (42) : ";
    FUZZ_REQUIRE(line.messages.compare(0, prefix.size(), prefix) == 0);
    FUZZ_REQUIRE(line.messages.size() > prefix.size() + 1);
    FUZZ_REQUIRE(line.messages.find('\n') == line.messages.size() - 1);
}

// A signal group number as a define's name writes it: at least two digits.
std::string groupDigits(int sgn) { return (sgn < 10 ? "0" : "") + std::to_string(sgn); }

// The define's values, written as the plainest define that holds them, must
// read back the same.
void checkPlainForm(const Classified& line) {
    if (line.kind == DefineKind::signalGroup) {
        const Classified plain = classify("#define SG" + groupDigits(line.entry.sgn) + " " +
                                          std::to_string(line.entry.index) + "\n");
        FUZZ_REQUIRE(plain.kind == DefineKind::signalGroup);
        FUZZ_REQUIRE(plain.entry.sgn == line.entry.sgn && plain.entry.index == line.entry.index);
    }
    if (line.kind == DefineKind::detector) {
        const Classified plain = classify("#define SG" + groupDigits(line.entry.sgn) + "_" +
                                          std::to_string(line.entry.dtn) + " " +
                                          std::to_string(line.entry.index) + "\n");
        FUZZ_REQUIRE(plain.kind == DefineKind::detector);
        FUZZ_REQUIRE(plain.entry.sgn == line.entry.sgn && plain.entry.dtn == line.entry.dtn &&
                     plain.entry.index == line.entry.index);
    }
}

// The faster form reads a line as it stands in the input's block, up to its
// line feed, with bytes to spare after it.
void checkFastForm(const std::string& text, const Classified& line) {
    const size_t lineFeed = text.find('\n');
    if (lineFeed != text.size() - 1) return;  // it takes one whole line
    std::string padded = text + std::string(kCommonDefinePadding, '\0');
    DefineKind kind = DefineKind::ignored;
    DefineEntry entry{-1, -1, -1};
    if (!classifyCommonDefine(padded.c_str(), kind, entry)) return;
    FUZZ_REQUIRE(kind == line.kind && line.messages.empty());
    if (kind == DefineKind::signalGroup || kind == DefineKind::detector)
        FUZZ_REQUIRE(entry.sgn == line.entry.sgn && entry.index == line.entry.index);
    if (kind == DefineKind::detector) FUZZ_REQUIRE(entry.dtn == line.entry.dtn);
}

}  // namespace

std::vector<std::string> inputsFromHeader(const std::string& header) {
    std::vector<std::string> lines;
    for (size_t start = 0; start < header.size();) {
        const size_t lineFeed = header.find('\n', start);
        const size_t end = lineFeed == std::string::npos ? header.size() : lineFeed + 1;
        lines.push_back(header.substr(start, end - start));
        start = end;
    }
    return lines;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const Classified line = classify(text);
    checkDiagnostic(line);

    if (line.kind == DefineKind::signalGroup) {
        FUZZ_REQUIRE(inRange(line.entry.sgn, 0, kLargestSignalGroupNumber));
        FUZZ_REQUIRE(inRange(line.entry.index, 0, kLargestSignalGroupIndex));
    }
    if (line.kind == DefineKind::detector) {
        FUZZ_REQUIRE(inRange(line.entry.sgn, 0, kLargestSignalGroupNumber) &&
                     inRange(line.entry.dtn, 0, kLargestDetectorNumber));
        FUZZ_REQUIRE(inRange(line.entry.index, 0, kLargestDetectorIndex));
    }
    checkFastForm(text, line);
    // Whatever stands before the first '#' is skipped; a blank ends every
    // part of a define, so that what follows it cannot change the define.
    FUZZ_REQUIRE(sameClassification(classify("\t/* kruispunt 12 */ " + text), line));
    FUZZ_REQUIRE(sameClassification(classify(text + " /* fase_1 12 */"), line));
    checkPlainForm(line);
    return 0;
}
