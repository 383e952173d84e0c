#pragma once
// Writing conv.c in the text mode of Windows, on every platform: every line
// feed is stored as CR LF. The file itself is opened in binary mode; this
// writer does the conversion and keeps a buffer of its own, so a write is
// judged by its own result and a failure of the disk shows at the write that
// fills the buffer, or else at closing. A write that fails is never taken
// back by itself: closing cuts conv.c back to its length before the run.

#include "io/streams.h"
#include "platform/platform.h"

#include <cstddef>
#include <cstdio>

// Large enough that the system calls cost little next to copying the bytes
// (writing conv.c in pieces of this size takes less than half the time
// that 4096-byte pieces take), small enough to stay in the processor's
// cache.
constexpr size_t kTextOutputBufferSize = 65536;

struct TextOutput {
    FILE* file;  // binary, unbuffered: this writer buffers
    char buffer[kTextOutputBufferSize];
    size_t used;
};

// Takes over file (opened in binary mode) as the destination of output.
void initTextOutput(TextOutput& output, FILE* file);

// The OutputStream through which the passes write to output.
OutputStream textOutputStream(TextOutput& output);

// The TextOutput that stream writes to, when textOutputStream made it;
// nullptr for any other stream.
TextOutput* textOutputBehind(const OutputStream& stream);

// For a writer of many short lines, which composes each where it will
// stand, with the same result as writing it through the stream: room for a
// line of up to longest characters at the end of the buffer, or nullptr
// when less is left (then write the line through the stream, which writes
// the buffer out when it is full).
char* lineRoom(TextOutput& output, size_t longest);

// Ends the line composed in lineRoom's room, whose characters (no line feed
// among them) run up to end, with CR LF.
void endLine(TextOutput& output, char* end);

// How closing conv.c went.
struct TextOutputClosing {
    bool writtenOut;     // what was buffered was written out and the file closed
    OutputClosing conv;  // what was left of it (see closeOutputFile)
};

// Writes out what is buffered and closes the file, also when that fails.
// keep says that every write through the stream succeeded: then, if writing
// out and closing succeed too, conv.c keeps what was written; otherwise it
// is cut back to its length before the run (see closeOutputFile). The
// buffer is written out in either case, so that a failure there is known.
TextOutputClosing closeTextOutput(TextOutput& output, bool keep = true);
