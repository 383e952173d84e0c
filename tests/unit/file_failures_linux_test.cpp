// Failures of real files that only an injected stream can make on demand:
// glibc's fopencookie gives a FILE whose writes or close fail.

#include "defines/pre_check.h"
#include "io/files.h"
#include "io/text_input.h"
#include "io/text_output.h"
#include "memory_streams.h"
#include "scratch_folder.h"
#include "tables/table_fill.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>
#include <csignal>
#include <cstdio>
#include <memory>
#include <string>

namespace {

struct CookieBehaviour {
    bool writesFail;
    bool closeFails;
};

ssize_t cookieWrite(void* cookie, const char*, size_t size) {
    return static_cast<CookieBehaviour*>(cookie)->writesFail ? -1 : static_cast<ssize_t>(size);
}

int cookieClose(void* cookie) { return static_cast<CookieBehaviour*>(cookie)->closeFails ? -1 : 0; }

FILE* openCookie(CookieBehaviour& behaviour) {
    cookie_io_functions_t functions{};
    functions.write = cookieWrite;
    functions.close = cookieClose;
    FILE* file = fopencookie(&behaviour, "w+", functions);
    if (file != nullptr) std::setvbuf(file, nullptr, _IONBF, 0);
    return file;
}

TEST(FileFailures, WriteOfConvCThatFailsIsReportedAtTheFlush) {
    CookieBehaviour behaviour{true, false};
    TextOutput output;
    initTextOutput(output, openCookie(behaviour));
    const OutputStream stream = textOutputStream(output);
    EXPECT_EQ(writeText(stream, "x\n", 2), 2);  // still in the buffer
    EXPECT_FALSE(closeTextOutput(output).writtenOut);
}

TEST(FileFailures, CloseOfConvCThatFailsAloneIsReported) {
    CookieBehaviour behaviour{false, true};
    TextOutput output;
    initTextOutput(output, openCookie(behaviour));
    const OutputStream stream = textOutputStream(output);
    EXPECT_EQ(writeText(stream, "x\n", 2), 2);
    EXPECT_FALSE(closeTextOutput(output).writtenOut);
}

// Limits the size of the files that the test process writes, as `ulimit -f`
// does, for as long as it lives; a write beyond it fails (EFBIG) instead of
// ending the process with SIGXFSZ.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &previous_);
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = previous_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    rlimit previous_;
    void (*previousHandler_)(int);
};

using ConvCOverALimit = ScratchFolder;

// Every statement still fits in the buffer: only writing it out at closing
// meets the limit, which lets part of it through. That part is cut off
// again, under the lock, and the failure is said as it always was.
TEST_F(ConvCOverALimit, WritingOutAtClosingThatFailsCutsConvCBack) {
    const std::string path = pathOf("conv.c");
    const std::string prologue = "void convFillTables(void)\r\n{\r\n";
    writeFile(path, prologue);
    SystemError error = 0;
    FILE* file = openOutputFile(path.c_str(), error);
    ASSERT_NE(file, nullptr);
    std::unique_ptr<TextOutput> output(new TextOutput);
    initTextOutput(*output, file);
    MemoryInput input("#define SG01 1\n#define SG01_1 2\n");
    MessageCapture messages;
    const PassResult fill =
        writeTableFill(input.text, textOutputStream(*output), "kruisdef.h", "CONV.C");
    ASSERT_EQ(fill.conv, ConvFate::complete);
    PassResult result{};
    {
        FileSizeLimit limit(prologue.size() + 40);
        result = finishTableFill(*output, fill, "CONV.C");
    }
    EXPECT_EQ(messages.take(), "CONV.C : Het bestand conv.c kon niet volledig worden geschreven\n");
    EXPECT_EQ(result.count, 1);
    EXPECT_EQ(result.conv, ConvFate::cutBack);
    EXPECT_EQ(readFile(path), prologue);
}

// A header in a pipe, whose writing end is closed once it holds bytes.
struct PipedHeader {
    InputFile file;
    TextInput text;

    explicit PipedHeader(const std::string& bytes) {
        int ends[2];
        if (pipe(ends) != 0) throw std::runtime_error("no pipe");
        const ssize_t written = write(ends[1], bytes.data(), bytes.size());
        close(ends[1]);
        if (written != static_cast<ssize_t>(bytes.size())) throw std::runtime_error("short write");
        const std::string path = "/dev/fd/" + std::to_string(ends[0]);
        if (!openInputFile(path.c_str(), InputCopy::shortened, file))
            throw std::runtime_error("no open");
        close(ends[0]);  // the input has a descriptor of its own
        initTextInput(text, inputFileSource(file));
    }
    ~PipedHeader() { closeInputFile(file); }
};

TEST(FileFailures, PipedHeaderRewindsToItsCopyOnlyUntilReadPastIt) {
    PipedHeader header("#define SG01 1\n#define SG01_1 2\n");
    const ByteSource source = inputFileSource(header.file);
    char bytes[64];
    size_t count = 0;
    const auto read = [&](size_t capacity) {
        return source.read(source.context, bytes, capacity, count) == ReadStatus::ok
                   ? std::string(bytes, count)
                   : std::string("(no bytes)");
    };
    EXPECT_EQ(read(8), "#define ");  // copied as it is read
    ASSERT_TRUE(source.rewind(source.context));
    EXPECT_EQ(read(8), "#define ");              // back from the copy
    EXPECT_TRUE(source.rewind(source.context));  // still within the copy
    EXPECT_EQ(read(8), "#define ");
    EXPECT_EQ(read(sizeof bytes), "SG01 1\n#define SG01_1 2\n");  // the copy, then the pipe
    // What came from the pipe after the copy is in no copy: no going back.
    EXPECT_FALSE(source.rewind(source.context));
}

TEST(FileFailures, ScratchCopyThatCannotBeWrittenRefusesTheHeader) {
    CookieBehaviour full{true, false};  // outlives the header, which closes the copy
    PipedHeader header("/* k */\n#define SG3 1\n#define SG01 1\n#define SG01_1 1\n");
    ASSERT_NE(header.file.copy, nullptr);  // a pipe is copied as it is read
    std::fclose(header.file.copy);
    header.file.copy = openCookie(full);
    MessageCapture messages;
    EXPECT_EQ(preCheckInput(header.text, "kruisdef.h").outcome, PassOutcome::copyFailed);
    EXPECT_EQ(messages.take(), "De tijdelijke kopie van kruisdef.h kon niet worden geschreven.\n");
    EXPECT_TRUE(header.file.copyFailed);
}

}  // namespace
