#include "defines/define_grammar.h"

#include "io/messages.h"
#include "io/text_input.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace {

// Character classes of the C locale, on bytes: 0x80 to 0xFF are none of
// them. A table makes each test one load, whatever the locale.
enum CharacterClass : unsigned char {
    kDigit = 1,
    kSpace = 2,
    kNameCharacter = 4,
    kContinuesNumber = 8,  // after digits, makes them no decimal number: a name character or '.'
};

constexpr std::array<unsigned char, 256> makeCharacterClasses() {
    std::array<unsigned char, 256> classes{};
    for (int c = '0'; c <= '9'; ++c) classes[c] = kDigit | kNameCharacter;
    for (int c = 'a'; c <= 'z'; ++c) classes[c] = kNameCharacter;
    for (int c = 'A'; c <= 'Z'; ++c) classes[c] = kNameCharacter;
    classes['_'] = kNameCharacter;
    for (int c : {' ', '\t', '\n', '\v', '\f', '\r'}) classes[c] = kSpace;
    for (unsigned char& characterClass : classes)
        if (characterClass & kNameCharacter) characterClass |= kContinuesNumber;
    classes['.'] = kContinuesNumber;
    return classes;
}

constexpr std::array<unsigned char, 256> kCharacterClasses = makeCharacterClasses();

bool hasClass(char c, CharacterClass characterClass) {
    return (kCharacterClasses[static_cast<unsigned char>(c)] & characterClass) != 0;
}
bool isDigit(char c) { return hasClass(c, kDigit); }
bool isSpace(char c) { return hasClass(c, kSpace); }
bool isNameCharacter(char c) { return hasClass(c, kNameCharacter); }
bool continuesNumber(char c) { return hasClass(c, kContinuesNumber); }

const char* skipSpaces(const char* p) {
    while (isSpace(*p)) ++p;
    return p;
}

// The malformations and the limit that go with the index of one kind of
// define.
struct IndexRules {
    Malformation missing;
    Malformation notDecimal;
    Malformation tooLarge;
    int largest;
};

const IndexRules kSignalGroupIndex = {
    Malformation::groupIndexMissing,
    Malformation::groupIndexNotDecimal,
    Malformation::groupIndexTooLarge,
    kLargestSignalGroupIndex,
};

const IndexRules kDetectorIndex = {
    Malformation::detectorIndexMissing,
    Malformation::detectorIndexNotDecimal,
    Malformation::detectorIndexTooLarge,
    kLargestDetectorIndex,
};

DefineKind malformed(Malformation why, Malformation& malformation) {
    malformation = why;
    return DefineKind::error;
}

// The name runs over letters, digits and underscores from "SG" on; only an
// underscore there makes a detector define (not one in a trailing comment).
bool nameHasUnderscore(const char* name) {
    for (const char* p = name; isNameCharacter(*p); ++p)
        if (*p == '_') return true;
    return false;
}

// Reads the signal group number that follows "SG" at name: two digits, or
// three when a third follows (a fourth digit is not part of it). Returns the
// position after it, or nullptr when the two digits are missing.
const char* readGroupNumber(const char* name, int& sgn) {
    const char* p = name + 2;
    if (!isDigit(p[0]) || !isDigit(p[1])) return nullptr;
    sgn = (p[0] - '0') * 10 + (p[1] - '0');
    p += 2;
    if (isDigit(*p)) sgn = sgn * 10 + (*p++ - '0');
    return p;
}

// Reads the detector number that starts with the digit at p: one digit, or
// two when a second follows. Returns the position after it.
const char* readDetectorNumber(const char* p, int& dtn) {
    dtn = *p++ - '0';
    if (isDigit(*p)) dtn = dtn * 10 + (*p++ - '0');
    return p;
}

