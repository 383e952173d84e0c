#include "defines/compiler_reading.h"

#include "defines/compiler_directives.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string_view>

namespace {

// Where the compiler stands on its (logical) line.
enum LexState : std::uint8_t {
    kLineStart,      // nothing but blanks and comments so far: a '#' begins a directive
    kText,           // a line of C text, after its first token
    kDirectiveName,  // after the '#' of a directive, up to the end of its name
    kDirectiveBody,  // the rest of a directive
};

// What the character being read stands in.
enum Within : std::uint8_t { kCode, kBlockComment, kLineComment, kLiteral };

using Reading = CompilerReading;

const unsigned char kCtrlZ = 0x1a;
const unsigned char kByteOrderMark[3] = {0xef, 0xbb, 0xbf};

// Bytes that change nothing where the reading stands, so that it can pass
// over them without a step each: one table for each place.
struct QuietBytes {
    bool text[256];
    bool lineStart[256];
    bool blockComment[256];
    bool lineComment[256];
    bool literal[256];
};

constexpr QuietBytes makeQuietBytes() {
    QuietBytes quiet{};
    for (int c = 0; c < 256; ++c) {
        // Every place must see line ends, a '#' the conversion may take,
        // what ends the conversion's view and a backslash that may splice.
        const bool seen = c == '\n' || c == '\r' || c == '#' || c == 0 || c == kCtrlZ || c == '\\';
        // The first bytes of the Unicode blanks, which matter in code.
        const bool unicodeBlankLead = c == 0xc2 || c == 0xe1 || c == 0xe2 || c == 0xe3;
        quiet.text[c] = !seen && c != '/' && c != '"' && c != '\'' && !unicodeBlankLead;
        quiet.lineStart[c] = c == ' ' || c == '\t' || c == '\f' || c == '\v';
        quiet.blockComment[c] = !seen && c != '*';
        quiet.lineComment[c] = !seen;
        quiet.literal[c] = !seen && c != '"' && c != '\'';
    }
    return quiet;
}

constexpr QuietBytes kQuietBytes = makeQuietBytes();

// ---- The compiler's tokens ----

void appendToBody(Reading& r, unsigned char c) {
    if (r.bodyLength == kBodyKept) {
        r.bodyLong = true;
        return;
    }
    r.body[r.bodyLength++] = static_cast<char>(c == 0 ? ' ' : c);
}

void bodyCharacter(Reading& r, unsigned char c) {
    if (r.spacePending && r.bodyLength > 0) appendToBody(r, ' ');
    r.spacePending = false;
    appendToBody(r, c);
}

void endDirectiveName(Reading& r) {
    if (r.lexState == kDirectiveName && r.directiveNameLength > 0) r.lexState = kDirectiveBody;
}

void endIdentifier(Reading& r);
void takeIdentifierCharacter(Reading& r, unsigned char c);

// A blank, or a comment, which the compiler reads as a blank.
void codeBlank(Reading& r) {
    endIdentifier(r);
    endDirectiveName(r);
    r.lastBodyHash = false;
    if (r.lexState == kDirectiveBody) r.spacePending = true;
}

// A character of a token.
void codeToken(Reading& r, unsigned char c) {
    if (r.lexState != kDirectiveName) takeIdentifierCharacter(r, c);
    switch (r.lexState) {
    case kLineStart: r.lexState = kText; return;
    case kText: return;
    case kDirectiveName:
        if (isIdentifierCharacter(c)) {
            if (r.directiveNameLength < sizeof r.directiveName)
                r.directiveName[r.directiveNameLength++] = static_cast<char>(c);
            else
                r.directiveNameLong = true;
            return;
        }
        r.lexState = kDirectiveBody;
        bodyCharacter(r, c);
        return;
    case kDirectiveBody:
        // Two '#' together paste tokens, which can make any name.
        if (c == '#' && r.lastBodyHash) r.directivePastes = true;
        r.lastBodyHash = c == '#';
        bodyCharacter(r, c);
        return;
    }
}

void startDirective(Reading& r, bool digraph, bool atHash) {
    const RegionAt region = currentRegion(r);
    r.lexState = kDirectiveName;
    r.directiveLine = r.line;
    r.directiveAtHash = atHash;
    r.directiveDigraph = digraph;
    r.directiveRegion = region.region;
    r.directiveNameLength = 0;
    r.directiveNameLong = false;
    r.bodyLength = 0;
    r.bodyLong = false;
    r.spacePending = false;
    r.directivePastes = r.lastBodyHash = false;
    r.directiveMissed = MissedBecause::nothing;
    if (atHash || digraph || r.afterCtrlZ) return;
    if (r.conversionHashSeen)
        r.directiveMissed =
            r.loneCrAfterHash ? MissedBecause::loneCarriageReturn : MissedBecause::earlierHash;
    else if (r.position - r.lineStart >= static_cast<long long>(kKeptLineLength))
        r.directiveMissed = MissedBecause::pastKeptCharacters;
}

// What the compiler makes of the '#' that the conversion takes, before the
// '#' itself is read.
void recordHash(Reading& r) {
    HashFacts facts{r.line, HashContext::notFirst, 0, HashDirective::unknown};
    const RegionAt region = currentRegion(r);
    if (r.within == kBlockComment || r.within == kLineComment) {
        facts.context = HashContext::comment;
        facts.contextLine = r.commentLine;
    } else if (region.region == Region::skipped) {
        facts.context = HashContext::skipped;
        facts.contextLine = region.line;
    } else if (region.region == Region::undecided) {
        facts.context = HashContext::undecided;
        facts.contextLine = region.line;
    } else if (r.within == kCode && r.lexState == kLineStart) {
        facts.context = HashContext::directive;
    }
    r.hashFacts[static_cast<std::size_t>(r.line) % kHashFactsKept] = facts;
}

// ---- Identifiers, for what a few of them mean to the compiler ----

// Whether the identifier just read is one of those of a raw string
// literal's prefix (R"...", u8R, uR, UR, LR), which GCC reads and Clang does
// not.
bool isRawStringPrefix(const Reading& r) {
    const std::string_view identifier(r.identifier, r.identifierLength);
    return identifier == "R" || identifier == "u8R" || identifier == "uR" || identifier == "UR" ||
           identifier == "LR";
}

// The identifier being read ends. _Pragma(...) can push and pop macros in
// ways that no directive shows (spelled with comments or splices, or from a
// macro's expansion), so where it may count it is a finding.
void endIdentifier(Reading& r) {
    if (r.identifierLength == 0) return;
    const bool pragma = std::string_view(r.identifier, r.identifierLength) == "_Pragma";
    r.identifierLength = 0;
    if (pragma && currentRegion(r).region != Region::skipped)
        addEvent(r, ReadingEventKind::readOtherwise, r.identifierLine, "_Pragma", 7);
}

// A character of a token that may be part of an identifier. Only the first
// eight characters are kept: no identifier of interest is longer.
void takeIdentifierCharacter(Reading& r, unsigned char c) {
    if (!isIdentifierCharacter(c)) return endIdentifier(r);
    if (r.identifierLength == 0) r.identifierLine = r.line;
    if (r.identifierLength < sizeof r.identifier)
        r.identifier[r.identifierLength] = static_cast<char>(c);
    ++r.identifierLength;
}

void openLiteral(Reading& r, unsigned char quote) {
    const bool raw = quote == '"' && isRawStringPrefix(r);
    codeToken(r, quote);
    r.within = kLiteral;
    r.quote = static_cast<char>(quote);
    r.escapePending = false;
    if (!raw) return;
    addEvent(r, ReadingEventKind::readOtherwise, r.line, "R\"", 2);
    r.rawString = true;
    r.rawReadingDelimiter = true;
    r.rawDelimiterLength = 0;
    r.rawMatched = 0;
}

void closeLiteral(Reading& r) { r.within = kCode; }

// A raw string ends at )delimiter" and nowhere else: no escape, no line end.
void lexInRawString(Reading& r, unsigned char c) {
    if (r.rawReadingDelimiter) {
        if (c == '(')
            r.rawReadingDelimiter = false;
        else if (r.rawDelimiterLength < sizeof r.rawDelimiter)
            r.rawDelimiter[r.rawDelimiterLength++] = static_cast<char>(c);
        return;
    }
    // The terminator: ')', the delimiter, '"'.
    const std::size_t length = r.rawDelimiterLength;
    const char expected = r.rawMatched == 0        ? ')'
                          : r.rawMatched <= length ? r.rawDelimiter[r.rawMatched - 1]
                                                   : '"';
    if (c == static_cast<unsigned char>(expected)) {
        if (++r.rawMatched == length + 2) {
            r.rawString = false;
            closeLiteral(r);
        }
        return;
    }
    r.rawMatched = c == ')' ? 1 : 0;
}

void lexInLiteral(Reading& r, unsigned char c) {
    if (r.rawString) return lexInRawString(r, c);
    if (r.lexState == kDirectiveName || r.lexState == kDirectiveBody) appendToBody(r, c);
    if (r.escapePending) {
        r.escapePending = false;
        return;
    }
    if (c == '\\')
        r.escapePending = true;
    else if (c == static_cast<unsigned char>(r.quote))
        closeLiteral(r);
}

void lexInBlockComment(Reading& r, unsigned char c) {
    if (r.starPending && c == '/') {
        r.within = kCode;
        r.starPending = false;
        return;
    }
    r.starPending = c == '*';
}

// Clang reads the Unicode blanks (no-break space, en space, ...) as blanks,
// GCC as characters it refuses: where they stand in code, what the compiler
// reads depends on which one it is.
bool isUnicodeBlank(long point) {
    return point == 0x85 || point == 0xa0 || point == 0x1680 || point == 0x180e ||
           (point >= 0x2000 && point <= 0x200a) || point == 0x2028 || point == 0x2029 ||
           point == 0x202f || point == 0x205f || point == 0x3000;
}

// Follows the UTF-8 characters of code, byte by byte.
void takeUnicodeByte(Reading& r, unsigned char c) {
    if (r.unicodeBytesToCome > 0 && (c & 0xc0) == 0x80) {
        r.unicodePoint = r.unicodePoint << 6 | (c & 0x3f);
        if (--r.unicodeBytesToCome > 0 || !isUnicodeBlank(r.unicodePoint) ||
            currentRegion(r).region == Region::skipped)
            return;
        char name[12];
        std::snprintf(name, sizeof name, "U+%04lX", r.unicodePoint);
        addEvent(r, ReadingEventKind::readOtherwise, r.line, name, std::strlen(name));
        return;
    }
    r.unicodeBytesToCome = c >= 0xf0 ? 3 : c >= 0xe0 ? 2 : c >= 0xc0 ? 1 : 0;
    r.unicodePoint = c & (c >= 0xf0 ? 0x07 : c >= 0xe0 ? 0x0f : 0x1f);
}

void lexCode(Reading& r, unsigned char c, bool atHash) {
    if (r.slashPending) {
        r.slashPending = false;
        if (c == '*' || c == '/') {
            r.within = c == '*' ? kBlockComment : kLineComment;
            r.starPending = false;
            codeBlank(r);
            return;
        }
        codeToken(r, '/');
    }
    if (r.percentPending) {
        r.percentPending = false;
        if (c == ':') return startDirective(r, true, false);
        codeToken(r, '%');
    }
    if (atHash) recordHash(r);
    if (c == '/') {
        r.slashPending = true;
        r.commentLine = r.line;
        return;
    }
    if (isBlank(c)) return codeBlank(r);
    if (r.lexState == kLineStart) {
        if (c == '#') return startDirective(r, false, atHash);
        if (c == '%') {
            r.percentPending = true;
            return;
        }
    }
    if (c == '"' || c == '\'') return openLiteral(r, c);
    if (c >= 0x80 || r.unicodeBytesToCome > 0) takeUnicodeByte(r, c);
    codeToken(r, c);
}

void lex(Reading& r, unsigned char c, bool atHash) {
    switch (r.within) {
    case kCode: return lexCode(r, c, atHash);
    case kBlockComment:
    case kLineComment:
    case kLiteral: break;
    }
    if (atHash) recordHash(r);
    if (r.within == kBlockComment) return lexInBlockComment(r, c);
    if (r.within == kLiteral) return lexInLiteral(r, c);
}

// The end of a line for the compiler, unless a block comment (or a raw
// string) goes on over it.
void endLogicalLine(Reading& r) {
    if (r.within == kBlockComment) {
        r.starPending = false;  // a '*' at a line's end and a '/' after it end nothing
        return;
    }
    if (r.within == kLiteral && r.rawString) return;
    if (r.within == kLiteral) closeLiteral(r);  // an unterminated literal ends here
    r.within = kCode;
    if (r.slashPending) {
        r.slashPending = false;
        codeToken(r, '/');
    }
    if (r.percentPending) {
        r.percentPending = false;
        codeToken(r, '%');
    }
    endIdentifier(r);
    r.unicodeBytesToCome = 0;
    if (r.lexState == kDirectiveName || r.lexState == kDirectiveBody) finishDirective(r);
    r.lexState = kLineStart;
}

// A backslash and the blanks after it turned out not to end the line.
void releaseBackslash(Reading& r) {
    r.backslashPending = false;
    lex(r, '\\', false);
    for (long long i = 0; i < r.backslashBlanks; ++i) lex(r, ' ', false);
}

// A line end for the compiler (LF, CR or CR LF): a line splice when a
// backslash stands before it.
void compilerLineEnd(Reading& r) {
    if (r.backslashPending) {
        r.backslashPending = false;
        // GCC takes a NUL among the blanks for a blank, Clang does not.
        if (r.nulInBlanks) addEvent(r, ReadingEventKind::readOtherwise, r.line, "\\", 1);
        return;
    }
    endLogicalLine(r);
}

void endConversionLine(Reading& r) {
    ++r.line;
    r.lineStart = r.position + 1;
    r.conversionHashTaken = r.afterCtrlZ;
    r.conversionHashSeen = false;
    r.loneCrAfterHash = false;
}

// Whether c, which is no line end, is the '#' that the conversion takes on
// its line: the first, within the characters kept, before any NUL.
bool takeConversionByte(Reading& r, unsigned char c) {
    if (r.afterCtrlZ) return false;
    if (c == kCtrlZ) {
        r.afterCtrlZ = true;
        r.conversionHashTaken = true;
        return false;
    }
    if (c == 0) {
        r.conversionHashTaken = true;  // the grammar stops at a NUL
        return false;
    }
    if (c != '#' || r.conversionHashTaken) return false;
    r.conversionHashTaken = true;
    if (r.position - r.lineStart >= static_cast<long long>(kKeptLineLength)) return false;
    r.conversionHashSeen = true;
    return true;
}

// A byte order mark at the very start is nothing to the compiler: returns
// true when c is part of it.
bool takeByteOrderMark(Reading& r, unsigned char c) {
    if (r.position < 3 && r.byteOrderMarkMatched == r.position && c == kByteOrderMark[r.position]) {
        r.byteOrderMarkMatched = r.position == 2 ? 4 : r.byteOrderMarkMatched + 1;
        return true;
    }
    // Not a mark after all: what looked like its beginning is text.
    const int matched = r.byteOrderMarkMatched;
    r.byteOrderMarkMatched = 4;
    for (int i = 0; i < matched; ++i) lex(r, kByteOrderMark[i], false);
    return false;
}

void step(Reading& r, unsigned char c) {
    if (r.byteOrderMarkMatched < 4 && takeByteOrderMark(r, c)) return;
    if (c == '\n') {
        // A CR right before ended the compiler's line already.
        if (!r.carriageReturnPending) compilerLineEnd(r);
        r.carriageReturnPending = false;
        endConversionLine(r);
        return;
    }
    if (r.carriageReturnPending) {
        r.carriageReturnPending = false;
        if (r.conversionHashSeen) r.loneCrAfterHash = true;
    }
    if (c == '\r') {
        r.carriageReturnPending = true;
        compilerLineEnd(r);
        return;
    }
    const bool atHash = takeConversionByte(r, c);
    if (r.backslashPending) {
        if (isBlank(c)) {
            ++r.backslashBlanks;
            if (c == 0) r.nulInBlanks = true;
            return;
        }
        releaseBackslash(r);
    }
    if (c == '\\') {
        r.backslashPending = true;
        r.backslashBlanks = 0;
        r.nulInBlanks = false;
        return;
    }
    lex(r, c, atHash);
}

// The table of bytes that the reading may pass over where it stands, or
// nullptr when the next byte must be stepped.
const bool* quietTable(const Reading& r) {
    if (r.backslashPending || r.carriageReturnPending || r.slashPending || r.percentPending ||
        r.byteOrderMarkMatched < 4 || r.unicodeBytesToCome > 0)
        return nullptr;
    switch (r.within) {
    case kBlockComment: return r.starPending ? nullptr : kQuietBytes.blockComment;
    case kLineComment: return kQuietBytes.lineComment;
    case kLiteral:
        if (r.rawString || r.escapePending || r.lexState >= kDirectiveName) return nullptr;
        return kQuietBytes.literal;
    case kCode: break;
    }
    if (r.lexState == kText) return kQuietBytes.text;
    if (r.lexState == kLineStart) return kQuietBytes.lineStart;
    return nullptr;
}

// ---- Plain lines, whole ----
//
// Nearly every line of a header is a comment, a directive or a blank line
// without quotes, backslashes or control bytes. Such a line, standing whole
// in the buffer, is read here in one go, with the same results as stepping
// through its bytes; any other line is stepped.

// The bytes that make a line more than plain (a NUL ends the search too).
// Also the first bytes of the Unicode blanks (see isUnicodeBlank).
const char kNotPlain[] = "\\\"'\r\n\x1a\xc2\xe1\xe2\xe3";

// Blanks of a plain line, which holds no NUL.
const char* skipBlanks(const char* p, const char* end) {
    while (p < end && isBlank(static_cast<unsigned char>(*p))) ++p;
    return p;
}

bool onlyBlanks(const char* p, const char* end) { return skipBlanks(p, end) == end; }

// Whether "_Pragma" stands in [p, end).
bool mentionsPragma(const char* p, const char* end) {
    const std::string_view text(p, static_cast<std::size_t>(end - p));
    return text.find("_Pragma") != std::string_view::npos;  // to be looked at closely
}

// Where "*/" begins in [p, end), or nullptr.
const char* findCommentEnd(const char* p, const char* end) {
    while (p + 1 < end) {
        const void* star = std::memchr(p, '*', static_cast<std::size_t>(end - 1 - p));
        if (star == nullptr) return nullptr;
        p = static_cast<const char*>(star);
        if (p[1] == '/') return p;
        ++p;
    }
    return nullptr;
}

// A #define of a name other than SG.. on a plain line, from after the word
// define to the line's end (or its comment), which only conditions may use:
// read without a copy of its body. False, with nothing done, for any other
// directive, and for the first two of a header, which may be an include
// guard (that needs the body).
bool followOtherDefine(Reading& r, const char* p, const char* end) {
    if (r.directiveCount < 2 || r.directiveNameLength != 6 ||
        std::memcmp(r.directiveName, "define", 6) != 0)
        return false;
    const char* const name = skipBlanks(p, end);
    const std::size_t length = nameLength(name, static_cast<std::size_t>(end - name));
    if (length == 0 || startsWithSg(name, length)) return false;
    const char* value = name + length;
    const bool functionLike = value < end && *value == '(';
    value = skipBlanks(value, end);
    const char* valueEnd = end;
    while (valueEnd > value && isBlank(static_cast<unsigned char>(valueEnd[-1]))) --valueEnd;
    // One integer constant is one token: no blank within.
    bool plainInteger = false;
    long long number = 0;
    if (!functionLike && valueEnd > value && std::find_if(value, valueEnd, [](char c) {
                                                 return isBlank(static_cast<unsigned char>(c));
                                             }) == valueEnd) {
        bool hasSuffix = false;
        plainInteger = readIntegerConstant(value, static_cast<std::size_t>(valueEnd - value),
                                           number, hasSuffix) &&
                       !hasSuffix;
    }
    ++r.directiveCount;
    if (r.directiveAtHash)
        r.hashFacts[static_cast<std::size_t>(r.directiveLine) % kHashFactsKept].directive =
            HashDirective::otherDefine;
    if (r.directiveRegion != Region::skipped)
        rememberDefine(r, r.directiveRegion, name, length, plainInteger, number);
    r.lexState = kLineStart;
    return true;
}

// The directive of a plain line, from its '#' at hash to the line's end.
bool followPlainDirective(Reading& r, const char* hash, const char* end, bool atHash) {
    // A comment that may run on over lines leaves it to the steps.
    const char* bodyEnd = end;
    for (const char* slash = hash;
         (slash = static_cast<const char*>(
              std::memchr(slash, '/', static_cast<std::size_t>(end - slash)))) != nullptr;
         ++slash) {
        if (slash + 1 < end && slash[1] == '*') return false;
        if (slash + 1 < end && slash[1] == '/') {
            bodyEnd = slash;
            break;
        }
    }
    // Pasting (##) and _Pragma are for the steps.
    if (std::memchr(hash + 1, '#', static_cast<std::size_t>(bodyEnd - hash - 1)) != nullptr ||
        mentionsPragma(hash, bodyEnd))
        return false;
    r.position = r.blockStart + (hash - r.buffer);
    startDirective(r, false, atHash);
    const char* p = skipBlanks(hash + 1, bodyEnd);
    const char* name = p;
    while (p < bodyEnd && isIdentifierCharacter(static_cast<unsigned char>(*p))) ++p;
    const std::size_t nameLength = static_cast<std::size_t>(p - name);
    r.directiveNameLong = nameLength > sizeof r.directiveName;
    r.directiveNameLength = std::min(nameLength, sizeof r.directiveName);
    std::memcpy(r.directiveName, name, r.directiveNameLength);
    if (followOtherDefine(r, p, bodyEnd)) return true;
    // The body with its runs of blanks as one space, trimmed.
    for (p = skipBlanks(p, bodyEnd); p < bodyEnd;) {
        const char* const word = p;
        while (p < bodyEnd && !isBlank(static_cast<unsigned char>(*p))) ++p;
        if (r.bodyLength > 0) appendToBody(r, ' ');
        const std::size_t room = kBodyKept - r.bodyLength;
        const std::size_t length = static_cast<std::size_t>(p - word);
        std::memcpy(r.body + r.bodyLength, word, std::min(room, length));
        r.bodyLength += std::min(room, length);
        if (length > room) r.bodyLong = true;
        p = skipBlanks(p, bodyEnd);
    }
    finishDirective(r);
    r.lexState = kLineStart;
    return true;
}

// Reads the plain line [line, end) (its line end excluded): false, with
// nothing changed, when it is not plain after all.
bool followPlainLine(Reading& r, const char* line, const char* end) {
    const char* const first = skipBlanks(line, end);
    if (first == end) return true;  // a blank line
    if (*first == '#') {
        if (!r.afterCtrlZ) {
            r.position = r.blockStart + (first - r.buffer);
            recordHash(r);
        }
        return followPlainDirective(r, first, end, !r.afterCtrlZ);
    }
    if (*first == '%') return false;  // perhaps a digraph's directive
    const char* const hash =
        static_cast<const char*>(std::memchr(first, '#', static_cast<std::size_t>(end - first)));
    if (*first == '/' && first + 1 < end && (first[1] == '*' || first[1] == '/')) {
        const bool block = first[1] == '*';
        const char* const close = block ? findCommentEnd(first + 2, end) : nullptr;
        if (block && close != nullptr && !onlyBlanks(close + 2, end)) return false;
        r.commentLine = r.line;
        if (hash != nullptr && !r.afterCtrlZ) {
            r.within = block ? kBlockComment : kLineComment;  // for the '#' in it
            r.position = r.blockStart + (hash - r.buffer);
            recordHash(r);
        }
        // A block comment that goes on goes on in the next line.
        r.within = block && close == nullptr ? kBlockComment : kCode;
        r.starPending = false;
        return true;
    }
    // A line of C text: what matters is a comment that may begin in it, and
    // _Pragma.
    if (std::memchr(first, '/', static_cast<std::size_t>(end - first)) != nullptr ||
        mentionsPragma(first, end))
        return false;
    if (hash != nullptr && !r.afterCtrlZ) {
        r.lexState = kText;
        r.position = r.blockStart + (hash - r.buffer);
        recordHash(r);
        r.lexState = kLineStart;
    }
    return true;
}

// At the start of a line of the conversion, in a clean state: reads it
// whole when it is plain and stands whole in the buffer. Returns whether it
// did.
bool tryPlainLine(Reading& r) {
    const char* const line = r.buffer + r.next;
    const char* stop = line + std::strcspn(line, kNotPlain);
    const bool crLf = *stop == '\r' && stop[1] == '\n';
    if (*stop != '\n' && !crLf) return false;
    const char* const lineFeed = crLf ? stop + 1 : stop;
    if (lineFeed - line >= static_cast<std::ptrdiff_t>(kKeptLineLength)) return false;
    if (!followPlainLine(r, line, stop)) return false;
    r.position = r.blockStart + (lineFeed - r.buffer);
    r.next = static_cast<std::size_t>(lineFeed + 1 - r.buffer);
    endConversionLine(r);
    return true;
}

bool atCleanLineStart(const Reading& r) {
    return r.lexState == kLineStart && r.within == kCode && !r.slashPending && !r.percentPending &&
           !r.backslashPending && !r.carriageReturnPending && r.byteOrderMarkMatched == 4 &&
           r.blockStart + static_cast<long long>(r.next) == r.lineStart;
}

// Whether word stands in text as an identifier of its own, not as a part
// of a longer one.
bool standsAlone(std::string_view text, std::string_view word) {
    for (std::size_t at = text.find(word); at != std::string_view::npos;
         at = text.find(word, at + 1)) {
        const std::size_t after = at + word.size();
        const bool startsOne =
            at == 0 || !isIdentifierCharacter(static_cast<unsigned char>(text[at - 1]));
        const bool endsOne =
            after == text.size() || !isIdentifierCharacter(static_cast<unsigned char>(text[after]));
        if (startsOne && endsOne) return true;
    }
    return false;
}

// A run of C text passed over in one go: what the identifiers in it mean
// (see endIdentifier) is taken from it as if each byte had been stepped.
void takeQuietText(Reading& r, const char* run, std::size_t length) {
    std::size_t lead = 0;
    while (lead < length && isIdentifierCharacter(static_cast<unsigned char>(run[lead]))) {
        takeIdentifierCharacter(r, static_cast<unsigned char>(run[lead]));
        ++lead;
    }
    if (lead == length) return;  // the identifier goes on
    endIdentifier(r);
    std::size_t tail = length;
    while (tail > lead && isIdentifierCharacter(static_cast<unsigned char>(run[tail - 1]))) --tail;
    if (standsAlone(std::string_view(run + lead, tail - lead), "_Pragma") &&
        currentRegion(r).region != Region::skipped)
        addEvent(r, ReadingEventKind::readOtherwise, r.line, "_Pragma", 7);
    for (std::size_t i = tail; i < length; ++i)
        takeIdentifierCharacter(r, static_cast<unsigned char>(run[i]));
}

// Follows the buffered bytes, up to the end of line throughLine.
void follow(Reading& r, long long throughLine) {
    const unsigned char* const bytes = reinterpret_cast<const unsigned char*>(r.buffer);
    while (r.next < r.end && r.line <= throughLine) {
        if (atCleanLineStart(r) && tryPlainLine(r)) continue;
        if (const bool* quiet = quietTable(r)) {
            std::size_t next = r.next;
            while (next < r.end && quiet[bytes[next]]) ++next;
            if (r.lexState == kText && r.within == kCode)
                takeQuietText(r, r.buffer + r.next, next - r.next);
            r.next = next;
            if (next == r.end) break;
        }
        r.position = r.blockStart + static_cast<long long>(r.next);
        step(r, bytes[r.next++]);
    }
}

// Takes the next block of raw bytes into the buffer, which has been followed
// to its end.
void takeBlock(Reading& r, const char* bytes, std::size_t count) {
    r.blockStart += static_cast<long long>(r.end);
    std::memcpy(r.buffer, bytes, count);
    r.buffer[count] = '\0';
    r.next = 0;
    r.end = count;
}

ReadStatus readThrough(void* context, char* buffer, std::size_t capacity, std::size_t& count) {
    Reading& r = *static_cast<Reading*>(context);
    follow(r, std::numeric_limits<long long>::max());  // the whole buffer
    count = 0;
    if (r.sourceEnded) return r.failure;
    const ReadStatus status =
        r.inner.read(r.inner.context, buffer, std::min(capacity, sizeof r.buffer), count);
    if (status == ReadStatus::ok) {
        takeBlock(r, buffer, count);
    } else {
        r.sourceEnded = true;
        r.failure = status;
    }
    return status;
}

bool cannotRewind(void*) { return false; }

}  // namespace

