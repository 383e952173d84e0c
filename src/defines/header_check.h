#pragma once
// The check of a whole header (tabelsmid --check): the mistakes that make a
// controller map its signals wrongly without any error from the conversion.
// Two defines of one signal group or detector, or two signal groups (or two
// detectors) given the same internal index, leave one table entry holding
// whichever came last; a define the conversion does not read leaves an
// entry empty.

#include "defines/pass_result.h"

struct TextInput;

// Reads input from its start to its end and writes, in line order, every
// malformed define (the grammar's diagnostic), every name or index given
// twice and every define that is not read; then every detector whose signal
// group has no define, the verdicts of the check before conversion judged
// on the whole header, and a summary line. Returns passed, or the failure
// that ended the reading, with the number of messages that count: all but
// the warning about missing detectors and the summary.
PassResult checkWholeHeader(TextInput& input, const char* inputName);
