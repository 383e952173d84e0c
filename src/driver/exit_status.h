#pragma once
// What the exit status of a run says, in one place:
//
// | status | meaning                                                          |
// |--------|------------------------------------------------------------------|
// | 0      | conversion complete without errors, or called without arguments  |
// | 1      | the header or conv.c could not be opened                         |
// | n      | the check before conversion refused the header: the number of     |
// |        | problems it reported, or 1 when there were none (empty header,   |
// |        | no signal groups)                                                |
// | n      | the conversion ran and met n errors: malformed defines, failed   |
// |        | writes, a read error; conv.c then lacks at least what was        |
// |        | reported                                                         |
//
// A count is passed through exitStatusForCount, which caps it where the
// system keeps fewer bits of the status, so that it never reads as success.

#include "platform/platform.h"

constexpr int kStatusUsageAnswered = 0;
constexpr int kStatusOpenFailed = 1;

// The status of a header refused after problemCount reported problems:
// never success, also when the refusal itself was the only problem.
inline int statusForRefusal(long long problemCount) {
    return exitStatusForCount(problemCount > 0 ? problemCount : 1);
}

// The status of a conversion that met errorCount errors.
inline int statusForConversion(long long errorCount) { return exitStatusForCount(errorCount); }
