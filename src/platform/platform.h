#pragma once
// The services of the operating system that the tool uses, with one
// implementation per system (platform_posix.cpp, platform_win32.cpp).

#include <cstdio>

// Makes the process safe to run wherever a build script starts it, before
// any file is opened: a reader of standard output that leaves early, or a
// limit on file sizes, turns into failed writes that the tool reports
// instead of a signal that kills it halfway through conv.c; a standard
// descriptor that was closed is opened on the null device for reading only,
// so that neither the header nor conv.c can take its number (and messages
// written there fail, and are reported as such).
void prepareProcess();

// Gives standard output the buffering of a console program: none on a
// terminal, so a message without a line feed shows at once; a 4096-byte
// buffer when standard output is redirected.
void configureStandardOutput();

enum class FileType { regular, directory, other };

// What kind of file an open stream reads: only a regular file can be read
// again from its start; a directory is no input at all.
FileType fileTypeOf(FILE* file);

// Standard input as a binary stream of its own (closing it leaves the
// process's standard input alone): nullptr on failure.
FILE* openStandardInput();

// A new scratch file for reading and writing, in the folder for temporary
// files (TMPDIR where set and not empty), which is gone however the process
// ends: nullptr when it cannot be created.
FILE* createScratchFile();

// Waits until no other process holds file (open for appending) locked, then
// holds it until it is closed. Where the file system has no locks, the run
// goes on without one.
void lockForAppending(FILE* file);

// The program's name as it is typed on this system.
const char* programName();

// Shows text in a modal message box, after what standard output holds:
// returns false where the system has none (the caller then says it
// otherwise).
bool showMessageBox(const char* text);

// The exit status that reports count errors: the count itself where the
// system keeps it whole, else capped so that it never reads as success.
int exitStatusForCount(long long count);
