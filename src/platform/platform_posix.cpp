#include "platform/platform.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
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

// The signals that interrupt a run from outside: Ctrl-C, a kill or a
// build's timeout, a closed terminal, the quit key; a limit on CPU time
// (`ulimit -t`), an alarm or a user's signal, whose default action ends the
// process just as well. Not SIGPROF, a profiler's.
const int kInterruptions[] = {SIGINT,  SIGTERM,   SIGHUP,  SIGQUIT, SIGXCPU,
                              SIGALRM, SIGVTALRM, SIGUSR1, SIGUSR2};

// What the handler of an interruption needs to know of conv.c: set before
// the guard is armed, only read by the handler.
struct OutputGuard {
    int descriptor;
    off_t length;  // before this run appended anything
    bool regular;  // only a regular file can be cut back
    const char* restoredText;
    size_t restoredLength;
    const char* notRestoredText;
    size_t notRestoredLength;
};

OutputGuard outputGuard;
// Checked first by the handler: set while conv.c is to be cut back on an
// interruption; cleared by the handler itself, so that it acts only once.
volatile sig_atomic_t outputGuardArmed = 0;

sigset_t interruptionSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    for (int signal : kInterruptions) sigaddset(&signals, signal);
    return signals;
}

// Cuts conv.c back to its length when it was guarded: the one cut, of an
// interruption and of a failed write. Async-signal-safe: fstat and
// ftruncate on the guard's descriptor.
bool cutOutputBack() {
    if (!outputGuard.regular) return false;
    struct stat status;
    if (fstat(outputGuard.descriptor, &status) != 0) return false;
    // Only ever shorter: what something outside the lock shortened stays so.
    if (status.st_size <= outputGuard.length) return true;
    return ftruncate(outputGuard.descriptor, outputGuard.length) == 0;
}

// Async-signal-safe: write(2), never stdio, whose locks the interrupted
// code may hold.
void writeToStandardError(const char* text, size_t length) {
    while (length > 0) {
        const ssize_t written = write(STDERR_FILENO, text, length);
        if (written > 0) {
            text += written;
            length -= static_cast<size_t>(written);
        } else if (written != -1 || errno != EINTR) {
            return;
        }
    }
}

// Runs with every interruption blocked. The run never goes on after it:
// conv.c's buffer, and whatever standard output still holds, are dropped.
extern "C" void onInterruption(int signal) {
    if (outputGuardArmed) {
        outputGuardArmed = 0;
        if (cutOutputBack())
            writeToStandardError(outputGuard.restoredText, outputGuard.restoredLength);
        else
            writeToStandardError(outputGuard.notRestoredText, outputGuard.notRestoredLength);
    }
    // Ends by the signal itself, so that the caller sees how the run ended
    // (a shell reports 128 + n, make stops as it always does): its default
    // action, raised again and let through at once, before any other
    // interruption that may be waiting.
    struct sigaction defaultAction;
    std::memset(&defaultAction, 0, sizeof defaultAction);
    defaultAction.sa_handler = SIG_DFL;
    sigemptyset(&defaultAction.sa_mask);
    sigaction(signal, &defaultAction, nullptr);
    raise(signal);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
}

void installInterruptionHandlers() {
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = onInterruption;
    action.sa_mask = interruptionSignals();
    action.sa_flags = SA_RESTART;  // reads and writes go on, never broken off with EINTR
    for (int signal : kInterruptions) {
        struct sigaction current;
        // A signal ignored when the tool started (`cmd &`, nohup) stays
        // ignored, and one that something loaded with the tool handles
        // (a profiler's timer) stays its.
        if (sigaction(signal, nullptr, &current) != 0 ||
            (current.sa_flags & SA_SIGINFO) != 0 || current.sa_handler != SIG_DFL)
            continue;
        sigaction(signal, &action, nullptr);
    }
}

// The guard is changed with the interruptions held back, so that the
// handler never sees it half changed: returns the mask to restore.
sigset_t holdInterruptions() {
    const sigset_t interruptions = interruptionSignals();
    sigset_t previous;
    sigprocmask(SIG_BLOCK, &interruptions, &previous);
    return previous;
}

void restoreSignalMask(const sigset_t& previous) { sigprocmask(SIG_SETMASK, &previous, nullptr); }

