#include "defines/line_reader.h"

#include "defines/header_reader.h"

#include "memory_streams.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Every line that readLine delivers from bytes, read with limit, whether it
// was cut, and the result that ended the reading.
struct ReadResult {
    std::vector<std::string> lines;
    std::vector<bool> cuts;
    ReadStatus end;
};

ReadResult readAllLines(MemoryInput& input, int limit = static_cast<int>(kKeptLineLength) + 1) {
    std::vector<char> buffer(static_cast<size_t>(limit));
    ReadResult result;
    for (;;) {
        size_t length = 0;
        bool cut = false;
        const ReadStatus status = readLine(input.text, limit, buffer.data(), length, cut);
        if (status != ReadStatus::ok) {
            result.end = status;
            return result;
        }
        result.lines.emplace_back(buffer.data(), length);
        result.cuts.push_back(cut);
        EXPECT_EQ(buffer[length], '\0');
    }
}

// The same through the header reader, which takes a line that stands whole
// in the input's block where it stands, and copies only the others.
ReadResult readAllLinesInPlace(MemoryInput& input) {
    HeaderReader reader;
    initHeaderReader(reader, input.text, "kruisdef.h");
    ReadResult result;
    for (;;) {
        const ReadStatus status = skipHeaderLine(reader);
        if (status != ReadStatus::ok) {
            result.end = status;
            return result;
        }
        result.lines.emplace_back(reader.text, reader.keptLength);
        result.cuts.push_back(reader.lineCut);
        EXPECT_EQ(reader.text[reader.keptLength], '\0');
    }
}

// The two ways to read a line: into a buffer, or in place where it can be.
enum class Reading { copied, inPlace };

ReadResult readAllLines(MemoryInput& input, Reading reading) {
    return reading == Reading::copied ? readAllLines(input) : readAllLinesInPlace(input);
}

struct LineCase {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
};

const LineCase kLineCases[] = {
    {"plain line", "abc\n", {"abc\n"}},
    {"empty input", "", {}},
    {"CR LF is one line feed", "a\r\nb\r\n", {"a\n", "b\n"}},
    {"lone CR is a character", "a\rb\n", {"a\rb\n"}},
    {"CR CR LF keeps the first CR", "a\r\r\n", {"a\r\n"}},
    {"CR at the very end stays", "a\r", {"a\r"}},
    {"LF CR LF", "\n\r\n", {"\n", "\n"}},
    {"Ctrl-Z ends the input",
     "a\n\x1a"
     "b\n",
     {"a\n"}},
    {"Ctrl-Z within a line", "ab\x1a\nc\n", {"ab"}},
    {"Ctrl-Z after a CR LF",
     "a\r\n\x1a"
     "b\r\n",
     {"a\n"}},
    {"CR before Ctrl-Z stays", "a\r\x1a\n", {"a\r"}},
    {"Ctrl-Z first",
     "\x1a"
     "abc\n",
     {}},
    {"NUL is a character", std::string("a\0b\n", 4), {std::string("a\0b\n", 4)}},
    {"0xFF is a character",
     "a\xff"
     "b\nc\n",
     {"a\xff"
      "b\n",
      "c\n"}},
    {"last line without line feed", "a\nb", {"a\n", "b"}},
    {"empty lines", "\n\n", {"\n", "\n"}},
};

TEST(LineReader, CutsTextModeInputIntoLinesWhateverTheReadSizes) {
    for (const LineCase& c : kLineCases) {
        for (size_t chunkSize : {size_t{1}, size_t{2}, size_t{3}, size_t{4096}}) {
            for (Reading reading : {Reading::copied, Reading::inPlace}) {
                SCOPED_TRACE(std::string(c.name) + ", chunks of " + std::to_string(chunkSize) +
                             (reading == Reading::inPlace ? ", in place" : ", copied"));
                MemoryInput input(c.bytes, chunkSize);
                const ReadResult result = readAllLines(input, reading);
                EXPECT_EQ(result.lines, c.lines);
                EXPECT_EQ(result.end, ReadStatus::end);
            }
        }
    }
}

// The lines of bytes in the text mode of Windows, decoded the plain way.
std::vector<std::string> textModeLines(const std::string& bytes) {
    std::vector<std::string> lines(1);
    for (size_t i = 0; i < bytes.size() && bytes[i] != '\x1a'; ++i) {
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
        lines.back() += bytes[i];
        if (bytes[i] == '\n') lines.emplace_back();
    }
    if (lines.back().empty()) lines.pop_back();
    return lines;
}

const char kNulAndCarriageReturns[] = "#define SG01\0 1\r\n\0\n\r\r\n\r";

