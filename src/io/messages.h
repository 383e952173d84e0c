#pragma once
// The tool's messages: each one is composed in full (however long the file
// name in it) and then written unchanged to standard output. Names typed by
// the user are only ever arguments of a format, never the format itself.
//
// A message about a file (a line of the header, the header as a whole, or
// conv.c) is a Diagnostic, written in one place in the form the user chose:
//
//   classic  kruisdef.h (4) : Signaalgroep 2 is al gedefinieerd op regel 3
//   gnu      kruisdef.h:4: error: Signaalgroep 2 is al gedefinieerd op regel 3
//   msvc     kruisdef.h(4): error TS401: Signaalgroep 2 is al gedefinieerd op regel 3
//
// A warning says so in every form: "Waarschuwing: " before the text in the
// classic form, "warning" for "error" in the others.
//
// The usage texts, the banner and the summary of --check keep their form.

#include "io/streams.h"

#include <string>

#if defined(__GNUC__)
#define TABELSMID_PRINTF_FORMAT(formatIndex, firstArgument) \
    __attribute__((format(printf, formatIndex, firstArgument)))
#else
#define TABELSMID_PRINTF_FORMAT(formatIndex, firstArgument)
#endif

enum class Severity { error, warning };

// One message about a file. Each kind of message is made by one function
// of the layer that finds it, and keeps its code from release to release
// (TS and the number, in the msvc form): 1xx a malformed define, 2xx the
// header as a whole and the files, 3xx writing conv.c, 4xx and 5xx the
// findings of --check.
struct Diagnostic {
    const char* file;  // the header's name, or conv.c's label
    long long line;    // 0 when the message is about the whole file
    Severity severity;
    int code;
    std::string text;  // the Dutch sentence, without the file name before it
    bool standsAlone;  // the classic form is the sentence alone: it names
                       // its file itself ("Signaalgroepen ontbreken in ..."),
                       // or none
};

// A message about line of file: "file (line) : text" in the classic form.
Diagnostic lineDiagnostic(const char* file, long long line, int code, std::string text,
                          Severity severity = Severity::error);

// A message about the whole of file: "file : text" in the classic form.
Diagnostic fileDiagnostic(const char* file, int code, std::string text,
                          Severity severity = Severity::error);

// A message about file whose classic form is the sentence alone.
Diagnostic sentenceDiagnostic(const char* file, int code, std::string text,
                              Severity severity = Severity::error);

enum class MessageForm { classic, gnu, msvc };

// Chooses the form of every later diagnostic (classic until then).
void setMessageForm(MessageForm form);

// Composes diagnostic in the form chosen, line feed included.
std::string composeDiagnostic(const Diagnostic& diagnostic);

// Writes diagnostic in the form chosen, as writeMessage does.
void reportDiagnostic(const Diagnostic& diagnostic);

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
