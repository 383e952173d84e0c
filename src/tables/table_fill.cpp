#include "tables/table_fill.h"

#include "defines/header_reader.h"
#include "io/messages.h"
#include "io/text_output.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstring>

namespace {

const char kSignalGroupHeader[] = "\n\n/* Vul signaalgroep conversie tabel */\n";
const char kDetectorHeader[] = "\n\n /* Vul detector conversie tabel */\n";
const char kHeaderRule[] = " /* ---------------------------- */\n\n";
const char kClosingLine[] =
    "}                                                     /* convFillTables */\n\n";
const size_t kClosingLineEnds = 2;

// Room for the longest statement: two numbers of up to 11 characters.
const size_t kOutputLineCapacity = 64;

struct FillState {
    const OutputStream& output;
    TextOutput* textOutput;  // the writer behind output when it is conv.c's, or nullptr
    const char* outputLabel;
    bool signalGroupHeaderWritten;
    bool detectorHeaderWritten;
    long long errorCount;
    bool writeFailed;
};

bool writeString(const OutputStream& output, const char* text) {
    return writeText(output, text, std::strlen(text)) != kWriteFailed;
}

// A header comment and what is said when it cannot be written.
struct TableHeader {
    const char* comment;
    Diagnostic (*failure)(const char* outputLabel);
};

const TableHeader kSignalGroupTableHeader = {kSignalGroupHeader,
                                             signalGroupHeaderNotWrittenDiagnostic};
const TableHeader kDetectorTableHeader = {kDetectorHeader, detectorHeaderNotWrittenDiagnostic};

// Writes a header comment and, only when that succeeded, the rule under it;
// a failure is reported and counted.
void writeHeader(FillState& state, const TableHeader& header) {
    if (writeString(state.output, header.comment) && writeString(state.output, kHeaderRule)) return;
    reportDiagnostic(header.failure(state.outputLabel));
    ++state.errorCount;
    state.writeFailed = true;
}

// Before every statement: its table's header comment, before the first
// only. A failed header is reported once and never tried again.
inline void writeHeaderOnce(FillState& state, bool& written, const TableHeader& header) {
    if (written) return;
    written = true;
    writeHeader(state, header);
}

// The beginning of a statement, up to its subscript: the same length for
// every table.
const size_t kStatementStartLength = 16;
const char kSignalGroupToNumber[] = "   convSGItoSGN[";
const char kDetectorToSignalGroup[] = "   convDTItoSGN[";
const char kDetectorToNumber[] = "   convDTItoDTN[";
static_assert(sizeof kSignalGroupToNumber == kStatementStartLength + 1 &&
                  sizeof kDetectorToSignalGroup == kStatementStartLength + 1 &&
                  sizeof kDetectorToNumber == kStatementStartLength + 1,
              "statement starts differ in length");

// Appends text; called with constant lengths, so the copy compiles to moves.
inline char* appendText(char* out, const char* text, size_t length) {
    std::memcpy(out, text, length);
    return out + length;
}

// Every number that a statement writes, as the grammar lets it through:
// signal group and detector numbers and indexes.
constexpr int kLargestWrittenNumber = std::max({kLargestSignalGroupNumber, kLargestDetectorNumber,
                                                kLargestSignalGroupIndex, kLargestDetectorIndex});
static_assert(kLargestWrittenNumber <= 999, "a number text holds three digits");
constexpr std::size_t kNumberTexts = kLargestWrittenNumber + 1;

// The decimal text of a number: its digits, padded to three, and how many
// there are.
struct DecimalText {
    char digits[3];
    unsigned char length;
};

constexpr std::array<DecimalText, kNumberTexts> makeDecimalTexts() {
    std::array<DecimalText, kNumberTexts> texts{};
    for (int value = 0; value < static_cast<int>(kNumberTexts); ++value) {
        DecimalText& text = texts[static_cast<size_t>(value)];
        const int hundreds = value / 100;
        const int tens = value / 10 % 10;
        unsigned char length = 0;
        if (hundreds > 0) text.digits[length++] = static_cast<char>('0' + hundreds);
        if (value >= 10) text.digits[length++] = static_cast<char>('0' + tens);
        text.digits[length++] = static_cast<char>('0' + value % 10);
        text.length = length;
    }
    return texts;
}

constexpr std::array<DecimalText, kNumberTexts> kDecimalTexts = makeDecimalTexts();

// Appends value in decimal. The grammar lets through nothing that the table
// does not hold; all four bytes of an entry are copied in one move, and what
// follows the digits is written over by the next append.
char* appendNumber(char* out, int value) {
    assert(value >= 0 && value <= kLargestWrittenNumber);
    const DecimalText& text = kDecimalTexts[static_cast<size_t>(value)];
    std::memcpy(out, &text, sizeof text);
    return out + text.length;
}

// Writes text, a line and its line ends, in one write. A failure is reported
// with the first quotedLength characters of text (the line without its line
// ends) and counts one error.
void writeOutputLine(FillState& state, const char* text, size_t length, size_t quotedLength) {
    if (writeText(state.output, text, length) != kWriteFailed) return;
    reportDiagnostic(lineNotWrittenDiagnostic(state.outputLabel, text, quotedLength));
    ++state.errorCount;
    state.writeFailed = true;
}

// Composes "   <table>[<index>] = <value>" at out; returns its end.
char* composeStatement(char* out, const char* start, int index, int value) {
    out = appendText(out, start, kStatementStartLength);
    out = appendNumber(out, index);
    out = appendText(out, "] = ", 4);
    return appendNumber(out, value);
}

constexpr size_t longestDecimalText() {
    size_t longest = 0;
    for (const DecimalText& text : kDecimalTexts)
        if (text.length > longest) longest = text.length;
    return longest;
}

// The longest statement, made of the longest number texts of the table
// ("   convSGItoSGN[999] = 999;"): where it is composed, appendNumber copies
// a whole entry for the value before the ';' goes over what follows its
// digits. Composed in conv.c's buffer it needs this much of lineRoom's room
// (which adds its CR LF); composed apart, one more for its line feed.
constexpr size_t kLongestStatementLength =
    kStatementStartLength + longestDecimalText() + 4 +
    (longestDecimalText() + 1 > sizeof(DecimalText) ? longestDecimalText() + 1
                                                    : sizeof(DecimalText));
static_assert(kLongestStatementLength + 1 <= kOutputLineCapacity,
              "the room for one statement is smaller than the longest statement");

// Writes "   <table>[<index>] = <value>;". Into conv.c's writer the statement
// is composed where it will stand, while there is room: the same bytes as
// through the stream, without composing it twice and searching it for
// line feeds.
void writeStatement(FillState& state, const char* start, int index, int value) {
    if (state.textOutput != nullptr) {
        if (char* const room = lineRoom(*state.textOutput, kOutputLineCapacity)) {
            char* const end = composeStatement(room, start, index, value);
            *end = ';';
            endLine(*state.textOutput, end + 1);
            return;
        }
    }
    char text[kOutputLineCapacity];
    char* end = composeStatement(text, start, index, value);
    const size_t quotedLength = static_cast<size_t>(end - text);
    end = appendText(end, ";\n", 2);
    writeOutputLine(state, text, static_cast<size_t>(end - text), quotedLength);
}

void writeSignalGroup(FillState& state, const DefineEntry& entry) {
    writeHeaderOnce(state, state.signalGroupHeaderWritten, kSignalGroupTableHeader);
    writeStatement(state, kSignalGroupToNumber, entry.index, entry.sgn);
}

void writeDetector(FillState& state, const DefineEntry& entry) {
    writeHeaderOnce(state, state.detectorHeaderWritten, kDetectorTableHeader);
    writeStatement(state, kDetectorToSignalGroup, entry.index, entry.sgn);
    writeStatement(state, kDetectorToNumber, entry.index, entry.dtn);
}

// Writes the closing line of convFillTables whatever happened before, so
// that conv.c stays C source; the count tells the caller that something is
// missing.
PassResult closeFunction(FillState& state, PassOutcome outcome) {
    const size_t closingLength = sizeof kClosingLine - 1;
    writeOutputLine(state, kClosingLine, closingLength, closingLength - kClosingLineEnds);
    ConvFate conv = state.errorCount == 0 ? ConvFate::complete : ConvFate::incomplete;
    if (state.writeFailed) conv = ConvFate::writeFailed;
    return PassResult{outcome, state.errorCount, conv};
}

}  // namespace

