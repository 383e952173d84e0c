// Fuzzes a whole run on an arbitrary header: the pre-check and then the
// conversion, on one input as the tool reads it. The conversion runs whatever
// the pre-check decided, so that every header reaches it.
//
// The first byte of the fuzz input says how the header is read:
//   bits 0-3  each read delivers 1 to 16 bytes, so that CRs, line feeds and
//             Ctrl-Z fall on every boundary between reads
//   bit 4     four bytes follow: the offset of a byte of the header and how
//             many copies of it to insert there (both 16 bits, low byte
//             first), so that a small input makes lines of 65,535 characters
//             and longer; each read then delivers 1 to 16 KiB, since a long
//             header read a few bytes at a time costs far more than it finds
// The header is the rest.
//
// Checked: the run in those small reads and in whole blocks is the same
// (verdict, output, messages, count), and so are --check (whose reading of
// the header as the compiler reads it takes a line that stands whole in a
// block in one go, and steps through any other) and --preprocess. A header
// that --check passes passes the check before conversion and converts
// without an error; where --preprocess follows it too, to the same
// statements. And the run agrees with the
// header's lines as this file reads them itself, with the text-mode rules written out plainly and
// each line classified by the grammar: the output holds one statement (a detector: two) for each
// define, in order and with its values; the pre-check passes exactly when its lines say so; the
// count is the number of malformed lines, each reported once with its own line number.

#include "defines/define_grammar.h"
#include "defines/header_check.h"
#include "defines/kept_macros.h"
#include "defines/pre_check.h"
#include "fuzz_target.h"
#include "memory_streams.h"
#include "tables/table_fill.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

const std::string kSignalGroupHeader = "\n\n/* Vul signaalgroep conversie tabel */\n";
const std::string kDetectorHeader = "\n\n /* Vul detector conversie tabel */\n";
const std::string kRule = " /* ---------------------------- */\n\n";
const std::string kClosingLine =
    "}                                                     /* convFillTables */\n\n";

// The characters of a line that are kept and judged.
const size_t kKeptCharacters = 65535;

// Malformed lines after which the pre-check gives up.
const long long kPreCheckErrorLimit = 6;

struct FuzzInput {
    size_t readSize;
    std::string header;
};

FuzzInput decodeFuzzInput(const uint8_t* data, size_t size) {
    FuzzInput input{1 + static_cast<size_t>(data[0] & 0x0f), ""};
    size_t headerStart = 1;
    size_t offset = 0;
    size_t copies = 0;
    if ((data[0] & 0x10) != 0 && size >= 5) {
        offset = data[1] | static_cast<size_t>(data[2]) << 8;
        copies = data[3] | static_cast<size_t>(data[4]) << 8;
        headerStart = 5;
        input.readSize *= 1024;
    }
    input.header.assign(reinterpret_cast<const char*>(data) + headerStart, size - headerStart);
    if (offset < input.header.size()) input.header.insert(offset, copies, input.header[offset]);
    return input;
}

// ---- The run -------------------------------------------------------------

struct RunResult {
    bool passed = false;
    long long preCheckErrors = 0;
    std::string preCheckMessages;
    long long count = 0;
    std::string output;
    std::string messages;

    bool operator==(const RunResult& other) const {
        return passed == other.passed && preCheckErrors == other.preCheckErrors &&
               preCheckMessages == other.preCheckMessages && count == other.count &&
               output == other.output && messages == other.messages;
    }
};

// The pre-check and then the conversion, on one input, as the tool runs them.
RunResult runOnHeader(const std::string& header, size_t readSize) {
    MemoryInput input(header, readSize);
    MessageCapture messages;
    RunResult result;
    const PassResult check = preCheckInput(input.text, "kruisdef.h");
    result.passed = check.outcome == PassOutcome::passed;
    result.preCheckErrors = check.count;
    result.preCheckMessages = messages.take();
    RecordingOutput output;
    result.count = writeTableFill(input.text, output.stream(), "kruisdef.h", "CONV.C").count;
    result.output = output.text;
    result.messages = messages.take();
    return result;
}

// --check on the header: what it says and counts.
struct CheckRun {
    PassOutcome outcome = PassOutcome::passed;
    long long count = 0;
    std::string messages;

    bool operator==(const CheckRun& other) const {
        return outcome == other.outcome && count == other.count && messages == other.messages;
    }
};

