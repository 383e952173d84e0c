#include "defines/pre_check.h"

#include "defines/header_reader.h"
#include "io/messages.h"
#include "io/text_input.h"

namespace {

// So many malformed lines say that this is no header worth checking further.
const int kMalformedLinesBeforeGivingUp = 6;

// The verdict on the lines of the header, before rewinding: true to pass.
bool checkHeaderLines(HeaderReader& reader, long long& errorCount) {
    const LineStatus first = skipHeaderLine(reader);  // the conversion judges line 1
    if (first == LineStatus::endOfInput)
        writeMessage(formatMessage("Het bestand %s is leeg.\n", reader.inputName));
    if (first != LineStatus::line) {
        errorCount += first == LineStatus::readFailed;
        return false;
    }
    bool seenSignalGroup = false;
    bool seenDetector = false;
    HeaderLine line;
    for (;;) {
        const LineStatus status = readHeaderLine(reader, line);
        if (status == LineStatus::readFailed) {
            ++errorCount;
            return false;
        }
        if (status == LineStatus::endOfInput) break;
        switch (line.kind) {
        case DefineKind::signalGroup: seenSignalGroup = true; break;
        case DefineKind::detector: seenDetector = true; break;
        case DefineKind::error: ++errorCount; break;
        case DefineKind::ignored: break;
        }
        if (errorCount >= kMalformedLinesBeforeGivingUp) break;
        if (seenSignalGroup && seenDetector) return true;
    }
    if (!seenSignalGroup) {
        writeMessage(formatMessage("Signaalgroepen ontbreken in %s\n", reader.inputName));
        return false;
    }
    writeMessage(formatMessage("Waarschuwing: detectoren ontbreken in %s\n", reader.inputName));
    return true;  // a crossing without detectors is a valid crossing
}

}  // namespace

int preCheckInput(TextInput& input, const char* inputName, long long& errorCount) {
    HeaderReader reader;
    initHeaderReader(reader, input, inputName);
    errorCount = 0;
    const bool passed = checkHeaderLines(reader, errorCount);
    if (rewindTextInput(input) != 0 && passed) {
        writeMessage(formatMessage(
            "Het bestand %s kan niet opnieuw vanaf het begin worden gelezen.\n", inputName));
        ++errorCount;
    }
    return passed && errorCount == 0 ? 1 : 0;
}