// A line read in place is followed by a NUL written into the block, on the
// next line's first byte or on the place of a dropped CR; the lines around
// the ends of blocks must come out whole, in both ways of reading.
TEST(LineReader, LinesReadInPlaceAroundBlockEndsAreTheLinesCopied) {
    const size_t block = kTextBlockSize;
    const std::string fill(block - 4, 'x');
    std::string shortLines;  // after a carried CR, ends with a line feed at the block's last byte
    for (size_t i = 0; i < (block - 1) / 4; ++i) shortLines += "abc\n";
    shortLines += std::string(block - 1 - shortLines.size() - 1, 'z') + "\n";
    const std::pair<const char*, std::string> cases[] = {
        {"line ends at the block's end", "ab\n" + fill + "\nnext\n"},
        {"CR LF ends at the block's end", "a\n" + fill + "\r\nnext\r\n"},
        {"CR at the block's end, LF after it", "ab\n" + fill + "\r\nnext\r\n"},
        {"lone CR at the block's end", fill + "\nab\rnext\r\n"},
        {"line across the block's end", fill + "\nspans the boundary\r\n#define SG01 1\n"},
        {"carried CR, then a full block",
         "a\n" + std::string(block - 3, 'y') + "\r\n" + shortLines + "end\n"},
        {"NUL and CR within lines",
         std::string(kNulAndCarriageReturns, sizeof kNulAndCarriageReturns - 1)},
        {"empty lines", "\n\r\n\n\r\n"},
    };
    for (const auto& c : cases) {
        for (size_t chunkSize : {size_t{1}, size_t{2}, size_t{3}, size_t{7}, block}) {
            SCOPED_TRACE(std::string(c.first) + ", chunks of " + std::to_string(chunkSize));
            const std::vector<std::string> expected = textModeLines(c.second);
            for (Reading reading : {Reading::copied, Reading::inPlace}) {
                MemoryInput input(c.second, chunkSize);
                const ReadResult result = readAllLines(input, reading);
                EXPECT_EQ(result.lines, expected);
                EXPECT_EQ(result.cuts, std::vector<bool>(expected.size(), false));
                EXPECT_EQ(result.end, ReadStatus::end);
            }
        }
    }
}

TEST(LineReader, CarriageReturnEndingOneBlockPairsWithLineFeedStartingTheNext) {
    // The CR is the last byte of the first block that the reader takes in.
    const std::string second(kTextBlockSize - 4, 'x');
    MemoryInput input("ab\n" + second + "\r\nnext\r\n");
    const ReadResult result = readAllLines(input);
    EXPECT_EQ(result.lines, (std::vector<std::string>{"ab\n", second + "\n", "next\n"}));
}

TEST(LineReader, KeepsTheBeginningOfALongLineAndGoesOnAfterIt) {
    const std::string longLine = "#define SG03 7 " + std::string(100000, 'x') + "\r\n";
    MemoryInput input(longLine + "#define SG04 8\n", 1000);
    const ReadResult result = readAllLines(input, 500);
    ASSERT_EQ(result.lines.size(), 2u);
    EXPECT_EQ(result.lines[0], longLine.substr(0, 499));
    EXPECT_EQ(result.lines[1], "#define SG04 8\n");
}

TEST(LineReader, LineIsCutOnlyWhenCharactersBeforeItsLineFeedAreLeftOut) {
    struct CutCase {
        std::string bytes;
        std::string kept;
        bool cut;
    };
    // Limit 8: seven characters are kept.
    const CutCase cases[] = {
        {"abcdef\n", "abcdef\n", false},
        {"abcdefg\n", "abcdefg", false},  // only the line feed does not fit
        {"abcdefg\r\n", "abcdefg", false},
        {"abcdefgh\n", "abcdefg", true},
        {"abcdefg", "abcdefg", false},
        {"abcdefgh", "abcdefg", true},
        {"abcdefg\rh\n", "abcdefg", true},
    };
    for (const CutCase& c : cases) {
        for (size_t chunkSize : {size_t{1}, size_t{3}, size_t{4096}}) {
            SCOPED_TRACE(testing::PrintToString(c.bytes) + ", chunks of " +
                         std::to_string(chunkSize));
            // A line after it, where there is a line feed to end this one.
            const bool ended = c.bytes.back() == '\n';
            MemoryInput input(c.bytes + (ended ? "next\n" : ""), chunkSize);
            const ReadResult result = readAllLines(input, 8);
            ASSERT_FALSE(result.lines.empty());
            EXPECT_EQ(result.lines[0], c.kept);
            const std::vector<bool> cuts =
                ended ? std::vector<bool>{c.cut, false} : std::vector<bool>{c.cut};
            EXPECT_EQ(result.cuts, cuts);
        }
    }
}

TEST(LineReader, ReadErrorIsNotTheEndOfTheInput) {
    for (size_t failAt : {size_t{0}, size_t{2}, size_t{6}}) {
        SCOPED_TRACE(failAt);
        MemoryInput input("ab\ncd\nef\n", 1);
        input.memory.failAt = failAt;
        const ReadResult result = readAllLines(input);
        EXPECT_EQ(result.lines.size(), failAt / 3);  // the lines before the failing byte
        EXPECT_EQ(result.end, ReadStatus::readFailed);
    }
}

TEST(LineReader, RewindStartsAgainFromTheFirstByte) {
    // Stop the first reading after a Ctrl-Z, and once with a CR held back.
    for (const std::string& bytes : {std::string("a\r\nb\x1a"), std::string("a\r")}) {
        MemoryInput input(bytes, 2);
        const ReadResult first = readAllLines(input);
        ASSERT_TRUE(rewindTextInput(input.text));
        EXPECT_EQ(readAllLines(input).lines, first.lines);
    }
    MemoryInput input("a\nb\n", 1);
    std::vector<char> buffer(16);
    size_t length = 0;
    bool cut = false;
    ASSERT_EQ(readLine(input.text, 16, buffer.data(), length, cut), ReadStatus::ok);
    ASSERT_EQ(length, 2u);
    ASSERT_TRUE(rewindTextInput(input.text));
    EXPECT_EQ(readAllLines(input).lines, (std::vector<std::string>{"a\n", "b\n"}));
}

}  // namespace
