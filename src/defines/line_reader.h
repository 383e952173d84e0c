#pragma once
// Cutting the input header into lines. Only the header reader uses this
// directly; the passes read through HeaderReader.

struct TextInput;

// readLine's results besides a line.
constexpr int kEndOfInput = -1;
constexpr int kReadFailed = -2;

// Reads the next line into buffer: every character up to and including the
// line feed (a NUL byte is stored like any other), of which at most limit - 1
// are kept, then a terminating NUL. A last line without a line feed is a
// line too. Sets cut when characters before the line feed were left out.
// Returns the number of characters kept (at least 1), kEndOfInput when no
// character is left, or kReadFailed after a read error.
int readLine(TextInput& input, int limit, char* buffer, bool& cut);

// Reads the next line as readLine does, but a line that stands whole in the
// input's current block, line feed and all, and of which all is kept, stays
// where it is: *text points at it there (followed by a NUL, valid until the
// next call on input), and otherwise at buffer.
int readLineInPlace(TextInput& input, int limit, char* buffer, const char** text, bool& cut);