CheckRun checkHeader(const std::string& header, size_t readSize) {
    MemoryInput input(header, readSize);
    MessageCapture messages;
    const PassResult result = checkWholeHeader(input.text, "kruisdef.h");
    return CheckRun{result.outcome, result.count, messages.take()};
}

// --preprocess on the header: what it says, and the statements of what the
// compiler keeps.
struct KeptRun {
    PassOutcome outcome = PassOutcome::passed;
    std::string messages;
    std::string output;

    bool operator==(const KeptRun& other) const {
        return outcome == other.outcome && messages == other.messages && output == other.output;
    }
};

KeptRun keptHeader(const std::string& header, size_t readSize) {
    MemoryInput input(header, readSize);
    MessageCapture messages;
    KeptHeader kept;
    KeptRun run;
    run.outcome = readKeptMacros(input.text, "kruisdef.h", {}, kept).outcome;
    for (const UnfitMacro& macro : kept.unfit)
        reportDiagnostic(unfitMacroDiagnostic("kruisdef.h", kept, macro));
    run.messages = messages.take();
    RecordingOutput output;
    if (run.outcome == PassOutcome::passed)
        writeKeptTables(kept.kept, static_cast<long long>(kept.unfit.size()), output.stream(), "CONV.C");
    run.output = output.text;
    return run;
}

// ---- The header's lines, read independently ------------------------------

struct ModelLine {
    DefineKind kind;
    DefineEntry entry;
};

// The header's characters in the text mode of Windows: up to the first
// Ctrl-Z, with every CR LF pair as one LF; any other CR stays.
std::string decodeTextMode(const std::string& bytes) {
    const std::string raw = bytes.substr(0, bytes.find('\x1a'));
    std::string text;
    for (size_t i = 0; i < raw.size(); ++i)
        if (raw[i] != '\r' || i + 1 == raw.size() || raw[i + 1] != '\n') text += raw[i];
    return text;
}

// Whether the define on a cut line would go on past the kept characters, so
// that what it stands for is unknown. From the first '#' (before any NUL,
// where the grammar stops) the kept text either breaks off inside the start
// of a define: "#define", the blanks after it, or "SG"; or it holds "#define",
// blanks and "SG" and then nothing but name characters, or name characters,
// blanks and digits.
bool defineReachesCut(const std::string& kept) {
    const char* const blanks = " \t\n\v\f\r";
    const char* const nameCharacters =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_";
    const std::string keyword = "#define";
    const size_t hash = kept.find('#');
    if (hash == std::string::npos || hash > kept.find('\0')) return false;
    const std::string text = kept.substr(hash);
    if (text.size() <= keyword.size()) return keyword.compare(0, text.size(), text) == 0;
    if (text.compare(0, keyword.size(), keyword) != 0) return false;
    size_t at = text.find_first_not_of(blanks, keyword.size());
    if (at == std::string::npos || text.compare(at, std::string::npos, "S") == 0) return true;
    if (text.compare(at, 2, "SG") != 0) return false;
    at = text.find_first_not_of(nameCharacters, at);
    if (at != std::string::npos) at = text.find_first_not_of(blanks, at);
    if (at != std::string::npos) at = text.find_first_not_of("0123456789", at);
    return at == std::string::npos;
}

// Splits the decoded header after each LF (a last line may lack it), keeps
// the first kKeptCharacters characters of each line with its LF, and
// classifies them.
std::vector<ModelLine> readModelLines(const std::string& header) {
    const std::string text = decodeTextMode(header);
    std::vector<ModelLine> lines;
    MessageCapture diagnostics;  // the run's diagnostics are the ones checked
    for (size_t start = 0; start < text.size();) {
        const size_t lineFeed = text.find('\n', start);
        const size_t end = lineFeed == std::string::npos ? text.size() : lineFeed + 1;
        const size_t characters = (lineFeed == std::string::npos ? end : lineFeed) - start;
        const std::string kept = text.substr(start, std::min(end - start, kKeptCharacters));
        ModelLine line{DefineKind::ignored, DefineEntry{}};
        if (characters > kKeptCharacters && defineReachesCut(kept))
            line.kind = DefineKind::error;
        else
            line.kind = parseDefineLine("kruisdef.h", static_cast<long long>(lines.size() + 1),
                                        kept.c_str(), line.entry);
        lines.push_back(line);
        start = end;
    }
    return lines;
}

