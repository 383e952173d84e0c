#include "defines/pre_check.h"

#include "defines/header_reader.h"
#include "io/text_input.h"

namespace {

// So many malformed lines say that this is no header worth checking further.
const int kMalformedLinesBeforeGivingUp = 6;

// The pre-check never opens conv.c, so every result it gives says untouched.
PassResult verdictResult(PassOutcome outcome, long long errorCount) {
    return PassResult{outcome, errorCount, ConvFate::untouched};
}

// Writes what the pre-check says at its end, and gives its outcome.
PassOutcome announceVerdict(PreCheckVerdict verdict, const char* inputName) {
    switch (verdict) {
    case PreCheckVerdict::pass: return PassOutcome::passed;
    case PreCheckVerdict::refuseMalformed: return PassOutcome::refused;
    case PreCheckVerdict::refuseNoSignalGroups:
        reportDiagnostic(signalGroupsMissingDiagnostic(inputName));
        return PassOutcome::refused;
    case PreCheckVerdict::passWithoutDetectors:
    case PreCheckVerdict::refuseMalformedWithoutDetectors: break;
    }
    // Both verdicts without detectors reach here and write the TS203 warning; only
    // passWithoutDetectors still passes.
    reportDiagnostic(detectorsMissingDiagnostic(inputName));  // a crossing may have no detectors
    return verdict == PreCheckVerdict::passWithoutDetectors ? PassOutcome::passed
                                                            : PassOutcome::refused;
}

// The verdict on the lines of the header, before rewinding.
PassResult checkHeaderLines(HeaderReader& reader) {
    const ReadStatus first = skipHeaderLine(reader);  // the conversion judges line 1
    // A header without even one line is refused as empty, with a count of 0, since no malformed
    // line was counted.
    if (first == ReadStatus::end) {
        reportDiagnostic(headerEmptyDiagnostic(reader.inputName));
        return verdictResult(PassOutcome::refused, 0);
    }
    // A failed read counts as one reported problem.
    if (first != ReadStatus::ok) return verdictResult(outcomeOfFailedRead(first), 1);
    PreCheckState state;
    initPreCheckState(state);
    HeaderLine line;
    // Once the state has finished, no further line is read at all.
    while (!state.finished) {
        const ReadStatus status = readHeaderLine(reader, line);
        if (status == ReadStatus::end) break;
        // The count then holds the malformed lines seen so far plus the failed read itself.
        if (status != ReadStatus::ok)
            return verdictResult(outcomeOfFailedRead(status), state.errorCount + 1);
        takePreCheckLine(state, line.kind);
    }
    return verdictResult(announceVerdict(preCheckVerdict(state), reader.inputName),
                         state.errorCount);
}

}  // namespace

void initPreCheckState(PreCheckState& state) { state = PreCheckState{false, false, 0, false}; }

void takePreCheckLine(PreCheckState& state, DefineKind kind) {
    if (state.finished) return;
    switch (kind) {
    case DefineKind::signalGroup: state.seenSignalGroup = true; break;
    case DefineKind::detector: state.seenDetector = true; break;
    case DefineKind::error: ++state.errorCount; break;
    case DefineKind::ignored: break;
    }
    // For example, a header whose second to seventh lines are malformed finishes on the seventh
    // line, with a count of 6. A header that shows a signal group and then a detector finishes on
    // that detector, whatever follows.
    state.finished = state.errorCount >= kMalformedLinesBeforeGivingUp ||
                     (state.seenSignalGroup && state.seenDetector);
}

PreCheckVerdict preCheckVerdict(const PreCheckState& state) {
    const bool clean = state.errorCount == 0;
    // Having seen no signal group outweighs malformed lines: with 3 errors and no signal group,
    // the verdict is still refuseNoSignalGroups.
    if (state.seenSignalGroup && state.seenDetector)
        return clean ? PreCheckVerdict::pass : PreCheckVerdict::refuseMalformed;
    if (!state.seenSignalGroup) return PreCheckVerdict::refuseNoSignalGroups;
    return clean ? PreCheckVerdict::passWithoutDetectors
                 : PreCheckVerdict::refuseMalformedWithoutDetectors;
}

Diagnostic headerEmptyDiagnostic(const char* inputName) {
    return sentenceDiagnostic(inputName, 201, formatMessage("Het bestand %s is leeg.", inputName));
}

Diagnostic signalGroupsMissingDiagnostic(const char* inputName) {
    return sentenceDiagnostic(inputName, 202,
                              formatMessage("Signaalgroepen ontbreken in %s", inputName));
}

Diagnostic detectorsMissingDiagnostic(const char* inputName) {
    return sentenceDiagnostic(
        inputName, 203, formatMessage("detectoren ontbreken in %s", inputName), Severity::warning);
}

PassResult preCheckInput(TextInput& input, const char* inputName) {
    HeaderReader reader;
    initHeaderReader(reader, input, inputName);
    PassResult result = checkHeaderLines(reader);
    // The rewind is tried on every path. A failed rewind changes the result only where the header
    // would have passed, and counts as one more problem.
    if (!rewindTextInput(input) && result.outcome == PassOutcome::passed) {
        reportDiagnostic(cannotReadAgainDiagnostic(inputName));
        result = PassResult{PassOutcome::readFailed, result.count + 1, ConvFate::untouched};
    }
    return result;
}
