#pragma once
// The pre-check: a look at the beginning of the header before conv.c is
// opened, so that a header that is plainly not a kruisdef.h (empty, without
// signal groups, or malformed early on) never reaches conv.c.

#include "defines/define_grammar.h"
#include "defines/pass_result.h"
#include "io/messages.h"

struct TextInput;

// Checks input from its start, from the second line on, until a signal-group
// define and a detector define have both been seen, the input ends, or the
// sixth malformed line. Writes its diagnostics and verdict messages and
// rewinds input to its start on every path. Returns passed when the
// conversion may run, refused, or the failure to read the input (also to
// read it again from its start), with the number of problems it reported
// (malformed lines, a read failure); conv.c is untouched.
PassResult preCheckInput(TextInput& input, const char* inputName);

// The pre-check's judgement, taken one line at a time (from the second line
// on), so that a check of the whole header can tell what it would say.
struct PreCheckState {
    bool seenSignalGroup;
    bool seenDetector;
    long long errorCount;
    bool finished;  // it has read its last line: later lines do not count
};

void initPreCheckState(PreCheckState& state);

// Takes the kind of the next line into state, unless it has finished.
void takePreCheckLine(PreCheckState& state, DefineKind kind);

// How the pre-check ends once it has read its last line (or the input ended).
enum class PreCheckVerdict {
    pass,                             // silently
    passWithoutDetectors,             // with the warning that detectors are missing
    refuseNoSignalGroups,             // "Signaalgroepen ontbreken in ..."
    refuseMalformed,                  // a checked line was malformed (and detectors were seen)
    refuseMalformedWithoutDetectors,  // the warning, and malformed lines
};

PreCheckVerdict preCheckVerdict(const PreCheckState& state);

// The messages of the pre-check, which the check of the whole header writes
// too.
Diagnostic headerEmptyDiagnostic(const char* inputName);          // TS201
Diagnostic signalGroupsMissingDiagnostic(const char* inputName);  // TS202
Diagnostic detectorsMissingDiagnostic(const char* inputName);     // TS203, a warning
