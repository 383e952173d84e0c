#pragma once
// Reading the header line by line, each line classified by the define
// grammar. Every pass over the header (the check before conversion, the
// conversion, a check of the whole header) reads through this one type, so
// the rules about lines (what is kept of a long line, a read failure) are
// the same for all of them.

#include "defines/define_grammar.h"
#include "io/messages.h"
#include "io/streams.h"

#include <memory>

struct TextInput;

// One line of the header and what the grammar made of it.
struct HeaderLine {
    long long number;  // 1 for the first line of the header
    const char* text;  // the kept part of the line, NUL-terminated
    DefineKind kind;
    DefineEntry entry;
    Malformation malformation;  // why, when kind is error
};

// A pass's reading position in a header: the line buffer, the number of the
// line last read and the name that messages give the header.
struct HeaderReader {
    TextInput* input;
    const char* inputName;
    std::unique_ptr<char[]> buffer;  // a line that does not stand whole in the input's block
    const char* text;                // the line last read: in the input's block, or buffer
    size_t keptLength;               // of the line last read
    bool lineCut;                    // the line last read was longer than what is kept
    long long lineNumber;
    // The diagnostic of a malformed define is left to the pass (in
    // HeaderLine::malformation) rather than written at once.
    bool holdsDiagnostics;
};

// Starts reading input, from where it stands, as line 1 of inputName.
void initHeaderReader(HeaderReader& reader, TextInput& input, const char* inputName);

// Reads the next line and classifies it with the grammar, and writes the
// diagnostic of a malformed define (unless the reader holds diagnostics). Only the first
// kKeptLineLength characters of a line are kept; a define that runs past them is an error of its
// own ("Define afgebroken"), since its value cannot be known. Returns ok with line set, end when no
// line is left, or the failure (readFailed, copyFailed), whose message has then been written, once.
ReadStatus readHeaderLine(HeaderReader& reader, HeaderLine& line);

// Reads the next line without judging it, for a pass that leaves the line
// to another one. Returns as readHeaderLine does.
ReadStatus skipHeaderLine(HeaderReader& reader);

// The messages about reading the header, alike for every pass and mode.
Diagnostic readFailedDiagnostic(const char* inputName);       // TS205
Diagnostic copyNotWrittenDiagnostic(const char* inputName);   // TS206: the scratch copy
Diagnostic cannotReadAgainDiagnostic(const char* inputName);  // TS207: no rewind
