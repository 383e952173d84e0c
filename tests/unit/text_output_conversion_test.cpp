#include "io/text_output.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// The text as conv.c must hold it: every line feed as CR LF.
std::string withCrLf(const std::string& text) {
    std::string converted;
    for (char c : text) {
        if (c == '\n') converted += '\r';
        converted += c;
    }
    return converted;
}

std::string readBack(FILE* file) {
    std::rewind(file);
    std::string bytes;
    char buffer[512];
    size_t count;
    while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, count);
    return bytes;
}

// A text of length letters with control in place at (none when at is
// length).
std::string textWith(size_t length, size_t at, char control) {
    std::string text(length, 'a');
    for (size_t i = 0; i < length; ++i) text[i] = static_cast<char>('a' + (i + length) % 26);
    if (at < length) text[at] = control;
    return text;
}

// The writer copies most texts eight characters at a time, looking for
// control characters among all but the last: a line feed in any place, in
// texts around and across multiples of eight, must still come out as CR LF,
// and another control character as it is.
TEST(TextOutputConversion, LineFeedInEveryPlaceOfTextsOfEveryShortLength) {
    FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    TextOutput output;
    initTextOutput(output, file);
    const OutputStream stream = textOutputStream(output);
    std::string expected;
    for (size_t length = 1; length <= 40; ++length) {
        for (size_t at = 0; at <= length; ++at) {
            for (char control : {'\n', '\r', '\t'}) {
                const std::string text = textWith(length, at, control);
                for (const std::string& written : {text, text + "\n"}) {
                    ASSERT_EQ(writeText(stream, written.data(), written.size()),
                              static_cast<long>(written.size()));
                    expected += withCrLf(written);
                }
            }
        }
    }
    // What reached the file and what is still buffered; the file is
    // deleted when closed.
    EXPECT_EQ(readBack(file) + std::string(output.buffer, output.used), expected);
    output.used = 0;
    closeTextOutput(output);
}

}  // namespace
