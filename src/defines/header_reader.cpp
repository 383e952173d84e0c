#include "defines/header_reader.h"

#include "defines/line_reader.h"
#include "io/messages.h"
#include "io/text_input.h"

namespace {

// The reader keeps kKeptLineLength characters and a terminating NUL.
const int kLineBufferSize = static_cast<int>(kKeptLineLength) + 1;

// Reads the next line, in place in the input's block or else into the
// reader's buffer, and numbers it.
LineStatus readNextLine(HeaderReader& reader) {
    const int read = readLineInPlace(*reader.input, kLineBufferSize, reader.buffer.get(),
                                     &reader.text, reader.lineCut);
    if (read == kEndOfInput) return LineStatus::endOfInput;
    if (read == kReadFailed) {
        writeMessage(formatMessage("Het bestand %s kon niet worden gelezen.\n", reader.inputName));
        return LineStatus::readFailed;
    }
    reader.keptLength = static_cast<size_t>(read);
    ++reader.lineNumber;
    return LineStatus::line;
}

DefineKind classifyLine(const HeaderReader& reader, const char* text, long long number,
                        DefineEntry& entry) {
    if (reader.lineCut && defineRunsIntoCut(text, reader.keptLength)) {
        writeMessage(formatMessage("%s (%lld) : Define afgebroken: regel langer dan %zu tekens\n",
                                   reader.inputName, number, kKeptLineLength));
        return DefineKind::error;
    }
    return parseDefineLine(reader.inputName, number, text, entry);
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
}

LineStatus readHeaderLine(HeaderReader& reader, HeaderLine& line) {
    const LineStatus status = readNextLine(reader);
    if (status != LineStatus::line) return status;
    line.number = reader.lineNumber;
    line.text = reader.text;
    line.entry = DefineEntry{};
    line.kind = classifyLine(reader, line.text, line.number, line.entry);
    return status;
}

LineStatus skipHeaderLine(HeaderReader& reader) { return readNextLine(reader); }
