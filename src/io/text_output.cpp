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

// Nonzero when one of the eight bytes of word is a line feed: the usual test
// for a zero byte, on word with every line feed turned into zero.
std::uint64_t lineFeedBits(std::uint64_t word) {
    const std::uint64_t ones = 0x0101010101010101u;
    const std::uint64_t x = word ^ (ones * '\n');
    return (x - ones) & ~x & (ones * 0x80);
}

// The shape of almost every write: at least eight characters, of which at
// most the last is a line feed. Copies them eight at a time while looking
// for a line feed among all but the last; false, with out left as scratch,
// when there is one.
bool storeLineEndingAtMostInLineFeed(char* out, const char* text, size_t length, size_t& stored) {
    const size_t body = length - 1;  // the characters before the last
    for (size_t i = 0; i + sizeof(std::uint64_t) <= body; i += sizeof(std::uint64_t)) {
        const std::uint64_t word = loadWord(text + i);
        if (lineFeedBits(word) != 0) return false;
        storeWord(out + i, word);
    }
    // The last eight of the body, overlapping what the loop copied.
    const std::uint64_t tail = loadWord(text + body - sizeof(std::uint64_t));
    if (lineFeedBits(tail) != 0) return false;
    storeWord(out + body - sizeof(std::uint64_t), tail);
    if (text[body] == '\n') {
        out[body] = '\r';
        out[length] = '\n';
        stored = length + 1;
    } else {
        out[body] = text[body];
        stored = length;
    }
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
long writeToTextOutput(void* context, const char* text, size_t length) {
    TextOutput& output = *static_cast<TextOutput*>(context);
    if (length <= (kTextOutputBufferSize - output.used) / 2) {
        // Room for the text even if it were all line feeds: no flush can come.
        char* const out = output.buffer + output.used;
        size_t stored = 0;
        if (length > sizeof(std::uint64_t) && storeLineEndingAtMostInLineFeed(out, text, length, stored)) {
            output.used += stored;
        } else {
            output.used = static_cast<size_t>(storeWithCrLf(out, text, length) - output.buffer);
        }
        return static_cast<long>(length);
    }
    bool ok = true;
    for (size_t i = 0; i < length; ++i) {
        if (text[i] == '\n') ok = putByte(output, '\r') && ok;
        ok = putByte(output, text[i]) && ok;
    }
    return ok ? static_cast<long>(length) : kWriteFailed;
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