std::string statement(const char* table, int index, int value) {
    return std::string("   ") + table + "[" + std::to_string(index) +
           "] = " + std::to_string(value) + ";\n";
}

// What the conversion appends for these lines.
std::string expectedOutput(const std::vector<ModelLine>& lines) {
    std::string output;
    bool signalGroupSeen = false;
    bool detectorSeen = false;
    for (const ModelLine& line : lines) {
        const DefineEntry& e = line.entry;
        if (line.kind == DefineKind::signalGroup) {
            if (!signalGroupSeen) output += kSignalGroupHeader + kRule;
            signalGroupSeen = true;
            output += statement("convSGItoSGN", e.index, e.sgn);
        } else if (line.kind == DefineKind::detector) {
            if (!detectorSeen) output += kDetectorHeader + kRule;
            detectorSeen = true;
            output += statement("convDTItoSGN", e.index, e.sgn);
            output += statement("convDTItoDTN", e.index, e.dtn);
        }
    }
    return output + kClosingLine;
}

// The pre-check judges from line 2 until it has seen a signal group and a
// detector, or the limit of malformed lines; it passes when it saw a signal
// group and no malformed line.
void checkPreCheck(const RunResult& run, const std::vector<ModelLine>& lines) {
    long long errors = 0;
    bool signalGroup = false;
    bool detector = false;
    for (size_t i = 1;
         i < lines.size() && errors < kPreCheckErrorLimit && !(signalGroup && detector); ++i) {
        errors += lines[i].kind == DefineKind::error;
        signalGroup = signalGroup || lines[i].kind == DefineKind::signalGroup;
        detector = detector || lines[i].kind == DefineKind::detector;
    }
    FUZZ_REQUIRE(run.preCheckErrors == errors);
    FUZZ_REQUIRE(run.passed == (signalGroup && errors == 0));
}

// One diagnostic for each malformed line, in order, naming that line; the
// count is their number.
void checkConversionDiagnostics(const RunResult& run, const std::vector<ModelLine>& lines) {
    size_t at = 0;
    long long malformed = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].kind != DefineKind::error) continue;
        ++malformed;
        const std::string start = "kruisdef.h (" + std::to_string(i + 1) + ") : ";
        FUZZ_REQUIRE(run.messages.compare(at, start.size(), start) == 0);
        at = run.messages.find('\n', at);
        FUZZ_REQUIRE(at != std::string::npos);
        ++at;
    }
    FUZZ_REQUIRE(at == run.messages.size());
    FUZZ_REQUIRE(run.count == malformed);
}

// The lines of text, sorted: two outputs with the same statements in
// another order give the same.
std::vector<std::string> sortedLines(const std::string& text) {
    std::vector<std::string> lines;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

}  // namespace

std::vector<std::string> inputsFromHeader(const std::string& header) {
    std::vector<std::string> inputs;
    for (char readSizeBits = 0; readSizeBits < 16; ++readSizeBits)
        inputs.push_back(readSizeBits + header);
    return inputs;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const FuzzInput input = decodeFuzzInput(data, size);

    const RunResult run = runOnHeader(input.header, input.readSize);
    FUZZ_REQUIRE(run == runOnHeader(input.header, kTextBlockSize));

    const CheckRun check = checkHeader(input.header, input.readSize);
    FUZZ_REQUIRE(check == checkHeader(input.header, kTextBlockSize));
    if (check.count == 0) FUZZ_REQUIRE(run.passed && run.count == 0);

    // What the compiler keeps is read alike in small reads and in blocks,
    // and where --check finds nothing and the compiler's reading can be
    // followed, it is what the plain conversion writes: the same statements,
    // though not always in the same order, since --preprocess writes each
    // at the last definition of its name, and --check lets a name be
    // defined again as it was (after a Ctrl-Z, where the conversion stops).
    const KeptRun kept = keptHeader(input.header, input.readSize);
    FUZZ_REQUIRE(kept == keptHeader(input.header, kTextBlockSize));
    if (check.count == 0 && kept.outcome == PassOutcome::passed)
        FUZZ_REQUIRE(kept.messages.empty() && sortedLines(kept.output) == sortedLines(run.output));

    const std::vector<ModelLine> lines = readModelLines(input.header);
    checkPreCheck(run, lines);
    FUZZ_REQUIRE(run.output == expectedOutput(lines));
    checkConversionDiagnostics(run, lines);
    return 0;
}
