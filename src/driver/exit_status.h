#pragma once
// What the exit status of a run says, in one place:
//
// | status | meaning                                                          |
// |--------|------------------------------------------------------------------|
// | 0      | conversion complete without errors; --check found nothing;       |
// |        | --help, --version                                                |
// | 1      | the header or conv.c could not be opened, the scratch copy of a  |
// |        | piped header could not be written, or the arguments make no call |
// |        | (also none at all)                                               |
// | n      | the check before conversion refused the header: the number of    |
// |        | problems it reported, or 1 when there were none (empty header,   |
// |        | no signal groups)                                                |
// | n      | the conversion ran and met n errors: malformed defines, failed   |
// |        | writes, a read error; conv.c then lacks at least what was        |
// |        | reported                                                         |
// | n      | --check, or --strict refusing: the number of its findings        |
// | >= 1   | some message could not be written to standard output (the status |
// |        | of the run, or 1 where that was 0)                               |
//
// A count is passed through exitStatusForCount, which caps it where the
// system keeps fewer bits of the status, so that it never reads as success.

#include "defines/pass_result.h"
#include "platform/platform.h"

constexpr int kStatusSuccess = 0;
constexpr int kStatusUsageError = 1;
constexpr int kStatusFileProblem = 1;  // open failed, or the scratch copy

// The exit status of a run that came to result.
inline int exitStatusFor(const PassResult& result) {
    switch (result.outcome) {
    case PassOutcome::passed: return exitStatusForCount(result.count);
    case PassOutcome::openFailed:
    case PassOutcome::copyFailed:
        return kStatusFileProblem;  // a problem of the disk, not the header
    case PassOutcome::refused:
    case PassOutcome::readFailed: break;
    }
    // Never success, also when the refusal itself was the only problem.
    return exitStatusForCount(result.count > 0 ? result.count : 1);
}

// The status of a run whose messages did not all reach standard output.
inline int statusWithLostMessages(int status) { return status == kStatusSuccess ? 1 : status; }
