#pragma once
// The run of one tabelsmid process.

#include "io/messages.h"

// Runs the tool with the command line argc/argv (see command_line.h) and
// writes out its messages: returns the exit status (see exit_status.h).
int runTabelsmid(int argc, char** argv);

// TS204: the header, or conv.c, could not be opened; name is how messages
// name it (conv.c by its label).
Diagnostic openFailureDiagnostic(const char* name);