// Points the guard at a descriptor of its own for conv.c, which outlives
// the stream's: it holds the lock (flock belongs to the open file, which
// both descriptors share) and the way to cut conv.c back, should closing
// the stream fail. Returns it, or -1 when there is none.
int keepOwnDescriptor() {
    const int own = dup(outputGuard.descriptor);
    if (own == -1) return -1;
    const sigset_t previous = holdInterruptions();
    outputGuard.descriptor = own;
    restoreSignalMask(previous);
    return own;
}

// From here an interruption ends the process as the system does by
// default.
void disarmOutputGuard() {
    const sigset_t previous = holdInterruptions();
    outputGuardArmed = 0;
    restoreSignalMask(previous);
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

FILE* openFile(const char* path, const char* mode, SystemError& error) {
    FILE* file = std::fopen(path, mode);
    if (file == nullptr) error = errno;
    return file;
}

SystemError folderIsNoFile() { return EISDIR; }

std::string describeSystemError(SystemError error) { return std::strerror(error); }

FILE* openStandardInput(SystemError& error) {
    // Opened anew, as any named file: a regular file is read from its
    // start whatever position the caller left standard input at.
    if (FILE* file = std::fopen("/dev/stdin", "rb")) return file;
    // Where that is not possible (a socket, no /dev/stdin), a copy of the
    // descriptor reads the same bytes.
    const int descriptor = dup(STDIN_FILENO);
    if (descriptor == -1) {
        error = errno;
        return nullptr;
    }
    FILE* file = fdopen(descriptor, "rb");
    if (file == nullptr) {
        error = errno;
        close(descriptor);
    }
    return file;
}

std::string scratchFolder() {
    const char* folder = std::getenv("TMPDIR");
    if (folder != nullptr && *folder != '\0') return folder;
    return P_tmpdir;
}

FILE* createScratchFile(SystemError& error) {
    std::string path = scratchFolder() + "/tabelsmid-XXXXXX";
    const int descriptor = mkstemp(&path[0]);
    if (descriptor == -1) {
        error = errno;
        return nullptr;
    }
    unlink(path.c_str());  // the data stays until the descriptor is closed
    FILE* file = fdopen(descriptor, "w+b");
    if (file == nullptr) {
        error = errno;
        close(descriptor);
    }
    return file;
}

bool namesAFolder(const char* name) { return std::strchr(name, '/') != nullptr; }

void lockForAppending(FILE* file) {
    // Advisory: other programs still read conv.c; only appenders wait.
    while (flock(fileno(file), LOCK_EX) != 0 && errno == EINTR) {
    }
}

void guardOutputFile(FILE* file, const char* restoredText, const char* notRestoredText) {
    outputGuard.descriptor = fileno(file);
    struct stat status;
    outputGuard.regular = fstat(outputGuard.descriptor, &status) == 0 && S_ISREG(status.st_mode);
    outputGuard.length = outputGuard.regular ? status.st_size : 0;
    outputGuard.restoredText = restoredText;
    outputGuard.restoredLength = std::strlen(restoredText);
    outputGuard.notRestoredText = notRestoredText;
    outputGuard.notRestoredLength = std::strlen(notRestoredText);
    installInterruptionHandlers();
    // The handler sees all of the above once it sees the guard armed.
    std::atomic_signal_fence(std::memory_order_seq_cst);
    outputGuardArmed = 1;
}

OutputClosing closeOutputFile(FILE* file, bool keep, bool& closed) {
    const bool guarded = outputGuardArmed != 0;
    if (!keep) {
        const bool restored = guarded && cutOutputBack();
        disarmOutputGuard();
        closed = std::fclose(file) == 0;
        return restored ? OutputClosing::cutBack : OutputClosing::notCutBack;
    }
    const int own = guarded ? keepOwnDescriptor() : -1;
    if (own == -1) disarmOutputGuard();  // its descriptor goes with the stream
    closed = std::fclose(file) == 0;
    const bool restored = !closed && own != -1 && cutOutputBack();
    disarmOutputGuard();
    if (own != -1) close(own);  // the last descriptor: the lock is released
    if (closed) return OutputClosing::kept;
    return restored ? OutputClosing::cutBack : OutputClosing::notCutBack;
}

// The handler runs on the interrupted thread, the only one, so no write is
// ever under way while it cuts conv.c back, and none comes after it.
bool beginOutputWrite() { return true; }

void endOutputWrite() {}

const char* programName() { return "tabelsmid"; }

bool showMessageBox(const char*) { return false; }

int exitStatusForCount(long long count) {
    return count > kLargestExitStatus ? kLargestExitStatus : static_cast<int>(count);
}