// Reads the index after optional whitespace at p: the value of its whole run
// of digits, which must be followed by something that ends a number.
DefineKind readIndex(const char* p, const IndexRules& rules, DefineKind kind, int& index,
                     Malformation& malformation) {
    p = skipSpaces(p);
    if (!isDigit(*p)) return malformed(rules.missing, malformation);
    // Once past the limit the value stops growing, so no run of digits,
    // however long, can overflow it.
    int value = 0;
    for (; isDigit(*p); ++p)
        if (value <= rules.largest) value = value * 10 + (*p - '0');
    if (continuesNumber(*p)) return malformed(rules.notDecimal, malformation);
    if (value > rules.largest) return malformed(rules.tooLarge, malformation);
    index = value;
    return kind;
}

// SG, two or three digits, optional whitespace, the index.
DefineKind classifySignalGroup(const char* name, DefineEntry& entry, Malformation& malformation) {
    const char* p = readGroupNumber(name, entry.sgn);
    if (p == nullptr) return malformed(Malformation::groupDigits, malformation);
    return readIndex(p, kSignalGroupIndex, DefineKind::signalGroup, entry.index, malformation);
}

// SG, two or three digits, underscore, one or two digits, optional
// whitespace, the index. A name that breaks off after the signal group
// number is no detector of this tool's: ignored without a message.
DefineKind classifyDetector(const char* name, DefineEntry& entry, Malformation& malformation) {
    const char* p = readGroupNumber(name, entry.sgn);
    if (p == nullptr) return malformed(Malformation::detectorGroupDigits, malformation);
    if (p[0] != '_' || !isDigit(p[1])) return DefineKind::ignored;
    p = readDetectorNumber(p + 1, entry.dtn);
    if (isDigit(*p)) return malformed(Malformation::detectorNumberTooLong, malformation);
    return readIndex(p, kDetectorIndex, DefineKind::detector, entry.index, malformation);
}

const char* skipNameCharacters(const char* p) {
    while (isNameCharacter(*p)) ++p;
    return p;
}

const char* skipDigits(const char* p) {
    while (isDigit(*p)) ++p;
    return p;
}

// Whether text begins "define". Compared one character after the other, so
// the comparison stops at the first difference, a NUL at the latest, and
// never reads past the line; no library call for six characters.
bool startsWithDefineWord(const char* text) {
    return text[0] == 'd' && text[1] == 'e' && text[2] == 'f' && text[3] == 'i' && text[4] == 'n' &&
           text[5] == 'e';
}

bool startsWithDefine(const char* text) { return text[0] == '#' && startsWithDefineWord(text + 1); }

// The name of a signal-group or detector define in line ("SG..." after the
// first '#' and "#define"), or nullptr when the line holds none.
const char* findDefineName(const char* line) {
    // In a header the '#' mostly stands first on its line; strchr stops at
    // the NUL, as the grammar does.
    const char* hash = line[0] == '#' ? line : std::strchr(line, '#');
    if (hash == nullptr || !startsWithDefine(hash)) return nullptr;
    const char* name = skipSpaces(hash + 7);
    return name[0] == 'S' && name[1] == 'G' ? name : nullptr;
}

// The common shape, "#define SGnn[n][_d[d]] <spaces> <digits>", eight
// characters at a time. The byte tests are exact for each byte up to the
// first that fails them, which is all that is used.

constexpr std::uint64_t kEachByte = 0x0101010101010101u;
constexpr std::uint64_t kHighBits = kEachByte * 0x80;

// Whether the processor stores the lowest byte of a number first; the
// compiler knows the answer and keeps only the code that it needs.
bool storesLowestByteFirst() {
    const std::uint16_t one = 1;
    unsigned char first = 0;
    std::memcpy(&first, &one, 1);
    return first == 1;
}

std::uint64_t reverseBytes(std::uint64_t word) {
    std::uint64_t reversed = 0;
    for (int i = 0; i < 8; ++i, word >>= 8) reversed = reversed << 8 | (word & 0xFF);
    return reversed;
}

// The eight characters at p as a number, the first in the lowest byte.
std::uint64_t loadEight(const char* p) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return storesLowestByteFirst() ? word : reverseBytes(word);
}

// The high bit of every byte of word that is not a space.
std::uint64_t nonSpaceBytes(std::uint64_t word) {
    const std::uint64_t x = word ^ (kEachByte * ' ');
    return (((x & ~kHighBits) + ~kHighBits) | x) & kHighBits;
}

