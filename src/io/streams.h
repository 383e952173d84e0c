#pragma once
// The two byte-stream interfaces that the passes work on. They are plain
// structs of a context pointer and functions, so that the grammar and the
// passes run the same on files, on memory and on streams made to fail.

#include <cstddef>

// How reading the header goes, in the one vocabulary of every layer that
// reads it: the byte source, the text-mode decoder, the line reader and the
// header reader of the passes.
enum class ReadStatus {
    ok,          // bytes (or a line) were delivered
    end,         // nothing is left to read
    readFailed,  // the input could not be read
    copyFailed,  // the input was read, but the scratch copy that lets it be
                 // read again could not be written
};

// Where raw input bytes come from.
struct ByteSource {
    void* context;
    // Reads up to capacity bytes into buffer and sets count to how many:
    // ok with count at least 1, end with count 0, or the failure.
    ReadStatus (*read)(void* context, char* buffer, size_t capacity, size_t& count);
    // Positions the source at its first byte again: false when it cannot go
    // back.
    bool (*rewind)(void* context);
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
