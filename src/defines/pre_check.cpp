#include "defines/pre_check.h"

#include "defines/header_reader.h"
#include "io/messages.h"
#include "io/text_input.h"

namespace {

// So many malformed lines say that this is no header worth checking further.
const int kMalformedLinesBeforeGivingUp = 6;

// A header with both kinds of define (or signal groups alone) passes, unless
// a checked line was malformed.
PassResult refusalUnless(long long errorCount) {
    const PassOutcome outcome = errorCount == 0 ? PassOutcome::passed : PassOutcome::refused;
    return PassResult{outcome, errorCount, ConvFate::untouched};
}

PassResult refusal(long long errorCount) {
    return PassResult{PassOutcome::refused, errorCount, ConvFate::untouched};
}

PassResult failedRead(ReadStatus status, long long errorCount) {
    return PassResult{outcomeOfFailedRead(status), errorCount + 1, ConvFate::untouched};
}

// The verdict on the lines of the header, before rewinding.
PassResult checkHeaderLines(HeaderReader& reader) {
    long long errorCount = 0;
    const ReadStatus first = skipHeaderLine(reader);  // the conversion judges line 1
    if (first == ReadStatus::end) {
        writeMessage(formatMessage("Het bestand %s is leeg.\n", reader.inputName));
        return refusal(errorCount);
    }
    if (first != ReadStatus::ok) return failedRead(first, errorCount);
    bool seenSignalGroup = false;
    bool seenDetector = false;
    HeaderLine line;
    for (;;) {
        const ReadStatus status = readHeaderLine(reader, line);
        if (status == ReadStatus::end) break;
        if (status != ReadStatus::ok) return failedRead(status, errorCount);
        switch (line.kind) {
        case DefineKind::signalGroup: seenSignalGroup = true; break;
        case DefineKind::detector: seenDetector = true; break;
        case DefineKind::error: ++errorCount; break;
        case DefineKind::ignored: break;
        }
        if (errorCount >= kMalformedLinesBeforeGivingUp) break;
        if (seenSignalGroup && seenDetector) return refusalUnless(errorCount);
    }
    if (!seenSignalGroup) {
        writeMessage(formatMessage("Signaalgroepen ontbreken in %s\n", reader.inputName));
        return refusal(errorCount);
    }
    writeMessage(formatMessage("Waarschuwing: detectoren ontbreken in %s\n", reader.inputName));
    return refusalUnless(errorCount);  // a crossing without detectors is a valid crossing
}

}  // namespace

PassResult preCheckInput(TextInput& input, const char* inputName) {
    HeaderReader reader;
    initHeaderReader(reader, input, inputName);
    PassResult result = checkHeaderLines(reader);
    if (!rewindTextInput(input) && result.outcome == PassOutcome::passed) {
        writeMessage(formatMessage(
            "Het bestand %s kan niet opnieuw vanaf het begin worden gelezen.\n", inputName));
        result = PassResult{PassOutcome::readFailed, result.count + 1, ConvFate::untouched};
    }
    return result;
}
