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
