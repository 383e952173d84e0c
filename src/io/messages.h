#pragma once
// The tool's messages: each one is composed in full (however long the file
// name in it) and then written unchanged to standard output. Names typed by
// the user are only ever arguments of a format, never the format itself.

#include "io/streams.h"

#include <string>

#if defined(__GNUC__)
#define TABELSMID_PRINTF_FORMAT(formatIndex, firstArgument) \
    __attribute__((format(printf, formatIndex, firstArgument)))
#else
#define TABELSMID_PRINTF_FORMAT(formatIndex, firstArgument)
#endif

// Composes a message from a printf format and its arguments.
std::string formatMessage(const char* format, ...) TABELSMID_PRINTF_FORMAT(1, 2);

// Writes message to standard output (or where redirectMessages points). A
// write that fails does not stop the run: finishMessages tells it at the end.
void writeMessage(const std::string& message);

// Writes out what standard output still holds: returns true when every
// message reached it (also when there was none), false when a write or this
// final flush failed.
bool finishMessages();

// Writes text to standard error, for what cannot wait for a reader of
// standard output or must not mix with it.
void writeErrorLine(const char* text);

// Sends every later message to output instead of standard output; nullptr
// restores standard output. For tests, and for a pass whose messages are
// not wanted.
void redirectMessages(const OutputStream* output);
