#include "platform/platform.h"

#include <fcntl.h>
#include <io.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <windows.h>
#include <limits>
#include <string>

namespace {

// The folder for scratch files: TMPDIR where it is set and not empty, else
// the system's own.
std::string temporaryFolder() {
    const char* folder = getenv("TMPDIR");
    if (folder != nullptr && *folder != '\0') return folder;
    char path[MAX_PATH + 1];
    const DWORD length = GetTempPathA(sizeof path, path);
    return length > 0 && length < sizeof path ? std::string(path, length) : std::string(".");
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

FILE* openStandardInput() {
    const int descriptor = _dup(_fileno(stdin));
    if (descriptor == -1) return nullptr;
    _setmode(descriptor, _O_BINARY);  // the tool does its own text mode
    FILE* file = _fdopen(descriptor, "rb");
    if (file == nullptr) {
        _close(descriptor);
        return nullptr;
    }
    // A regular file is read from its start, as any named file would be (a
    // pipe cannot seek and is not affected).
    std::fseek(file, 0, SEEK_SET);
    return file;
}

FILE* createScratchFile() {
    const std::string folder = temporaryFolder();
    char path[MAX_PATH + 1];
    if (GetTempFileNameA(folder.c_str(), "tsm", 0, path) == 0) return nullptr;
    // Deleted by the system when the last handle closes, however the
    // process ends.
    const HANDLE handle =
        CreateFileA(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                    FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        DeleteFileA(path);
        return nullptr;
    }
    const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY);
    if (descriptor == -1) {
        CloseHandle(handle);
        return nullptr;
    }
    FILE* file = _fdopen(descriptor, "w+b");
    if (file == nullptr) _close(descriptor);
    return file;
}

void lockForAppending(FILE* file) {
    // One byte far beyond any real size: runs of the tool exclude each
    // other, while compilers and editors still read conv.c itself.
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
    OVERLAPPED position = {};
    position.Offset = 0xFFFFFFFF;
    position.OffsetHigh = 0x7FFFFFFF;  // byte 2^63 - 1
    LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &position);
}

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
