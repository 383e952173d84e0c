#include "defines/header_reader.h"

#include "io/text_input.h"
#include "memory_streams.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string kCutMessage =
    "kruisdef.h (2) : Define afgebroken: regel langer dan 65535 tekens\n";

// "#define " and name, padded with spaces so that value begins at the
// given character of the line (1 is the first), then rest.
std::string defineWithValueAt(const std::string& name, size_t valueColumn, const std::string& value,
                              const std::string& rest = "\n") {
    const std::string start = "#define " + name;
    return start + std::string(valueColumn - 1 - start.size(), ' ') + value + rest;
}

// A HeaderReader over bytes in memory, with its messages captured.
struct ReaderOnMemory {
    MemoryInput input;
    MessageCapture messages;
    HeaderReader reader;
    HeaderLine line;

    ReaderOnMemory(const std::string& bytes, size_t chunkSize) : input(bytes, chunkSize) {
        initHeaderReader(reader, input.text, "kruisdef.h");
    }
    ReadStatus next() { return readHeaderLine(reader, line); }
};

struct CutCase {
    const char* name;
    std::string line;  // line 2 of the header
    DefineKind kind;
    int index;
    std::string messages;
};

TEST(HeaderReader, DefineThatRunsPastTheKeptCharactersIsAnError) {
    const size_t last = kKeptLineLength;  // the column of the last kept character
    const CutCase cases[] = {
        // The value runs past the cut: its kept digits are not its value.
        {"value cut", defineWithValueAt("SG03", last, "12"), DefineKind::error, 0, kCutMessage},
        {"too large value cut", defineWithValueAt("SG03", last - 1, "999999"), DefineKind::error, 0,
         kCutMessage},
        {"detector index cut", defineWithValueAt("SG03_1", last, "257"), DefineKind::error, 0,
         kCutMessage},
        {"name cut", "#define" + std::string(last - 10, ' ') + "SG03_12 5\n", DefineKind::error, 0,
         kCutMessage},
        {"whitespace before the value cut", defineWithValueAt("SG03", last + 5, "7"),
         DefineKind::error, 0, kCutMessage},
        // The define begins at the cut: "#def", "#define  " or "#define S" kept.
        {"#define cut", std::string(last - 4, ' ') + "#define SG05 5\n", DefineKind::error, 0,
         kCutMessage},
        {"whitespace after #define cut", "#define" + std::string(last, ' ') + "SG05 5\n",
         DefineKind::error, 0, kCutMessage},
        {"SG cut", std::string(last - 9, ' ') + "#define SG05 5\n", DefineKind::error, 0,
         kCutMessage},
        {"other directive at the cut", std::string(last - 4, ' ') + "#include <x.h>\n",
         DefineKind::ignored, 0, ""},
        {"#define and another character at the cut",
         std::string(last - 9, ' ') + "#define XG05 5\n", DefineKind::ignored, 0, ""},
        // The value ends at the last kept character, or before a long rest.
        {"value ends at the limit", defineWithValueAt("SG03", last, "7"), DefineKind::signalGroup,
         7, ""},
        {"value ends at the limit, CR LF", defineWithValueAt("SG03", last - 1, "77", "\r\n"),
         DefineKind::signalGroup, 77, ""},
        {"long comment after the define",
         "#define SG03_1 9 /*" + std::string(2 * last, '*') + "*/\n", DefineKind::detector, 9, ""},
        {"long line without a define", "/*" + std::string(2 * last, 'x') + "*/\n",
         DefineKind::ignored, 0, ""},
    };
    for (const CutCase& c : cases) {
        for (size_t chunkSize : {size_t{7}, kTextBlockSize}) {
            SCOPED_TRACE(std::string(c.name) + ", chunks of " + std::to_string(chunkSize));
            ReaderOnMemory header("/* kruisdef.h */\n" + c.line + "#define SG04 4\n", chunkSize);
            ASSERT_EQ(header.next(), ReadStatus::ok);
            ASSERT_EQ(header.next(), ReadStatus::ok);
            EXPECT_EQ(header.line.number, 2);
            EXPECT_EQ(header.line.kind, c.kind);
            if (c.kind != DefineKind::error && c.kind != DefineKind::ignored) {
                EXPECT_EQ(header.line.entry.index, c.index);
            }
            EXPECT_EQ(header.messages.take(), c.messages);
            // The line after it is read as usual.
            ASSERT_EQ(header.next(), ReadStatus::ok);
            EXPECT_EQ(header.line.kind, DefineKind::signalGroup);
            EXPECT_EQ(header.next(), ReadStatus::end);
        }
    }
}

TEST(HeaderReader, LineAfterACutLineIsJudgedWhole) {
    // Read in place or copied, a short line after a cut one is no cut
    // define: "#define SG03" gets the grammar's own diagnostic.
    for (size_t chunkSize : {size_t{7}, kTextBlockSize}) {
        SCOPED_TRACE(chunkSize);
        ReaderOnMemory header("/*" + std::string(kKeptLineLength, '*') + "*/\n#define SG03\n",
                              chunkSize);
        ASSERT_EQ(header.next(), ReadStatus::ok);
        ASSERT_EQ(header.next(), ReadStatus::ok);
        EXPECT_EQ(header.line.kind, DefineKind::error);
        EXPECT_EQ(header.messages.take(),
                  "kruisdef.h (2) : Signaalgroepnr index minimaal een digit (vb. SG03   7)\n");
    }
}

TEST(HeaderReader, ReadFailureIsReportedOnceAndNotTakenForTheEnd) {
    ReaderOnMemory header("#define SG01 1\n#define SG02 2\n", 1);
    header.input.memory.failAt = 17;
    ASSERT_EQ(header.next(), ReadStatus::ok);
    EXPECT_EQ(header.next(), ReadStatus::readFailed);
    EXPECT_EQ(header.messages.take(), "Het bestand kruisdef.h kon niet worden gelezen.\n");
}

}  // namespace