PassResult writeTableFill(TextInput& input, const OutputStream& output, const char* inputName,
                          const char* outputLabel) {
    HeaderReader reader;
    initHeaderReader(reader, input, inputName);
    FillState state{output, textOutputBehind(output), outputLabel, false, false, 0, false};
    HeaderLine line;
    ReadStatus status;
    while ((status = readHeaderLine(reader, line)) == ReadStatus::ok) {
        switch (line.kind) {
        case DefineKind::signalGroup: writeSignalGroup(state, line.entry); break;
        case DefineKind::detector: writeDetector(state, line.entry); break;
        case DefineKind::error: ++state.errorCount; break;
        case DefineKind::ignored: break;
        }
    }
    if (status != ReadStatus::end) ++state.errorCount;
    const PassOutcome outcome =
        status == ReadStatus::end ? PassOutcome::passed : outcomeOfFailedRead(status);
    return closeFunction(state, outcome);
}

PassResult writeKeptTables(const KeptMacros& kept, long long errors,
                           const OutputStream& output, const char* outputLabel) {
    FillState state{output, textOutputBehind(output), outputLabel, false, false, errors, false};
    for (const KeptMacro& macro : kept) {
        if (macro.kind == DefineKind::signalGroup)
            writeSignalGroup(state, macro.entry);
        else
            writeDetector(state, macro.entry);
    }
    return closeFunction(state, PassOutcome::passed);
}

PassResult finishTableFill(TextOutput& output, PassResult fill, const char* outputLabel) {
    const TextOutputClosing closing = closeTextOutput(output, fill.conv != ConvFate::writeFailed);
    // What was buffered reaches the disk only now: a full disk shows here.
    if (!closing.writtenOut) {
        reportDiagnostic(convNotWrittenWholeDiagnostic(outputLabel));
        ++fill.count;
    }
    switch (closing.conv) {
    case OutputClosing::kept: break;
    case OutputClosing::cutBack: fill.conv = ConvFate::cutBack; break;
    case OutputClosing::notCutBack: fill.conv = ConvFate::notCutBack; break;
    }
    return fill;
}

Diagnostic signalGroupHeaderNotWrittenDiagnostic(const char* outputLabel) {
    return sentenceDiagnostic(outputLabel, 301,
                              "De header van signaalgroepen kan niet worden geschreven");
}

Diagnostic detectorHeaderNotWrittenDiagnostic(const char* outputLabel) {
    return sentenceDiagnostic(outputLabel, 302,
                              "De header van detectoren kan niet worden geschreven");
}

Diagnostic lineNotWrittenDiagnostic(const char* outputLabel, const char* line, size_t length) {
    return fileDiagnostic(outputLabel, 303,
                          formatMessage("De regel '%.*s' kon niet worden geschreven",
                                        static_cast<int>(length), line));
}

Diagnostic convNotWrittenWholeDiagnostic(const char* outputLabel) {
    return fileDiagnostic(outputLabel, 304,
                          "Het bestand conv.c kon niet volledig worden geschreven");
}
