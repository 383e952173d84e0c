#include "defines/define_grammar.h"

#include "memory_streams.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The line as the header reader hands it to parseDefineLine: a CR LF at its
// end decoded to a line feed, and read up to its first NUL.
std::string decoded(const std::string& line) {
    const size_t length = line.size();
    if (length >= 2 && line.compare(length - 2, 2, "\r\n") == 0)
        return line.substr(0, length - 2) + "\n";
    return line;
}

// What follows a line in the input's block: the next line, or bytes that
// mean nothing. Digits and spaces, so that a look past the line's end that
// counted would show.
const std::string kAfterTheLine(kCommonDefinePadding, '7');

// The faster form must give exactly what parseDefineLine gives, or leave
// the line to it, for every line; built here from pieces around the
// common shape and every way out of it.
TEST(CommonDefine, ClassifiesAsTheGrammarDoesOrLeavesTheLineToIt) {
    const char* const starts[] = {"#define ", "#define  ", "#define\t", "#defin ", " #define "};
    const char* const names[] = {"SG", "Sg", "TMAX", ""};
    const char* const groups[] = {"", "1", "03", "123", "1234", "0a"};
    const char* const details[] = {"", "_", "_1", "_12", "_123", "_x"};
    const char* const spaces[] = {"", " ", "   ", "       ", "        ", "\t", " \t"};
    const char* const indexes[] = {"", "0", "7", "256", "257", "999", "1000", "0007", "1.5"};
    const std::string ends[] = {"\n", "\r\n", "x\n", ".\n", "_\n", " /* a_b */\r\n",
                                std::string("\0 1\n", 4), "\r", ""};
    MessageCapture messages;
    for (const char* start : starts)
        for (const char* name : names)
            for (const char* group : groups)
                for (const char* detail : details)
                    for (const char* space : spaces)
                        for (const char* index : indexes)
                            for (const std::string& end : ends) {
                                const std::string line = std::string(start) + name + group +
                                                         detail + space + index + end;
                                // A line without a line feed ends at a NUL.
                                const bool ended = !line.empty() && line.back() == '\n';
                                const std::string stored =
                                    line + (ended ? "" : std::string(1, '\0')) + kAfterTheLine;
                                DefineKind fastKind = DefineKind::error;
                                DefineEntry fast{-1, -1, -1};
                                if (!classifyCommonDefine(stored.c_str(), fastKind, fast)) continue;
                                SCOPED_TRACE(testing::PrintToString(line));
                                DefineEntry general{-1, -1, -1};
                                const DefineKind kind =
                                    parseDefineLine("kruisdef.h", 1, decoded(line).c_str(), general);
                                ASSERT_EQ(fastKind, kind);
                                EXPECT_EQ(fast.sgn, general.sgn);
                                EXPECT_EQ(fast.dtn, general.dtn);
                                EXPECT_EQ(fast.index, general.index);
                                ASSERT_EQ(messages.take(), "");
                            }
}

// The shapes it is for, with CR LF or a line feed alone.
TEST(CommonDefine, TakesTheDefinesOfAHeader) {
    struct Case {
        const char* line;
        DefineKind kind;
        DefineEntry entry;
    };
    const Case cases[] = {
        {"#define SG03 7\r\n", DefineKind::signalGroup, {3, -1, 7}},
        {"#define SG123     999\n", DefineKind::signalGroup, {123, -1, 999}},
        {"#define SG03_12   34\r\n", DefineKind::detector, {3, 12, 34}},
        {"#define SG123_1 256 /* lus */\n", DefineKind::detector, {123, 1, 256}},
        {"#define TMAX_12  300\r\n", DefineKind::ignored, {-1, -1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const std::string stored = c.line + kAfterTheLine;
        DefineKind kind = DefineKind::error;
        DefineEntry entry{-1, -1, -1};
        ASSERT_TRUE(classifyCommonDefine(stored.c_str(), kind, entry));
        EXPECT_EQ(kind, c.kind);
        EXPECT_EQ(entry.sgn, c.entry.sgn);
        EXPECT_EQ(entry.dtn, c.entry.dtn);
        EXPECT_EQ(entry.index, c.entry.index);
    }
}

}  // namespace
