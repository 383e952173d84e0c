#include "platform/platform.h"

#include <fcntl.h>
#include <io.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <windows.h>
#include <cerrno>
#include <cstring>
#include <limits>
#include <string>

namespace {

// Why the C runtime's call that just failed did: the system's own code
// behind it, or the runtime's errno, negative, when no system call failed.
SystemError lastRuntimeError() {
    return _doserrno != 0 ? static_cast<SystemError>(_doserrno) : -errno;
}

// What the handler of an interruption needs to know of conv.c. The handler
// runs on a thread of its own while the main thread goes on, so all of it
// is guarded by one critical section, which each write of conv.c's buffer
// also holds.
struct OutputGuard {
    CRITICAL_SECTION section;
    HANDLE handle = INVALID_HANDLE_VALUE;
    LONGLONG length = 0;   // before this run appended anything
    bool regular = false;  // only a file on disk can be cut back
    bool armed = false;    // checked first by the handler
    bool interrupted = false;
    bool handlerInstalled = false;
    std::string restoredLine;  // the texts with the console's CR LF line ends
    std::string notRestoredLine;

    OutputGuard() { InitializeCriticalSection(&section); }
};

OutputGuard outputGuard;

std::string withCrLf(const char* text) {
    std::string line;
    for (; *text != '\0'; ++text) {
        if (*text == '\n') line += '\r';
        line += *text;
    }
    return line;
}

// Cuts conv.c back to its length when it was guarded: the one cut, of an
// interruption and of a failed write. Called with the critical section held.
bool cutOutputBack() {
    if (!outputGuard.regular) return false;
    LARGE_INTEGER size;
    if (!GetFileSizeEx(outputGuard.handle, &size)) return false;
    // Only ever shorter: what something outside the lock shortened stays so.
    if (size.QuadPart <= outputGuard.length) return true;
    LARGE_INTEGER position;
    position.QuadPart = outputGuard.length;
    return SetFilePointerEx(outputGuard.handle, position, nullptr, FILE_BEGIN) &&
           SetEndOfFile(outputGuard.handle);
}

// Called by the system on a thread of its own. It never touches the C
// runtime, whose locks the main thread may hold, and never lets go of the
// critical section: no write of conv.c can come after the cut.
BOOL WINAPI onConsoleEvent(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT)
        return FALSE;
    EnterCriticalSection(&outputGuard.section);
    if (!outputGuard.armed) {
        LeaveCriticalSection(&outputGuard.section);
        return FALSE;  // the system's own handling ends the process
    }
    outputGuard.armed = false;
    outputGuard.interrupted = true;
    const std::string& line =
        cutOutputBack() ? outputGuard.restoredLine : outputGuard.notRestoredLine;
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), line.data(), static_cast<DWORD>(line.size()),
              &written, nullptr);
    // Not ExitProcess: its flushing of the C runtime's streams could wait
    // forever for the main thread, which may be stopped at this section.
    TerminateProcess(GetCurrentProcess(), STATUS_CONTROL_C_EXIT);
    return TRUE;
}

// Points the guard at a handle of its own for conv.c, which outlives the
// stream's: the file stays open, and its lock held, until the last handle
// closes, and a failed close can still be cut back. Returns it, or nullptr
// when there is none. Called with the critical section held.
HANDLE keepOwnHandle() {
    HANDLE own = nullptr;
    const HANDLE process = GetCurrentProcess();
    if (!DuplicateHandle(process, outputGuard.handle, process, &own, 0, FALSE,
                         DUPLICATE_SAME_ACCESS))
        return nullptr;
    outputGuard.handle = own;
    return own;
}

}  // namespace

void prepareProcess() {
    // Windows has no SIGPIPE or SIGXFSZ: a write to a closed pipe or beyond
    // a quota fails and is reported like any other failed write.
}

void configureStandardOutput() {
    // Standard output stays in text mode: its line feeds reach the console,
    // a pipe or a file as CR LF, as from any Windows console program.
    if (_isatty(_fileno(stdout)))
        std::setvbuf(stdout, nullptr, _IONBF, 0);
    else
        std::setvbuf(stdout, nullptr, _IOFBF, 4096);
}

FileType fileTypeOf(FILE* file) {
    struct _stat status;
    if (_fstat(_fileno(file), &status) != 0) return FileType::other;
    switch (status.st_mode & _S_IFMT) {
    case _S_IFREG: return FileType::regular;
    case _S_IFDIR: return FileType::directory;
    default: return FileType::other;
    }
}

FILE* openFile(const char* path, const char* mode, SystemError& error) {
    _doserrno = 0;
    errno = 0;
    FILE* file = std::fopen(path, mode);
    if (file == nullptr) error = lastRuntimeError();
    return file;
}

// What Windows itself says when a folder is opened as a file.
SystemError folderIsNoFile() { return ERROR_ACCESS_DENIED; }

std::string describeSystemError(SystemError error) {
    if (error < 0) return std::strerror(-error);
    char* text = nullptr;
    const DWORD length = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(error), 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string described = length > 0 ? std::string(text, length) : std::string();
    LocalFree(text);
    // The system's text ends in a line end, which the line has of its own.
    while (!described.empty() && (described.back() == '\n' || described.back() == '\r'))
        described.pop_back();
    if (described.empty()) described = "Windows-fout " + std::to_string(error);
    return described;
}

