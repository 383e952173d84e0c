#include "defines/define_grammar.h"

#include "memory_streams.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

// Calls visit with every line made of one piece from each list of pieces,
// in order.
template <typename Visit>
void forEachLine(const std::vector<std::vector<std::string>>& pieces, Visit visit,
                 const std::string& line = "", size_t list = 0) {
    if (list == pieces.size()) {
        visit(line);
        return;
    }
    for (const std::string& piece : pieces[list])
        forEachLine(pieces, visit, line + piece, list + 1);
}

// The faster form must give exactly what parseDefineLine gives, or leave
// the line to it, for every line; built here from pieces around the
// common shape and every way out of it.
TEST(CommonDefine, ClassifiesAsTheGrammarDoesOrLeavesTheLineToIt) {
    const std::vector<std::vector<std::string>> pieces = {
        {"#define ", "#define  ", "#define\t", "#defin ", " #define "},
        {"SG", "Sg", "TMAX", ""},
        {"", "1", "03", "123", "1234", "0a"},
        {"", "_", "_1", "_12", "_123", "_x"},
        {"", " ", "   ", "       ", "        ", "\t", " \t"},
        {"", "0", "7", "256", "257", "999", "1000", "0007", "1.5"},
        {"\n", "\r\n", "x\n", ".\n", "_\n", " /* a_b */\r\n", std::string("\0 1\n", 4), "\r", ""},
    };
    MessageCapture messages;
    forEachLine(pieces, [&](const std::string& line) {
        // A line without a line feed ends at a NUL.
        const bool ended = !line.empty() && line.back() == '\n';
        const std::string stored = line + (ended ? "" : std::string(1, '\0')) + kAfterTheLine;
        DefineKind fastKind = DefineKind::error;
        DefineEntry fast{-1, -1, -1};
        if (!classifyCommonDefine(stored.c_str(), fastKind, fast)) return;
        SCOPED_TRACE(testing::PrintToString(line));
        DefineEntry general{-1, -1, -1};
        EXPECT_EQ(fastKind, parseDefineLine("kruisdef.h", 1, decoded(line).c_str(), general));
        EXPECT_EQ(fast.sgn, general.sgn);
        EXPECT_EQ(fast.dtn, general.dtn);
        EXPECT_EQ(fast.index, general.index);
        EXPECT_EQ(messages.take(), "");
    });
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