void initCompilerReading(CompilerReading& reading, ByteSource inner, SpellingTable& spellings) {
    CompilerReading& r = reading;
    r.inner = inner;
    r.spellings = &spellings;
    r.next = r.end = 0;
    r.buffer[0] = '\0';
    r.blockStart = 0;
    r.sourceEnded = false;
    r.failure = ReadStatus::end;
    r.line = 1;
    r.lineStart = 0;
    r.position = 0;
    r.afterCtrlZ = r.conversionHashTaken = r.conversionHashSeen = r.loneCrAfterHash = false;
    r.carriageReturnPending = false;
    r.backslashPending = r.nulInBlanks = false;
    r.backslashBlanks = 0;
    r.byteOrderMarkMatched = 0;
    r.lexState = kLineStart;
    r.within = kCode;
    r.slashPending = r.starPending = r.percentPending = r.escapePending = false;
    r.quote = '"';
    r.commentLine = 0;
    r.rawString = r.rawReadingDelimiter = false;
    r.rawDelimiterLength = r.rawMatched = 0;
    r.identifierLength = 0;
    r.identifierLine = 0;
    r.unicodePoint = 0;
    r.unicodeBytesToCome = 0;
    r.directivePastes = r.lastBodyHash = false;
    r.finished = false;
    r.directiveLine = 0;
    r.directiveAtHash = r.directiveDigraph = false;
    r.directiveMissed = MissedBecause::nothing;
    r.directiveRegion = Region::active;
    r.directiveNameLength = r.bodyLength = 0;
    r.directiveNameLong = r.bodyLong = r.spacePending = false;
    r.directiveCount = 0;
    r.depth = r.excessDepth = 0;
    r.excessLine = r.excessRegionLine = 0;
    r.excessRegion = Region::active;
    r.names.reset();
    r.namesUsed = 0;
    for (HashFacts& facts : r.hashFacts) facts.line = 0;
    r.events.clear();
}