// The high bit of every byte of word that is not a decimal digit: a digit
// is the one byte that, with '0' taken off bitwise, is below 10.
std::uint64_t nonDigitBytes(std::uint64_t word) {
    const std::uint64_t x = word ^ (kEachByte * '0');
    return (((x & ~kHighBits) + kEachByte * (0x80 - 10)) | x) & kHighBits;
}

// How many bytes stand before the first one marked in marks: the bytes
// below the lowest mark, counted by one multiplication; 7 when none is.
int bytesBeforeFirstMark(std::uint64_t marks) {
    const std::uint64_t lowest = marks & (~marks + 1);
    return static_cast<int>(((lowest - 1) & kEachByte) * kEachByte >> 56) - 1;
}

// The weights of the digits of a number of one to three digits, by count.
const int kDigitWeights[4][3] = {{0, 0, 0}, {1, 0, 0}, {10, 1, 0}, {100, 10, 1}};

// The value of the count (1 to 3) digits at p, without a branch on count:
// the characters after them weigh nothing.
int valueOfDigits(const char* p, int count) {
    const int* const weights = kDigitWeights[count];
    return (p[0] - '0') * weights[0] + (p[1] - '0') * weights[1] + (p[2] - '0') * weights[2];
}

// Reads the spaces and the index of one to three digits at p, and checks
// what follows them, as readIndex does for a well-formed index: false when
// readIndex would see anything else. Eight spaces or more count as seven,
// and eight digits or more as seven: both are left to readIndex.
bool readCommonIndex(const char* p, int largest, int& index) {
    p += bytesBeforeFirstMark(nonSpaceBytes(loadEight(p)));
    const int digits = bytesBeforeFirstMark(nonDigitBytes(loadEight(p)));
    if (digits < 1 || digits > 3 || continuesNumber(p[digits])) return false;
    const int value = valueOfDigits(p, digits);
    if (value > largest) return false;
    index = value;
    return true;
}

}  // namespace

bool classifyCommonDefine(const char* line, DefineKind& kind, DefineEntry& entry) {
    if (std::memcmp(line, "#define ", 8) != 0) return false;
    const char* const name = line + 8;
    if (name[0] != 'S' || name[1] != 'G') {
        if (isSpace(name[0])) return false;  // more whitespace before the name
        kind = DefineKind::ignored;
        return true;
    }
    int sgn = 0;
    const char* p = readGroupNumber(name, sgn);
    if (p == nullptr) return false;
    if (*p == ' ') {  // the name ends without an underscore
        if (!readCommonIndex(p, kLargestSignalGroupIndex, entry.index)) return false;
        entry.sgn = sgn;
        kind = DefineKind::signalGroup;
        return true;
    }
    if (p[0] != '_' || !isDigit(p[1])) return false;
    int dtn = 0;
    p = readDetectorNumber(p + 1, dtn);
    if (*p != ' ' || !readCommonIndex(p, kLargestDetectorIndex, entry.index)) return false;
    entry.sgn = sgn;
    entry.dtn = dtn;
    kind = DefineKind::detector;
    return true;
}

DefineKind classifyDefine(const char* line, DefineEntry& entry, Malformation& malformation) {
    malformation = Malformation::none;
    const char* name = findDefineName(line);
    if (name == nullptr) return DefineKind::ignored;
    return nameHasUnderscore(name) ? classifyDetector(name, entry, malformation)
                                   : classifySignalGroup(name, entry, malformation);
}

