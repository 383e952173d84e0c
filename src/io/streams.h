#pragma once
// The two byte-stream interfaces that the passes work on. They are plain
// structs of a context pointer and functions, so that the grammar and the
// passes run the same on files, on memory and on streams made to fail.

#include <cstddef>

// The results of a read that failed: the input could not be read, or it was
// read but the scratch copy that lets it be read again could not be written.
constexpr long kReadError = -1;
constexpr long kCopyError = -2;

// Where raw input bytes come from.
struct ByteSource {
    void* context;
    // Reads up to capacity bytes into buffer: returns how many (0 at the end
    // of the input), kReadError or kCopyError.
    long (*read)(void* context, char* buffer, size_t capacity);
    // Positions the source at its first byte again: returns 0, or -1 when
    // the source cannot go back.
    int (*rewind)(void* context);
};

// The result of a write that failed.
constexpr long kWriteFailed = -1;

// Where text goes: conv.c, standard output, or a test's capture.
struct OutputStream {
    void* context;
    // One formatted write: returns length (the whole text was accepted) or
    // kWriteFailed.
    long (*write)(void* context, const char* text, size_t length);
};

// Writes text through output: returns length, or kWriteFailed.
inline long writeText(const OutputStream& output, const char* text, size_t length) {
    return output.write(output.context, text, length);
}