ByteSource readingSource(CompilerReading& reading) {
    return ByteSource{&reading, readThrough, cannotRewind};
}

void advanceReading(CompilerReading& reading, long long line) { follow(reading, line); }

ReadStatus finishReading(CompilerReading& reading) {
    CompilerReading& r = reading;
    const long long everything = std::numeric_limits<long long>::max();
    follow(r, everything);
    while (!r.sourceEnded) {
        // Read on where the conversion stopped (a Ctrl-Z): the compiler
        // reads to the end of the file.
        std::size_t count = 0;
        char* const block = r.buffer;
        takeBlock(r, block, 0);
        const ReadStatus status = r.inner.read(r.inner.context, block, sizeof r.buffer, count);
        if (status != ReadStatus::ok) {
            r.sourceEnded = true;
            r.failure = status;
            break;
        }
        r.end = count;
        r.buffer[count] = '\0';
        follow(r, everything);
    }
    // The end of the file ends whatever is still open on its last line.
    r.position = r.blockStart + static_cast<long long>(r.end);
    if (r.byteOrderMarkMatched < 4) takeByteOrderMark(r, '\n');
    if (r.backslashPending) releaseBackslash(r);
    if (!r.carriageReturnPending) endLogicalLine(r);
    r.finished = true;
    return r.failure;
}

long long settledLine(const CompilerReading& reading) {
    const CompilerReading& r = reading;
    if (r.finished) return std::numeric_limits<long long>::max();
    long long settled = r.line - 1;
    if (r.lexState == kDirectiveName || r.lexState == kDirectiveBody)
        settled = std::min(settled, r.directiveLine - 1);
    return settled;
}

const HashFacts* hashFactsOf(const CompilerReading& reading, long long line) {
    const HashFacts& facts = reading.hashFacts[static_cast<std::size_t>(line) % kHashFactsKept];
    return facts.line == line ? &facts : nullptr;
}
