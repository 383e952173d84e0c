#pragma once
// The services of the operating system that the tool uses, with one
// implementation per system (platform_posix.cpp, platform_win32.cpp).

#include <cstdio>
#include <string>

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

// Why a file could not be opened, as the system tells it: errno on POSIX;
// on Windows the system's own error code (negative: a code of the C
// runtime's that no system call gave).
using SystemError = int;

// Opens path with std::fopen in mode: nullptr on failure, with why in error.
FILE* openFile(const char* path, const char* mode, SystemError& error);

// Why an input that is a folder cannot be read.
SystemError folderIsNoFile();

// The system's own words for error, without a line end: strerror on POSIX,
// FormatMessage on Windows.
std::string describeSystemError(SystemError error);

// Standard input as a binary stream of its own (closing it leaves the
// process's standard input alone): nullptr on failure, with why in error.
FILE* openStandardInput(SystemError& error);

// The folder for temporary files: TMPDIR where set and not empty, else the
// system's own.
std::string scratchFolder();

// A new scratch file for reading and writing, in scratchFolder(), which is
// gone however the process ends: nullptr when it cannot be created, with
// why in error.
FILE* createScratchFile(SystemError& error);

// Whether name has a folder in it: a '/', or on Windows '/' or '\'.
bool namesAFolder(const char* name);

// Waits until no other process holds file (open for appending) locked, then
// holds it until it is closed. Where the file system has no locks, the run
// goes on without one.
void lockForAppending(FILE* file);

// Guards conv.c, open for appending and locked (or known to have no lock),
// against an interruption of the run until closeOutputFile: POSIX's
// SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGXCPU, SIGALRM, SIGVTALRM, SIGUSR1
// and SIGUSR2 (each one whose default action stood when the tool started:
// not one ignored, nor one a library handles), or on Windows Ctrl-C, Ctrl-Break and the console being
// closed. An interruption cuts file back to the length it has now (as
// closeOutputFile does after a failed write), so that no statement is left
// cut in the middle, writes restoredText to standard error, or
// notRestoredText when file is no regular file or the cut failed, and ends
// the process: on POSIX by that signal, on Windows with
// STATUS_CONTROL_C_EXIT. Before this call an interruption ends the process
// as the system does by default.
void guardOutputFile(FILE* file, const char* restoredText, const char* notRestoredText);

// What closeOutputFile left of conv.c.
enum class OutputClosing {
    kept,        // all that was written stays
    cutBack,     // cut back to its length when guardOutputFile took it
    notCutBack,  // to be cut back, but it is no regular file, or the cut failed
};

// Closes file, conv.c as guardOutputFile guards it, and ends the guard.
// With keep (every write succeeded), and when closing succeeds too, what
// was written stays. Otherwise conv.c is cut back to its length when it was
// guarded (a file that has become shorter meanwhile is left as it is): the
// cut of an interruption, made while the lock is still held, so that it can
// never erase the text of another run. Sets closed to whether closing the
// stream succeeded. A file that was never guarded cannot be cut back.
OutputClosing closeOutputFile(FILE* file, bool keep, bool& closed);

// Brackets each write of conv.c's buffer, so that an interruption handled
// on a thread of its own (Windows) never cuts the file back while a write is
// under way: waits for the handling that is under way, if any, and returns
// false when conv.c has been cut back and nothing may be written any more.
// After true, endOutputWrite must follow the write.
bool beginOutputWrite();
void endOutputWrite();

// The program's name as it is typed on this system.
const char* programName();

// Shows text in a modal message box, after what standard output holds:
// returns false where the system has none (the caller then says it
// otherwise).
bool showMessageBox(const char* text);

// The exit status that reports count errors: the count itself where the
// system keeps it whole, else capped so that it never reads as success.
int exitStatusForCount(long long count);
