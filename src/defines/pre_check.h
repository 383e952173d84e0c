#pragma once
// The pre-check: a look at the beginning of the header before conv.c is
// opened, so that a header that is plainly not a kruisdef.h (empty, without
// signal groups, or malformed early on) never reaches conv.c.

#include "defines/pass_result.h"

struct TextInput;

// Checks input from its start, from the second line on, until a signal-group
// define and a detector define have both been seen, the input ends, or the
// sixth malformed line. Writes its diagnostics and verdict messages and
// rewinds input to its start on every path. Returns passed when the
// conversion may run, refused, or the failure to read the input (also to
// read it again from its start), with the number of problems it reported
// (malformed lines, a read failure); conv.c is untouched.
PassResult preCheckInput(TextInput& input, const char* inputName);
