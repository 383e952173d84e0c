#include "defines/identifier.h"

#include <array>

namespace {

// The bytes that stand for themselves in an identifier: the ASCII letters,
// digits, '_' and '$' (kAscii), and the bytes of UTF-8 characters (kUtf8).
enum : unsigned char { kAscii = 1, kUtf8 = 2 };

constexpr std::array<unsigned char, 256> makeIdentifierBytes() {
    std::array<unsigned char, 256> bytes{};
    for (int c = 0; c < 256; ++c) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
            c == '_' || c == '$')
            bytes[static_cast<std::size_t>(c)] = kAscii;
        if (c >= 0x80) bytes[static_cast<std::size_t>(c)] = kUtf8;
    }
    return bytes;
}

constexpr std::array<unsigned char, 256> kIdentifierBytes = makeIdentifierBytes();

bool isAsciiIdentifierCharacter(unsigned char c) { return kIdentifierBytes[c] == kAscii; }

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The number of characters of the universal character name at text
// (\u and 4 hex digits, \U and 8), and the code point it names; 0 when
// text begins with none.
std::size_t universalCharacterName(const char* text, std::size_t length, long& point) {
    if (length < 2 || text[0] != '\\') return 0;
    const std::size_t digits = text[1] == 'u' ? 4 : text[1] == 'U' ? 8 : 0;
    if (digits == 0 || length < 2 + digits) return 0;
    point = 0;
    for (std::size_t i = 2; i < 2 + digits; ++i) {
        const int value = hexValue(text[i]);
        if (value < 0) return 0;
        point = point << 4 | value;
    }
    return 2 + digits;
}

// The letters outside ASCII that GCC and Clang both take into identifiers
// alike, at the start and within, written in UTF-8 or as a universal
// character name: the accented Latin letters, Greek and Cyrillic.
bool isAgreedLetter(long point) {
    return (point >= 0xc0 && point <= 0xd6) || (point >= 0xd8 && point <= 0xf6) ||
           (point >= 0xf8 && point <= 0x24f) || (point >= 0x391 && point <= 0x3a1) ||
           (point >= 0x3a3 && point <= 0x3a9) || (point >= 0x3b1 && point <= 0x3c9) ||
           (point >= 0x410 && point <= 0x44f);
}

// Decodes the UTF-8 character at text: its length, or 0 when the bytes are
// no UTF-8 (a stray continuation byte, a sequence cut short, an overlong
// form, a surrogate, past U+10FFFF).
std::size_t utf8Character(const unsigned char* text, std::size_t length, long& point) {
    const unsigned char lead = text[0];
    const std::size_t size = lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc0 ? 2 : 0;
    if (size == 0 || size > length) return 0;
    point = lead & (0x7f >> size);
    for (std::size_t i = 1; i < size; ++i) {
        if ((text[i] & 0xc0) != 0x80) return 0;
        point = point << 6 | (text[i] & 0x3f);
    }
    const long smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (point < smallest[size] || point > 0x10ffff || (point >= 0xd800 && point <= 0xdfff))
        return 0;
    return size;
}

// Appends the UTF-8 of point (below 0x800, as every agreed letter is).
std::size_t encodeAgreedLetter(long point, char* out) {
    out[0] = static_cast<char>(0xc0 | point >> 6);
    out[1] = static_cast<char>(0x80 | (point & 0x3f));
    return 2;
}

}  // namespace

std::size_t identifierLength(const char* text, std::size_t length) {
    if (length == 0 || (text[0] >= '0' && text[0] <= '9')) return 0;
    std::size_t n = 0;
    for (;;) {
        while (n < length && kIdentifierBytes[static_cast<unsigned char>(text[n])] != 0) ++n;
        long point = 0;
        const std::size_t spelled = n < length ? universalCharacterName(text + n, length - n, point) : 0;
        if (spelled == 0) return n;
        n += spelled;
    }
}

NameSpelling spellIdentifier(const char* text, std::size_t length, char* out, std::size_t room,
                             const char*& spelled, std::size_t& spelledLength) {
    // Most names are plain ASCII, which is their one spelling.
    std::size_t plain = 0;
    while (plain < length && isAsciiIdentifierCharacter(static_cast<unsigned char>(text[plain])))
        ++plain;
    if (plain == length) {
        spelled = text;
        spelledLength = length;
        return length <= room ? NameSpelling::kept : NameSpelling::tooLong;
    }
    spelled = out;
    std::size_t& outLength = spelledLength;
    bool fits = true;
    outLength = 0;
    const auto put = [&](const char* bytes, std::size_t count) {
        if (outLength + count > room) fits = false;
        for (std::size_t i = 0; i < count && fits; ++i) out[outLength++] = bytes[i];
    };
    for (std::size_t n = 0; n < length;) {
        const unsigned char c = static_cast<unsigned char>(text[n]);
        if (isAsciiIdentifierCharacter(c)) {
            put(text + n++, 1);
            continue;
        }
        long point = 0;
        if (c == '\\') {
            const std::size_t spelled = universalCharacterName(text + n, length - n, point);
            if (spelled == 0 || !isAgreedLetter(point)) return NameSpelling::doubtful;
            char letter[2];
            put(letter, encodeAgreedLetter(point, letter));
            n += spelled;
            continue;
        }
        const std::size_t size =
            utf8Character(reinterpret_cast<const unsigned char*>(text + n), length - n, point);
        if (size == 0 || !isAgreedLetter(point)) return NameSpelling::doubtful;
        put(text + n, size);
        n += size;
    }
    return fits ? NameSpelling::kept : NameSpelling::tooLong;
}
