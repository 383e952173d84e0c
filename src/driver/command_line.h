#pragma once
// The command line:
//
//   tabelsmid [--check | --strict] [--preprocess] [-D NAAM[=WAARDE]] [-U NAAM]
//             [--format=classic|gnu|msvc] [--] <invoer> [<uitvoer>]
//   tabelsmid --help
//   tabelsmid --version
//
// Before the input, an argument that begins with '-' is an option; a lone
// "-" is never an option but names standard input, and "--" ends the
// options. After the input, an argument that is exactly a known option is
// that option, wherever it stands (unless "--" stood before the input: then
// nothing after it is); the first other one is the label of conv.c in
// messages, and any others are ignored. So every call "tabelsmid <invoer>
// <uitvoer>" means what it always meant, and "tabelsmid kruisdef.h --check"
// checks.

#include "defines/build_options.h"
#include "io/messages.h"

#include <string>
#include <vector>

// What the tool was asked to do.
enum class RunMode {
    convert,     // check the beginning of the header, then append to conv.c
    check,       // judge the whole header, write nothing
    strict,      // judge the whole header, and convert only a clean one
    help,        // the usage for a person at a terminal
    version,     // the version and licence
    usageError,  // the arguments do not make a call
};

// Why the arguments make no call; each may hold together with the others.
struct UsageProblems {
    bool noArguments;           // none at all: the program was double-clicked
    const char* unknownOption;  // the first one, or nullptr
    bool checkAndStrict;
    const char* badFormat;  // the first value of --format that is none, or nullptr
    bool formatWithoutValue;
    bool inputMissing;
    std::string badBuildOption;  // the first -D or -U that names no macro, as given
    bool buildOptionWithoutPreprocessor;  // -D or -U with a plain conversion
};

struct CommandLine {
    RunMode mode;
    // With convert, check and strict: the header is read as the compiler
    // reads it, and what the compiler keeps is converted.
    bool preprocess;
    BuildOptions buildOptions;  // -D and -U, in their order; they point into argv
    const char* inputPath;      // with convert, check and strict; "-" is standard input
    const char* outputLabel;    // the name of conv.c in messages
    MessageForm messageForm;
    std::vector<const char*> ignored;  // the arguments after the label that are no option
    UsageProblems problems;            // with usageError
};

// Reads argc/argv (the program name first).
CommandLine parseCommandLine(int argc, char** argv);

// Writes the usage for --help to standard output.
void writeHelp();

// Writes the version and licence for --version to standard output.
void writeVersion();

// Answers a call whose arguments do not make one: the banner and usage text
// on standard output (after the unknown option, if there was one), then the
// usage error: in a message box on Windows when there were no arguments at
// all (the program was started by a double click), else on standard error,
// with what is wrong.
void answerUsageError(const CommandLine& commandLine);
