#include "defines/header_reader.h"

#include "defines/line_reader.h"
#include "io/messages.h"
#include "io/text_input.h"

namespace {

// The reader keeps kKeptLineLength characters and a terminating NUL.
const int kLineBufferSize = static_cast<int>(kKeptLineLength) + 1;

// The grammar's faster form looks a few bytes past the end of a line.
static_assert(kTextBlockPadding >= kCommonDefinePadding, "the input block is not padded enough");

// Counts the line just read, which stands at text with length characters
// kept.
ReadStatus countLine(HeaderReader& reader, const char* text, size_t length) {
    reader.text = text;
    reader.keptLength = length;
    ++reader.lineNumber;
    return ReadStatus::ok;
}

// Reads the next line, which does not stand whole in the input's block (or
// is longer than what is kept), into the reader's buffer.
ReadStatus copyNextLine(HeaderReader& reader) {
    size_t length = 0;
    const ReadStatus status =
        readLine(*reader.input, kLineBufferSize, reader.buffer.get(), length, reader.lineCut);
    switch (status) {
    case ReadStatus::ok: return countLine(reader, reader.buffer.get(), length);
    case ReadStatus::end: break;
    case ReadStatus::readFailed: reportDiagnostic(readFailedDiagnostic(reader.inputName)); break;
    case ReadStatus::copyFailed:
        // The header itself was fine: the scratch disk is what failed.
        reportDiagnostic(copyNotWrittenDiagnostic(reader.inputName));
        break;
    }
    return status;
}

// Reads the next line and numbers it: where it stands in the input's block
// when it stands there whole, as nearly every line does, and else copied.
// With line, a line that stands whole is first classified as it stands,
// before it is decoded, by the grammar's faster form where that can; then
// line->kind and line->entry are set and classified is true.
ReadStatus readNextLine(HeaderReader& reader, HeaderLine* line, bool& classified) {
    TextInput& input = *reader.input;
    classified = false;
    // As it stands the line may end in a CR LF, one character more than it
    // is decoded: a line of exactly the kept length then goes to the copy,
    // which keeps the same characters.
    const char* const whole = peekWholeLine(input, kKeptLineLength);
    if (whole == nullptr) return copyNextLine(reader);
    // Taking the line decodes it, and reading what was just written into the
    // block is slow: the grammar looks first.
    classified = line != nullptr && classifyCommonDefine(whole, line->kind, line->entry);
    size_t length = 0;
    const char* const text = takeLineInPlace(input, length);
    reader.lineCut = false;
    return countLine(reader, text, length);
}

DefineKind classifyLine(const HeaderReader& reader, const char* text, DefineEntry& entry,
                        Malformation& malformation) {
    if (reader.lineCut && defineRunsIntoCut(text, reader.keptLength)) {
        malformation = Malformation::cutByLineLimit;
        return DefineKind::error;
    }
    return classifyDefine(text, entry, malformation);
}

}  // namespace

void initHeaderReader(HeaderReader& reader, TextInput& input, const char* inputName) {
    reader.input = &input;
    reader.inputName = inputName;
    // Left uninitialised: readLine writes every character that is read back.
    reader.buffer.reset(new char[kLineBufferSize]);
    reader.text = reader.buffer.get();
    reader.keptLength = 0;
    reader.lineCut = false;
    reader.lineNumber = 0;
    reader.holdsDiagnostics = false;
}

ReadStatus readHeaderLine(HeaderReader& reader, HeaderLine& line) {
    line.entry = DefineEntry{};
    bool classified = false;
    const ReadStatus status = readNextLine(reader, &line, classified);
    if (status != ReadStatus::ok) return status;
    line.number = reader.lineNumber;
    line.text = reader.text;
    line.malformation = Malformation::none;
    if (!classified) line.kind = classifyLine(reader, line.text, line.entry, line.malformation);
    if (line.kind == DefineKind::error && !reader.holdsDiagnostics)
        reportDiagnostic(malformationDiagnostic(reader.inputName, line.number, line.malformation));
    return status;
}

ReadStatus skipHeaderLine(HeaderReader& reader) {
    bool classified = false;
    return readNextLine(reader, nullptr, classified);
}

Diagnostic readFailedDiagnostic(const char* inputName) {
    return sentenceDiagnostic(inputName, 205,
                              formatMessage("Het bestand %s kon niet worden gelezen.", inputName));
}

Diagnostic copyNotWrittenDiagnostic(const char* inputName) {
    return sentenceDiagnostic(
        inputName, 206,
        formatMessage("De tijdelijke kopie van %s kon niet worden geschreven.", inputName));
}

Diagnostic cannotReadAgainDiagnostic(const char* inputName) {
    return sentenceDiagnostic(
        inputName, 207,
        formatMessage("Het bestand %s kan niet opnieuw vanaf het begin worden gelezen.",
                      inputName));
}
