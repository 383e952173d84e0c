#pragma once
// The two files of a run: the input header, read as raw bytes (the text-mode
// conventions are TextInput's), and conv.c, appended to in binary mode (the
// line ends are TextOutput's).

#include "io/scratch_copy.h"
#include "io/streams.h"
#include "platform/platform.h"

#include <cstdio>
#include <vector>

// How an input that cannot seek (a pipe) is read: it is copied to a scratch
// file while the first pass reads it, and read back from there after a
// rewind; once the copy has been read back, the rest comes from the pipe
// itself, uncopied.
enum class InputReading {
    direct,      // a regular file, or an input read only once
    recording,   // from the pipe, copied as it is read
    replaying,   // back from the copy
    beyondCopy,  // from the pipe again, after the copy: no more rewinds
};

// What is kept of an input that cannot seek, so that it can be read again.
enum class InputCopy {
    none,       // it is read once
    shortened,  // what is read, but of a long line only what the reader keeps of it
    whole,      // every byte read: a second reading sees what the first saw
};

// An open input header.
struct InputFile {
    FILE* file;
    FILE* copy;  // the scratch copy, or nullptr
    InputReading reading;
    bool copyWhole;               // the copy keeps every byte
    LineShortening shortening;    // what the copy leaves out of long lines
    std::vector<char> shortened;  // a read block as it goes into the copy
    bool copyFailed;              // the copy could not be created or written
    bool copyNotCreated;          // the copy could not even be created: copyError says why
    bool readBeyondCopy;          // bytes were read from the pipe after the copy
    SystemError openError;        // why the input could not be opened
    SystemError copyError;        // why the copy could not be created
};

// Opens path for reading ("-" is standard input): false when it is missing,
// unreadable or a directory, with why in input.openError. When the input
// cannot seek and copy asks for it, a scratch copy is made as it is read
// (see InputReading); when that copy cannot even be created (why is in
// input.copyError), the first read says so (ReadStatus::copyFailed).
bool openInputFile(const char* path, InputCopy copy, InputFile& input);

// The ByteSource that reads input and rewinds it.
ByteSource inputFileSource(InputFile& input);

void closeInputFile(InputFile& input);

// Opens path for appending in binary mode, creating it when missing, with no
// stdio buffer (TextOutput has its own), and holds it under an exclusive
// lock until it is closed, so that runs appending to the same file at the
// same time write their texts one after the other: nullptr on failure.
// Once the lock is held, an interruption of the run cuts the file back to
// the length it had then (see guardOutputFile), and so does closing it
// after a failed write (see closeTextOutput). On failure, why is in error.
FILE* openOutputFile(const char* path, SystemError& error);
