/*
 * Checks that shortenLongLines makes a copy which readLine reads back exactly like the original:
 * the same kept part of each line, the same cut flags and the same end status. The shortening
 * state in LineShortening is set up once with initLineShortening and carried from chunk to chunk,
 * so a long line may span any number of calls; the copy is compared for chunk sizes 1, 4093 and
 * kTextBlockSize.
 */
#include "io/scratch_copy.h"

#include "defines/line_reader.h"
#include "memory_streams.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// What the reader makes of bytes: each line's kept part and whether it was
// cut, and how the reading ended.
struct Reading {
    std::vector<std::string> lines;
    std::vector<bool> cuts;
    ReadStatus end;
    // Used with EXPECT_TRUE to compare two whole readings in a single check.
    bool operator==(const Reading& other) const {
        return lines == other.lines && cuts == other.cuts && end == other.end;
    }
};

// Reads until readLine returns anything other than ok and records that status as the end. The
// buffer holds kKeptLineLength characters plus one.
Reading readAll(const std::string& bytes) {
    MemoryInput input(bytes, kTextBlockSize);
    std::vector<char> buffer(kKeptLineLength + 1);
    Reading reading;
    for (;;) {
        size_t length = 0;
        bool cut = false;
        const ReadStatus status =
            readLine(input.text, static_cast<int>(buffer.size()), buffer.data(), length, cut);
        if (status != ReadStatus::ok) {
            reading.end = status;
            return reading;
        }
        reading.lines.emplace_back(buffer.data(), length);
        reading.cuts.push_back(cut);
    }
}

// The output area is sized by shortenedCapacity for one chunk. Each call's return value is the
// number of bytes it wrote there, and they are appended before the next chunk reuses the area.
std::string shorten(const std::string& bytes, size_t chunkSize) {
    LineShortening state;
    initLineShortening(state);
    std::string copy;
    std::vector<char> out(shortenedCapacity(chunkSize));
    for (size_t at = 0; at < bytes.size(); at += chunkSize) {
        const size_t count = std::min(chunkSize, bytes.size() - at);
        copy.append(out.data(), shortenLongLines(state, bytes.data() + at, count, out.data()));
    }
    return copy;
}

TEST(ScratchCopy, ReadsBackAsTheOriginalLinesKeptPartsAndCuts) {
    const size_t kept = kKeptLineLength;
    const std::string x(kept, 'x');
    const std::string after = "#define SG02 2\r\n";
    const std::string cases[] = {
        "#define SG01 1\r\n" + after,
        x + std::string(100000, 'y') + "\n" + after,
        x + std::string(100000, 'y') + "\r\n" + after,
        x + "\r\n" + after,   // exactly the kept length: not cut
        x + "y\r\n" + after,  // one more, and its CR LF
        x + "\ry\n" + after,  // a lone CR where the copy stops
        x + "\r" + std::string(5, 'y') + "\r\r\n" + after,
        x + std::string(70000, 'y') + "\x1a" + "z\n" + after,  // Ctrl-Z in what is left out
        x.substr(0, 100) + "\x1a" + x + "\n",
        x + std::string(70000, 'y'),  // last line without a line feed
        x + std::string(70000, 'y') + "\r",
        std::string(3 * kept, '\n'),
    };
    // The cases cover a line exactly at the kept length and one byte over, long lines ending in
    // LF, CR LF or a lone CR, a Ctrl-Z inside or beyond the kept part, a last line without a line
    // feed, and many empty lines.
    for (const std::string& bytes : cases) {
        // 4093 is a chunk size that does not divide kTextBlockSize, so chunk edges fall at varying
        // places within lines; size 1 splits every line and line ending.
        for (size_t chunkSize : {size_t{1}, size_t{4093}, kTextBlockSize}) {
            SCOPED_TRACE(
                testing::PrintToString(bytes.substr(bytes.size() > 40 ? bytes.size() - 40 : 0)) +
                ", chunks of " + std::to_string(chunkSize));
            const std::string copy = shorten(bytes, chunkSize);
            EXPECT_TRUE(readAll(copy) == readAll(bytes));
            // The copy may be at most one byte longer than the input.
            EXPECT_LE(copy.size(), bytes.size() + 1);
        }
    }
}

// A hundred blocks of NUL bytes with no line feed amount to one endless line; the copy holds
// exactly kKeptLineLength + 1 bytes of it in all, however many blocks follow.
TEST(ScratchCopy, EndlessLineKeepsOneLinesWorth) {
    LineShortening state;
    initLineShortening(state);
    const std::string block(kTextBlockSize, '\0');
    std::vector<char> out(shortenedCapacity(block.size()));
    size_t copied = 0;
    for (int i = 0; i < 100; ++i)
        copied += shortenLongLines(state, block.data(), block.size(), out.data());
    EXPECT_EQ(copied, kKeptLineLength + 1);
}

}  // namespace
