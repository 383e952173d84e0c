#include "defines/identifier.h"

#include <array>
#include <iterator>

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

struct Range {
    long first;
    long last;
};

bool inRanges(long point, const Range* ranges, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
        if (point >= ranges[i].first && point <= ranges[i].last) return true;
    return false;
}

// The characters outside ASCII that C11 lets stand in identifiers (its
// Annex D.1), which GCC and Clang both take alike, written in UTF-8 or as a
// universal character name; and those of them that may not begin one (D.2,
// combining marks), where the two compilers differ.
const Range kIdentifierCharacters[] = {
    {0xa8, 0xa8},       {0xaa, 0xaa},       {0xad, 0xad},       {0xaf, 0xaf},
    {0xb2, 0xb5},       {0xb7, 0xba},       {0xbc, 0xbe},       {0xc0, 0xd6},
    {0xd8, 0xf6},       {0xf8, 0xff},       {0x100, 0x167f},    {0x1681, 0x180d},
    {0x180f, 0x1fff},   {0x200b, 0x200d},   {0x202a, 0x202e},   {0x203f, 0x2040},
    {0x2054, 0x2054},   {0x2060, 0x206f},   {0x2070, 0x218f},   {0x2460, 0x24ff},
    {0x2776, 0x2793},   {0x2c00, 0x2dff},   {0x2e80, 0x2fff},   {0x3004, 0x3007},
    {0x3021, 0x302f},   {0x3031, 0x303f},   {0x3040, 0xd7ff},   {0xf900, 0xfd3d},
    {0xfd40, 0xfdcf},   {0xfdf0, 0xfe44},   {0xfe47, 0xfffd},   {0x10000, 0x1fffd},
    {0x20000, 0x2fffd}, {0x30000, 0x3fffd}, {0x40000, 0x4fffd}, {0x50000, 0x5fffd},
    {0x60000, 0x6fffd}, {0x70000, 0x7fffd}, {0x80000, 0x8fffd}, {0x90000, 0x9fffd},
    {0xa0000, 0xafffd}, {0xb0000, 0xbfffd}, {0xc0000, 0xcfffd}, {0xd0000, 0xdfffd},
    {0xe0000, 0xefffd},
};
const Range kNotFirst[] = {{0x300, 0x36f}, {0x1dc0, 0x1dff}, {0x20d0, 0x20ff}, {0xfe20, 0xfe2f}};

bool isAgreedCharacter(long point, bool first) {
    return inRanges(point, kIdentifierCharacters, std::size(kIdentifierCharacters)) &&
           !(first && inRanges(point, kNotFirst, std::size(kNotFirst)));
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

// Writes the UTF-8 of point to out: returns its length.
std::size_t encodeUtf8(long point, char* out) {
    if (point < 0x80) {
        out[0] = static_cast<char>(point);
        return 1;
    }
    std::size_t size = point < 0x800 ? 2 : point < 0x10000 ? 3 : 4;
    const unsigned char lead[] = {0, 0, 0xc0, 0xe0, 0xf0};
    for (std::size_t i = size - 1; i > 0; --i) {
        out[i] = static_cast<char>(0x80 | (point & 0x3f));
        point >>= 6;
    }
    out[0] = static_cast<char>(lead[size] | point);
    return size;
}

}  // namespace

std::size_t identifierLength(const char* text, std::size_t length) {
    if (length == 0 || (text[0] >= '0' && text[0] <= '9')) return 0;
    std::size_t n = 0;
    for (;;) {
        while (n < length && kIdentifierBytes[static_cast<unsigned char>(text[n])] != 0) ++n;
        // Most names end at a blank or a sign; only a backslash may go on.
        if (n == length || text[n] != '\\') return n;
        long point = 0;
        const std::size_t spelled = universalCharacterName(text + n, length - n, point);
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
            if (spelled == 0 || !isAgreedCharacter(point, n == 0)) return NameSpelling::doubtful;
            char character[4];
            put(character, encodeUtf8(point, character));
            n += spelled;
            continue;
        }
        const std::size_t size =
            utf8Character(reinterpret_cast<const unsigned char*>(text + n), length - n, point);
        if (size == 0 || !isAgreedCharacter(point, n == 0)) return NameSpelling::doubtful;
        put(text + n, size);
        n += size;
    }
    return fits ? NameSpelling::kept : NameSpelling::tooLong;
}
