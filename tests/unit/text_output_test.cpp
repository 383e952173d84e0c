#include "io/text_output.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string readFile(const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "rb");
    std::string bytes;
    char buffer[512];
    size_t count;
    while (file != nullptr && (count = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.append(buffer, count);
    if (file != nullptr) std::fclose(file);
    return bytes;
}

// A folder of its own under the system's temporary folder for each test,
// removed with all it holds when the test ends, passed or failed.
class TextOutputFile : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
        for (int attempt = 0; scratch_.empty(); ++attempt) {
            const fs::path candidate =
                fs::temp_directory_path() /
                ("tabelsmid-text-output-" + std::to_string(stamp) + "-" + std::to_string(attempt));
            if (fs::create_directory(candidate)) scratch_ = candidate;
        }
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(scratch_, ignored);
    }

    fs::path scratch_;
};

TEST_F(TextOutputFile, StoresEveryLineFeedAsCrLfAcrossBufferBoundaries) {
    const std::string path = (scratch_ / "conv.c").string();
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    TextOutput output;
    initTextOutput(output, file);
    const OutputStream stream = textOutputStream(output);
    std::string expected;
    for (int i = 0; i < 20000; ++i) {  // about 350000 bytes: the buffer fills several times
        const std::string text = "\n\n   x[" + std::to_string(i) + "];\n";
        EXPECT_EQ(writeText(stream, text.data(), text.size()), static_cast<long>(text.size()));
        expected += "\r\n\r\n   x[" + std::to_string(i) + "];\r\n";
    }
    EXPECT_EQ(readFile(path).size() % kTextOutputBufferSize, 0u);  // whole buffers so far
    EXPECT_EQ(closeTextOutput(output), 0);
    EXPECT_EQ(readFile(path), expected);
}

TEST(TextOutput, FullDiskShowsAtTheWriteThatFillsTheBufferOrElseAtClosing) {
    FILE* full = std::fopen("/dev/full", "ab");
    if (full == nullptr) GTEST_SKIP() << "no /dev/full on this system";
    std::setvbuf(full, nullptr, _IONBF, 0);
    TextOutput output;
    initTextOutput(output, full);
    const OutputStream stream = textOutputStream(output);
    const std::string small(100, 'x');
    EXPECT_GT(writeText(stream, small.data(), small.size()), 0);  // still in the buffer
    const std::string large(kTextOutputBufferSize, 'y');
    EXPECT_EQ(writeText(stream, large.data(), large.size()), -1);
    EXPECT_GT(writeText(stream, small.data(), small.size()), 0);
    EXPECT_EQ(closeTextOutput(output), -1);
}

}  // namespace
