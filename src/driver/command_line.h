#pragma once
// The command line:
//
//   tabelsmid [--check | --strict] [--] <invoer> [<uitvoer>]
//   tabelsmid --help
//   tabelsmid --version
//
// An argument is an option only when it comes before the input and begins
// with '-'; a lone "-" is never an option but names standard input, and
// "--" ends the options. So every call of the form
// "tabelsmid <invoer> <uitvoer>" means what it always meant.

// What the tool was asked to do.
enum class RunMode {
    convert,     // check the beginning of the header, then append to conv.c
    check,       // judge the whole header, write nothing
    strict,      // judge the whole header, and convert only a clean one
    help,        // the usage for a person at a terminal
    version,     // the version number
    usageError,  // the arguments do not make a call
};

struct CommandLine {
    RunMode mode;
    const char* inputName;      // with convert, check and strict
    const char* outputLabel;    // the name of conv.c in messages
    const char* unknownOption;  // the first one, or nullptr
    bool noArguments;           // usageError of a call without any argument
};

// Reads argc/argv (the program name first).
CommandLine parseCommandLine(int argc, char** argv);

// Writes the usage for --help to standard output.
void writeHelp();

// Writes the version line for --version to standard output.
void writeVersion();

// Answers a call whose arguments do not make one: the banner and usage text
// on standard output (after the unknown option, if there was one), then the
// usage error: in a message box on Windows when there were no arguments at
// all (the program was started by a double click), else on standard error.
void answerUsageError(const CommandLine& commandLine);
