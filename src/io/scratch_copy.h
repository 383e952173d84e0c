#pragma once
// The scratch copy of a header that cannot be read twice (a pipe): what the
// check before conversion read is kept, so that the conversion can read it
// again from the start and then go on with the pipe itself.
//
// The copy stays small whatever the input: of a line longer than the tool
// keeps, only its first kKeptLineLength + 1 characters go into the copy
// (one more than the reader keeps, so that the line still reads as cut),
// and its line end. Read back through TextInput, the copy gives exactly the
// lines, kept parts and cuts that the original bytes give.

#include <cstddef>

// Where the copy stands within the raw bytes of the current line.
struct LineShortening {
    size_t lineBytes;  // raw bytes of the current line so far, up to the first one dropped
    bool dropping;     // the rest of the current line is being left out
    bool ended;        // a Ctrl-Z was left out: nothing after it counts
};

// The largest number of bytes that shortenLongLines writes for count bytes.
constexpr size_t shortenedCapacity(size_t count) { return count + 2; }

void initLineShortening(LineShortening& state);

// Writes to out what the copy keeps of the next count raw bytes of the input
// (at most shortenedCapacity(count) bytes): returns how many.
size_t shortenLongLines(LineShortening& state, const char* bytes, size_t count, char* out);
