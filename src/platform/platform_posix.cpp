#include "platform/platform.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string>

namespace {

// A POSIX exit status keeps 8 bits: a count of 256 would read as 0.
const int kLargestExitStatus = 255;

void openClosedStandardDescriptors() {
    for (int descriptor : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (fcntl(descriptor, F_GETFD) != -1 || errno != EBADF) continue;
        // open() takes the lowest free number, which is this one.
        const int opened = open("/dev/null", O_RDONLY);
        if (opened != descriptor && opened != -1) close(opened);
    }
}

// The folder for scratch files: TMPDIR where it is set and not empty.
std::string temporaryFolder() {
    const char* folder = std::getenv("TMPDIR");
    if (folder != nullptr && *folder != '\0') return folder;
    return P_tmpdir;
}

}  // namespace

void prepareProcess() {
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
    openClosedStandardDescriptors();
}

void configureStandardOutput() {
    if (isatty(STDOUT_FILENO))
        std::setvbuf(stdout, nullptr, _IONBF, 0);
    else
        std::setvbuf(stdout, nullptr, _IOFBF, 4096);
}

FileType fileTypeOf(FILE* file) {
    struct stat status;
    if (fstat(fileno(file), &status) != 0) return FileType::other;
    switch (status.st_mode & S_IFMT) {
    case S_IFREG: return FileType::regular;
    case S_IFDIR: return FileType::directory;
    default: return FileType::other;
    }
}

FILE* openStandardInput() {
    // Opened anew, as any named file: a regular file is read from its
    // start whatever position the caller left standard input at.
    if (FILE* file = std::fopen("/dev/stdin", "rb")) return file;
    // Where that is not possible (a socket, no /dev/stdin), a copy of the
    // descriptor reads the same bytes.
    const int descriptor = dup(STDIN_FILENO);
    if (descriptor == -1) return nullptr;
    FILE* file = fdopen(descriptor, "rb");
    if (file == nullptr) close(descriptor);
    return file;
}

FILE* createScratchFile() {
    std::string path = temporaryFolder() + "/tabelsmid-XXXXXX";
    const int descriptor = mkstemp(&path[0]);
    if (descriptor == -1) return nullptr;
    unlink(path.c_str());  // the data stays until the descriptor is closed
    FILE* file = fdopen(descriptor, "w+b");
    if (file == nullptr) close(descriptor);
    return file;
}

void lockForAppending(FILE* file) {
    // Advisory: other programs still read conv.c; only appenders wait.
    while (flock(fileno(file), LOCK_EX) != 0 && errno == EINTR) {
    }
}

const char* programName() { return "tabelsmid"; }

bool showMessageBox(const char*) { return false; }

int exitStatusForCount(long long count) {
    return count > kLargestExitStatus ? kLargestExitStatus : static_cast<int>(count);
}
