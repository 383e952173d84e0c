#include "io/text_output.h"

#include <cstdint>
#include <cstring>

namespace {

// Writes the buffer out; the buffered bytes are gone either way, as with any
// stream whose write failed.
bool flushBuffer(TextOutput& output) {
    const size_t used = output.used;
    output.used = 0;
    return used == 0 || std::fwrite(output.buffer, 1, used, output.file) == used;
}

// Copies text to out with every line feed as CR LF; returns the new end.
char* storeWithCrLf(char* out, const char* text, size_t length) {
    const char* const end = text + length;
    for (;;) {
        const void* lineFeed = std::memchr(text, '\n', static_cast<size_t>(end - text));
        const char* const runEnd = lineFeed ? static_cast<const char*>(lineFeed) : end;
        std::memcpy(out, text, static_cast<size_t>(runEnd - text));
        out += runEnd - text;
        if (lineFeed == nullptr) return out;
        *out++ = '\r';
        *out++ = '\n';
        text = runEnd + 1;
        if (text == end) return out;
    }
}

// Eight characters at a time: a byte-wise test that needs no library call
// and works on either byte order.
std::uint64_t loadWord(const char* text) {
    std::uint64_t word;
    std::memcpy(&word, text, sizeof word);
    return word;
}

void storeWord(char* out, std::uint64_t word) { std::memcpy(out, &word, sizeof word); }

// Nonzero when one of the eight bytes of word is a control character
// (below a space), a line feed among them: the usual test for a byte below
// a bound, exact as a yes or no.
std::uint64_t controlBits(std::uint64_t word) {
    const std::uint64_t ones = 0x0101010101010101u;
    return (word - ones * ' ') & ~word & (ones * 0x80);
}

// The shape of almost every write: a statement of 17 to 33 characters, of
// which only the last may be a control character, a line feed.
const size_t kShortestWordText = 2 * sizeof(std::uint64_t) + 1;
const size_t kLongestWordText = 4 * sizeof(std::uint64_t) + 1;

// Copies the word at offset of text to out and returns its control bits.
std::uint64_t copyWord(char* out, const char* text, size_t offset) {
    const std::uint64_t word = loadWord(text + offset);
    storeWord(out + offset, word);
    return controlBits(word);
}

// Copies a text of kShortestWordText to kLongestWordText characters as four
// words that together cover all but its last character (the last two
// overlap the first two when it is shorter), looking for a control
// character among them: no loop, and no branch that depends on the length.
// False, with out left as scratch, when there is one, which may be a line
// feed before the last character.
bool storeShortLine(char* out, const char* text, size_t length, size_t& stored) {
    const size_t body = length - 1;  // the characters before the last
    const size_t lastWord = body - sizeof(std::uint64_t);
    const std::uint64_t controls = copyWord(out, text, 0) | copyWord(out, text, 8) |
                                   copyWord(out, text, lastWord - 8) | copyWord(out, text, lastWord);
    if (controls != 0) return false;
    const bool endsInLineFeed = text[body] == '\n';
    out[body] = endsInLineFeed ? '\r' : text[body];
    out[length] = '\n';  // past the text when it does not end in a line feed
    stored = length + (endsInLineFeed ? 1 : 0);
    return true;
}

bool putByte(TextOutput& output, char byte) {
    const bool ok = output.used < kTextOutputBufferSize || flushBuffer(output);
    output.buffer[output.used++] = byte;
    return ok;
}

// Stores text with every line feed as CR LF. The buffer is written out
// whenever it is full and another byte comes, exactly as a stdio stream with
// a buffer of this size would.
long storeConverted(TextOutput& output, const char* text, size_t length) {
    if (length <= (kTextOutputBufferSize - output.used) / 2) {
        // Room for the text even if it were all line feeds: no flush can come.
        output.used = static_cast<size_t>(storeWithCrLf(output.buffer + output.used, text, length) -
                                          output.buffer);
        return static_cast<long>(length);
    }
    bool ok = true;
    for (size_t i = 0; i < length; ++i) {
        if (text[i] == '\n') ok = putByte(output, '\r') && ok;
        ok = putByte(output, text[i]) && ok;
    }
    return ok ? static_cast<long>(length) : kWriteFailed;
}

// A statement goes the short way, as four words, when it fits the buffer
// (with a CR more); anything else the general way. Kept apart, the short
// way needs no registers saved.
long writeToTextOutput(void* context, const char* text, size_t length) {
    TextOutput& output = *static_cast<TextOutput*>(context);
    if (length - kShortestWordText > kLongestWordText - kShortestWordText ||
        length >= kTextOutputBufferSize - output.used)
        return storeConverted(output, text, length);
    size_t stored = 0;
    if (!storeShortLine(output.buffer + output.used, text, length, stored))
        return storeConverted(output, text, length);
    output.used += stored;
    return static_cast<long>(length);
}

}  // namespace

void initTextOutput(TextOutput& output, FILE* file) {
    output.file = file;
    output.used = 0;
}

OutputStream textOutputStream(TextOutput& output) {
    return OutputStream{&output, writeToTextOutput};
}

int closeTextOutput(TextOutput& output) {
    const bool flushed = flushBuffer(output);
    const bool closed = std::fclose(output.file) == 0;
    output.file = nullptr;
    return flushed && closed ? 0 : -1;
}
