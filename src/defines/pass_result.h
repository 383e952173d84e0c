#pragma once
// What a pass over the header came to: the one form in which the check
// before conversion, the conversion and the check of the whole header
// answer the driver, which decides the exit status from it alone.

#include "io/streams.h"

enum class PassOutcome {
    passed,      // read to its end: the header was converted, or let through
    refused,     // the header was judged unfit to convert
    openFailed,  // the header or conv.c could not be opened
    readFailed,  // the header could not be read, or not read again from its start
    copyFailed,  // the scratch copy of a piped header could not be written
};

// What became of conv.c.
enum class ConvFate {
    untouched,    // not opened: as it was before the run
    complete,     // the whole conversion was appended
    incomplete,   // appended, but lacking at least what was reported (a
                  // malformed define, a failed read)
    writeFailed,  // a write failed: conv.c is to be cut back when it is closed
    cutBack,      // a write failed, and conv.c was cut back to what it was
    notCutBack,   // a write failed, and conv.c could not be cut back
};

struct PassResult {
    PassOutcome outcome;
    // What the pass reported and counted: malformed defines, failed writes,
    // a read failure, findings of a check.
    long long count;
    ConvFate conv;
};

// The outcome of a pass that stopped because reading failed (status is
// readFailed or copyFailed).
inline PassOutcome outcomeOfFailedRead(ReadStatus status) {
    return status == ReadStatus::copyFailed ? PassOutcome::copyFailed : PassOutcome::readFailed;
}
