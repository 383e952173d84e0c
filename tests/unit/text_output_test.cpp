/*
 * Checks the text writer against real files: every line feed reaches the file as CR LF even across
 * flushes, only whole buffers leave before closing, and a write error surfaces at the write that
 * fills the buffer or else at closing.
 */
#include "io/text_output.h"

#include "scratch_folder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

using TextOutputFile = ScratchFolder;

TEST_F(TextOutputFile, StoresEveryLineFeedAsCrLfAcrossBufferBoundaries) {
    const std::string path = pathOf("conv.c");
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
    // Before closing, only full buffers have been flushed, so the file size is a whole multiple of
    // the buffer size.
    EXPECT_EQ(readFile(path).size() % kTextOutputBufferSize, 0u);  // whole buffers so far
    const TextOutputClosing closing = closeTextOutput(output);
    EXPECT_TRUE(closing.writtenOut);
    EXPECT_EQ(closing.conv, OutputClosing::kept);
    EXPECT_EQ(readFile(path), expected);
}

TEST(TextOutput, FullDiskShowsAtTheWriteThatFillsTheBufferOrElseAtClosing) {
    FILE* full = std::fopen("/dev/full", "ab");
    if (full == nullptr) GTEST_SKIP() << "no /dev/full on this system";
    // Unbuffered, so each flush hits the device at once and fails there.
    std::setvbuf(full, nullptr, _IONBF, 0);
    TextOutput output;
    initTextOutput(output, full);
    const OutputStream stream = textOutputStream(output);
    const std::string small(100, 'x');
    EXPECT_GT(writeText(stream, small.data(), small.size()), 0);  // still in the buffer
    const std::string large(kTextOutputBufferSize, 'y');
    // This write fills the buffer and forces a flush, which fails.
    EXPECT_EQ(writeText(stream, large.data(), large.size()), -1);
    EXPECT_GT(writeText(stream, small.data(), small.size()), 0);
    // Closing flushes the remaining bytes, which fail too.
    EXPECT_FALSE(closeTextOutput(output).writtenOut);
}

}  // namespace