FILE* openStandardInput(SystemError& error) {
    _doserrno = 0;
    errno = 0;
    const int descriptor = _dup(_fileno(stdin));
    if (descriptor == -1) {
        error = lastRuntimeError();
        return nullptr;
    }
    _setmode(descriptor, _O_BINARY);  // the tool does its own text mode
    FILE* file = _fdopen(descriptor, "rb");
    if (file == nullptr) {
        error = lastRuntimeError();
        _close(descriptor);
        return nullptr;
    }
    // A regular file is read from its start, as any named file would be (a
    // pipe cannot seek and is not affected).
    std::fseek(file, 0, SEEK_SET);
    return file;
}

std::string scratchFolder() {
    const char* folder = getenv("TMPDIR");
    if (folder != nullptr && *folder != '\0') return folder;
    char path[MAX_PATH + 1];
    const DWORD length = GetTempPathA(sizeof path, path);
    return length > 0 && length < sizeof path ? std::string(path, length) : std::string(".");
}

FILE* createScratchFile(SystemError& error) {
    const std::string folder = scratchFolder();
    char path[MAX_PATH + 1];
    if (GetTempFileNameA(folder.c_str(), "tsm", 0, path) == 0) {
        error = static_cast<SystemError>(GetLastError());
        return nullptr;
    }
    // Deleted by the system when the last handle closes, however the
    // process ends.
    const HANDLE handle =
        CreateFileA(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                    FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        error = static_cast<SystemError>(GetLastError());
        DeleteFileA(path);
        return nullptr;
    }
    _doserrno = 0;
    errno = 0;
    const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY);
    if (descriptor == -1) {
        error = lastRuntimeError();
        CloseHandle(handle);
        return nullptr;
    }
    FILE* file = _fdopen(descriptor, "w+b");
    if (file == nullptr) {
        error = lastRuntimeError();
        _close(descriptor);
    }
    return file;
}

bool namesAFolder(const char* name) { return std::strpbrk(name, "/\\") != nullptr; }

void lockForAppending(FILE* file) {
    // One byte far beyond any real size: runs of the tool exclude each
    // other, while compilers and editors still read conv.c itself.
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
    OVERLAPPED position = {};
    position.Offset = 0xFFFFFFFF;
    position.OffsetHigh = 0x7FFFFFFF;  // byte 2^63 - 1
    LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &position);
}

void guardOutputFile(FILE* file, const char* restoredText, const char* notRestoredText) {
    EnterCriticalSection(&outputGuard.section);
    outputGuard.handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
    LARGE_INTEGER size;
    outputGuard.regular = GetFileType(outputGuard.handle) == FILE_TYPE_DISK &&
                          GetFileSizeEx(outputGuard.handle, &size);
    outputGuard.length = outputGuard.regular ? size.QuadPart : 0;
    outputGuard.restoredLine = withCrLf(restoredText);
    outputGuard.notRestoredLine = withCrLf(notRestoredText);
    // A process started with Ctrl-C ignored is not called for it: it stays
    // ignored.
    if (!outputGuard.handlerInstalled)
        outputGuard.handlerInstalled = SetConsoleCtrlHandler(onConsoleEvent, TRUE) != 0;
    outputGuard.armed = true;
    LeaveCriticalSection(&outputGuard.section);
}

OutputClosing closeOutputFile(FILE* file, bool keep, bool& closed) {
    // Held throughout: an interruption's handler waits, and then finds the
    // guard ended, or has already ended the process.
    EnterCriticalSection(&outputGuard.section);
    const bool guarded = outputGuard.armed;
    bool restored = !keep && guarded && cutOutputBack();
    const HANDLE own = keep && guarded ? keepOwnHandle() : nullptr;
    closed = std::fclose(file) == 0;
    if (keep && !closed) restored = own != nullptr && cutOutputBack();
    outputGuard.armed = false;
    outputGuard.handle = INVALID_HANDLE_VALUE;
    if (own != nullptr) CloseHandle(own);  // the last handle: the lock is released
    LeaveCriticalSection(&outputGuard.section);
    if (keep && closed) return OutputClosing::kept;
    return restored ? OutputClosing::cutBack : OutputClosing::notCutBack;
}

bool beginOutputWrite() {
    EnterCriticalSection(&outputGuard.section);
    if (!outputGuard.interrupted) return true;
    LeaveCriticalSection(&outputGuard.section);
    return false;
}

void endOutputWrite() { LeaveCriticalSection(&outputGuard.section); }

const char* programName() { return "TABELSMID"; }

bool showMessageBox(const char* text) {
    std::fflush(stdout);
    MessageBoxA(nullptr, text, "Tabelsmid", MB_OK);
    return true;
}

int exitStatusForCount(long long count) {
    // A Windows exit status holds any count that main can return.
    const long long largest = std::numeric_limits<int>::max();
    return static_cast<int>(count > largest ? largest : count);
}
