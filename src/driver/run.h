#pragma once
// The run of one tabelsmid process.

// Runs the tool with the command line argc/argv (see command_line.h) and
// writes out its messages: returns the exit status (see exit_status.h).
int runTabelsmid(int argc, char** argv);
