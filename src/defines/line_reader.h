#pragma once
// Cutting the input header into lines. Only the header reader uses this
// directly; the passes read through HeaderReader.

#include "io/streams.h"

#include <cstddef>

struct TextInput;

// Reads the next line into buffer: every character up to and including the
// line feed (a NUL byte is stored like any other), of which at most limit - 1
// are kept, then a terminating NUL. A last line without a line feed is a
// line too. Sets length to the number of characters kept and cut when
// characters before the line feed were left out. Returns ok with a line
// (length at least 1), end when no character is left, or the failure of the
// input (readFailed, copyFailed).
ReadStatus readLine(TextInput& input, int limit, char* buffer, size_t& length, bool& cut);