Diagnostic malformationDiagnostic(const char* inputName, long long lineNumber,
                                  Malformation malformation) {
    const auto diagnostic = [&](int code, std::string text) {
        return lineDiagnostic(inputName, lineNumber, code, std::move(text));
    };
    switch (malformation) {
    case Malformation::groupDigits:
        return diagnostic(101, "Signaalgroep bestaande uit twee digits verwacht (vb. SG03)");
    case Malformation::groupIndexMissing:
        return diagnostic(102, "Signaalgroepnr index minimaal een digit (vb. SG03   7)");
    case Malformation::groupIndexNotDecimal:
        return diagnostic(103, "Signaalgroep index moet een decimaal getal zijn (vb. SG03   7)");
    case Malformation::groupIndexTooLarge:
        return diagnostic(104,
                          formatMessage("signaal index is maximaal %d", kLargestSignalGroupIndex));
    case Malformation::detectorGroupDigits:
        return diagnostic(105,
                          "Signaalnr van detector moet minimaal twee digits bevatten (vb. SG03_3)");
    case Malformation::detectorNumberTooLong:
        return diagnostic(106, "Detector volgnummer maximaal twee digits (vb. SG03_12)");
    case Malformation::detectorIndexMissing:
        return diagnostic(107, "Detector index minimaal een digit (vb. SG03_34   7)");
    case Malformation::detectorIndexNotDecimal:
        return diagnostic(108, "Detector index moet een decimaal getal zijn (vb. SG03_34   7)");
    case Malformation::detectorIndexTooLarge:
        return diagnostic(109,
                          formatMessage("Detector index is maximaal %d", kLargestDetectorIndex));
    case Malformation::cutByLineLimit:
        return diagnostic(110, formatMessage("Define afgebroken: regel langer dan %lld tekens",
                                             static_cast<long long>(kKeptLineLength)));
    case Malformation::none: break;
    }
    return diagnostic(0, "");  // never asked for
}

DefineKind parseDefineLine(const char* inputName, long long lineNumber, const char* line,
                           DefineEntry& entry) {
    Malformation malformation = Malformation::none;
    const DefineKind kind = classifyDefine(line, entry, malformation);
    if (kind == DefineKind::error)
        reportDiagnostic(malformationDiagnostic(inputName, lineNumber, malformation));
    return kind;
}

UnreadDefine findUnreadDefine(const char* line) {
    const char* const hash = line[0] == '#' ? line : std::strchr(line, '#');
    if (hash == nullptr) return UnreadDefine::none;
    if (startsWithDefine(hash)) {
        const char* const name = skipSpaces(hash + 7);
        return name[0] == 'S' && name[1] == 'G' ? UnreadDefine::unreadName : UnreadDefine::none;
    }
    // As the grammar reads "#define SG": but with blanks after the '#'.
    const char* const word = skipSpaces(hash + 1);
    if (word == hash + 1 || !startsWithDefineWord(word)) return UnreadDefine::none;
    const char* const name = skipSpaces(word + 6);
    return name[0] == 'S' && name[1] == 'G' ? UnreadDefine::separatedHash : UnreadDefine::none;
}

bool spellDefine(const char* line, DefineSpelling& spelling) {
    const char* const name = findDefineName(line);
    if (name == nullptr) return false;
    int number = 0;
    const char* p = readGroupNumber(name, number);
    if (p == nullptr) return false;
    if (p[0] == '_' && isDigit(p[1])) p = readDetectorNumber(p + 1, number);
    const char* const index = skipSpaces(p);
    spelling = DefineSpelling{name, static_cast<size_t>(p - name), index,
                              static_cast<size_t>(skipDigits(index) - index)};
    return true;
}

namespace {

// Whether the text from the first '#' to end is "#define", whitespace and
// "SG" broken off before its end: the define itself may begin past the cut.
bool endsInsideDefineStart(const char* line, const char* end) {
    const char* p = line;
    while (p < end && *p != '#' && *p != '\0') ++p;
    if (p == end || *p == '\0') return false;
    const char* const hash = p;
    const char* const word = "#define";
    for (; p < end && p - hash < 7; ++p)
        if (*p != word[p - hash]) return false;
    p = skipSpaces(p);
    if (p == end) return true;
    return p[0] == 'S' && p + 1 == end;
}

}  // namespace

bool defineRunsIntoCut(const char* line, size_t length) {
    const char* const end = line + length;
    if (endsInsideDefineStart(line, end)) return true;
    const char* p = findDefineName(line);
    if (p == nullptr) return false;
    // A NUL before the end stops each run, as it stops the grammar.
    p = skipNameCharacters(p);
    if (p == end) return true;
    p = skipSpaces(p);
    if (p == end) return true;
    return skipDigits(p) == end;
}
