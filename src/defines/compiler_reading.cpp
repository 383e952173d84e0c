#include "defines/compiler_reading.h"

#include "defines/compiler_directives.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string_view>

namespace {

using Reading = CompilerReading;

const unsigned char kCtrlZ = 0x1a;
const unsigned char kByteOrderMark[3] = {0xef, 0xbb, 0xbf};

bool inDirective(const Reading& r) {
    return r.lexer.place == LinePlace::directiveName || r.lexer.place == LinePlace::directiveBody;
}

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

// ---- What the reading finds: hash facts and line events ----

// What the compiler makes of the '#' that the conversion takes, before the
// '#' itself is read.
void recordHash(Reading& r) {
    const long long line = r.conversion.line;
    HashFacts facts{line, HashContext::notFirst, 0, HashDirective::unknown};
    const RegionAt region = currentRegion(r);
    if (r.lexer.within == Within::blockComment || r.lexer.within == Within::lineComment) {
        facts.context = HashContext::comment;
        facts.contextLine = r.lexer.commentLine;
    } else if (region.region == Region::skipped) {
        facts.context = HashContext::skipped;
        facts.contextLine = region.line;
    } else if (region.region == Region::undecided) {
        facts.context = HashContext::undecided;
        facts.contextLine = region.line;
    } else if (r.lexer.within == Within::code && r.lexer.place == LinePlace::lineStart) {
        facts.context = HashContext::directive;
    }
    r.findings.hashFacts[static_cast<std::size_t>(line) % kLinesKept] = facts;
}

// The slot of line's events, emptied when it held another line's. An event
// for a line that the check is already done with (past the lines that may
// wait) goes with the first line it is not done with: said late, never lost.
LineEvents& eventsOn(Reading& r, long long& line) {
    FindingState& f = r.findings;
    if (!f.events) f.events.reset(new LineEvents[kLinesKept]);
    line = std::max(line, f.judgedThrough + 1);
    f.lastEventLine = std::max(f.lastEventLine, line);
    const std::size_t slot = static_cast<std::size_t>(line) % kLinesKept;
    LineEvents& events = f.events[slot];
    if (f.eventLines[slot] != line) {
        f.eventLines[slot] = line;
        events.hasDefineAtHash = events.hasMissedDefine = events.hasUndefine = false;
        events.hasOtherwise = false;
        events.withoutIf[0] = events.tail[0] = '\0';
    }
    return events;
}

void setReadName(ReadName& name, const char* text, std::size_t length) {
    const std::size_t kept = std::min(length, kNameKept);
    std::memcpy(name.text, text, kept);
    std::size_t end = kept;
    if (length > kNameKept) {
        std::memcpy(name.text + end, "...", 3);
        end += 3;
    }
    name.text[end] = '\0';
    name.length = length;
}

void setSpelled(char (&out)[kDirectiveSpelled], const char* directive) {
    std::snprintf(out, sizeof out, "%s", directive);
}

bool isGrammarSpelling(const char* name, std::size_t length) {
    SpellingKey key{};
    return spellingKeyOf(name, length, key);
}

// ---- The compiler's tokens ----

void endIdentifier(Reading& r);
void takeIdentifierCharacter(Reading& r, unsigned char c);

void endDirectiveName(Reading& r) {
    if (r.lexer.place == LinePlace::directiveName && r.directive.nameLength > 0)
        r.lexer.place = LinePlace::directiveBody;
}

// A blank, or a comment, which the compiler reads as a blank.
void codeBlank(Reading& r) {
    endIdentifier(r);
    endDirectiveName(r);
    if (r.lexer.place == LinePlace::directiveBody) appendBodyBlank(r.directive.body);
}

// A character of a token.
void codeToken(Reading& r, unsigned char c) {
    if (r.lexer.place != LinePlace::directiveName) takeIdentifierCharacter(r, c);
    switch (r.lexer.place) {
    case LinePlace::lineStart: r.lexer.place = LinePlace::text; return;
    case LinePlace::text: return;
    case LinePlace::directiveName:
        if (takeDirectiveNameCharacter(r.directive, c)) return;
        r.lexer.place = LinePlace::directiveBody;
        appendBodyCode(r.directive.body, c);
        return;
    case LinePlace::directiveBody: appendBodyCode(r.directive.body, c); return;
    }
}

// Why the conversion does not look at a directive beginning at a '#' that
// is not the conversion's.
MissedBecause missedBecause(const Reading& r) {
    const ConversionLineState& conversion = r.conversion;
    if (conversion.afterCtrlZ) return MissedBecause::nothing;
    if (conversion.hashSeen)
        return conversion.loneCrAfterHash ? MissedBecause::loneCarriageReturn
                                          : MissedBecause::earlierHash;
    if (conversion.position - conversion.lineStart >= static_cast<long long>(kKeptLineLength))
        return MissedBecause::pastKeptCharacters;
    return MissedBecause::nothing;
}

void startDirective(Reading& r, bool digraph, bool atHash) {
    DirectiveState& directive = r.directive;
    ++directive.number;
    directive.line = r.conversion.line;
    directive.atHash = atHash;
    directive.digraph = digraph;
    directive.region = currentRegion(r).region;
    directive.missed = atHash || digraph ? MissedBecause::nothing : missedBecause(r);
    directive.nameLength = 0;
    directive.nameLong = false;
    directive.commentPastMessage = false;
    startGatheredBody(directive.body);
    r.lexer.place = LinePlace::directiveName;
    r.lexer.headerNameAt = HeaderNameAt::nowhere;
}

// ---- Identifiers, for what a few of them mean to the compiler ----

// Whether the identifier just read is one of those of a raw string
// literal's prefix (R"...", u8R, uR, UR, LR), which GCC reads and Clang does
// not.
bool isRawStringPrefix(const IdentifierState& identifier) {
    const std::string_view read(identifier.start, std::min(identifier.length, sizeof identifier.start));
    return identifier.length <= 3 &&
           (read == "R" || read == "u8R" || read == "uR" || read == "UR" || read == "LR");
}

// The identifier being read ends. _Pragma(...) can push and pop macros in
// ways that no directive shows (spelled with comments or splices, or from a
// macro's expansion), so where it may count it is a finding. This is the
// one place where an identifier is taken for _Pragma.
void endIdentifier(Reading& r) {
    IdentifierState& identifier = r.lexer.identifier;
    if (identifier.length == 0) return;
    const std::string_view read(identifier.start, std::min(identifier.length, sizeof identifier.start));
    const bool pragma = identifier.length == kPragmaOperator.size() && read == kPragmaOperator;
    // NAME( in a condition may be __has_include(, spelled or from a macro.
    if (r.lexer.place == LinePlace::directiveBody)
        r.lexer.headerNameAt = identifier.length == 7 && read == "defined" ? HeaderNameAt::nowhere
                                                                           : HeaderNameAt::afterName;
    identifier.length = 0;
    if (pragma && currentRegion(r).region != Region::skipped)
        noteOtherwise(r, identifier.line, kPragmaOperator.data(), kPragmaOperator.size());
}

// A character of a token that may be part of an identifier. Only the first
// eight characters are kept: no identifier of interest is longer.
void takeIdentifierCharacter(Reading& r, unsigned char c) {
    if (!isIdentifierCharacter(c)) return endIdentifier(r);
    IdentifierState& identifier = r.lexer.identifier;
    if (identifier.length == 0) identifier.line = r.conversion.line;
    if (identifier.length < sizeof identifier.start)
        identifier.start[identifier.length] = static_cast<char>(c);
    ++identifier.length;
}

void openLiteral(Reading& r, unsigned char quote) {
    const bool raw = quote == '"' && r.lexer.identifier.length > 0 &&
                     isRawStringPrefix(r.lexer.identifier);
    codeToken(r, quote);
    r.lexer.quote = static_cast<char>(quote);
    if (!raw) {
        r.lexer.within = Within::literal;
        return;
    }
    noteOtherwise(r, r.conversion.line, "R\"", 2);
    r.lexer.within = Within::rawString;
    r.lexer.raw = RawStringState{};
    r.lexer.raw.readingDelimiter = true;
}

// A raw string ends at )delimiter" and nowhere else: no escape, no line end.
void lexInRawString(Reading& r, unsigned char c) {
    RawStringState& raw = r.lexer.raw;
    if (raw.readingDelimiter) {
        if (c == '(')
            raw.readingDelimiter = false;
        else if (raw.delimiterLength < sizeof raw.delimiter)
            raw.delimiter[raw.delimiterLength++] = static_cast<char>(c);
        return;
    }
    // The terminator: ')', the delimiter, '"'.
    const std::size_t length = raw.delimiterLength;
    const char expected = raw.matched == 0        ? ')'
                          : raw.matched <= length ? raw.delimiter[raw.matched - 1]
                                                  : '"';
    if (c == static_cast<unsigned char>(expected)) {
        if (++raw.matched == length + 2) r.lexer.within = Within::code;
        return;
    }
    raw.matched = c == ')' ? 1 : 0;
}

void lexInLiteral(Reading& r, unsigned char c) {
    LexerState& lexer = r.lexer;
    if (inDirective(r)) appendBodyLiteral(r.directive.body, c);
    if (lexer.pending == Pending::escape) {
        lexer.pending = Pending::none;
        return;
    }
    if (c == '\\') {
        lexer.pending = Pending::escape;
        // GCC ends a header name "..." at the next quote, Clang not.
        if (lexer.headerName.quoted) noteHeaderNameReadOtherwise(r);
    } else if (c == static_cast<unsigned char>(lexer.quote)) {
        lexer.within = Within::code;
        lexer.headerName.quoted = false;
    }
}

void lexInBlockComment(Reading& r, unsigned char c) {
    LexerState& lexer = r.lexer;
    if (lexer.pending == Pending::star && c == '/') {
        lexer.within = Within::code;
        lexer.pending = Pending::none;
        return;
    }
    lexer.pending = c == '*' ? Pending::star : Pending::none;
}

// At a '<' or '"' in a directive: whether a header name may begin here,
// where the compiler may read one; if so, begins it.
bool tryBeginHeaderName(Reading& r) {
    LexerState& lexer = r.lexer;
    const bool afterParenthesis = lexer.headerNameAt == HeaderNameAt::afterParenthesis;
    lexer.headerNameAt = HeaderNameAt::nowhere;
    if (!afterParenthesis && r.directive.body.length > 0) return false;
    if (!mayReadHeaderName(r, afterParenthesis)) return false;
    lexer.headerName = HeaderNameState{afterParenthesis, false, false, false};
    return true;
}

// A header name <...> ends at its '>' on its line. Tokens would read a
// /*, // or quote in it otherwise, and GCC and Clang a backslash: a finding.
void lexInHeaderName(Reading& r, unsigned char c) {
    HeaderNameState& name = r.lexer.headerName;
    appendBodyLiteral(r.directive.body, c);
    if (c == '>') {
        r.lexer.within = Within::code;
        if (name.differs) noteHeaderNameReadOtherwise(r);
        return;
    }
    if (c == '"' || c == '\'' || c == '\\' || (name.afterSlash && (c == '*' || c == '/')))
        name.differs = true;
    name.afterSlash = c == '/';
}

// After c, a character of a token: whether a header name may follow.
void stepHeaderNameAt(LexerState& lexer, unsigned char c) {
    lexer.headerNameAt = lexer.headerNameAt == HeaderNameAt::afterName && c == '('
                             ? HeaderNameAt::afterParenthesis
                             : HeaderNameAt::nowhere;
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
    Utf8State& utf8 = r.lexer.utf8;
    if (utf8.bytesToCome > 0 && (c & 0xc0) == 0x80) {
        utf8.point = utf8.point << 6 | (c & 0x3f);
        if (--utf8.bytesToCome > 0 || !isUnicodeBlank(utf8.point) ||
            currentRegion(r).region == Region::skipped)
            return;
        char name[12];
        std::snprintf(name, sizeof name, "U+%04lX", utf8.point);
        noteOtherwise(r, r.conversion.line, name, std::strlen(name));
        return;
    }
    utf8.bytesToCome = c >= 0xf0 ? 3 : c >= 0xe0 ? 2 : c >= 0xc0 ? 1 : 0;
    utf8.point = c & (c >= 0xf0 ? 0x07 : c >= 0xe0 ? 0x0f : 0x1f);
}

void lexCode(Reading& r, unsigned char c, bool atHash) {
    LexerState& lexer = r.lexer;
    const Pending pending = lexer.pending;
    lexer.pending = Pending::none;
    if (pending == Pending::slash) {
        if (c == '*' || c == '/') {
            lexer.within = c == '*' ? Within::blockComment : Within::lineComment;
            return codeBlank(r);
        }
        codeToken(r, '/');
        stepHeaderNameAt(lexer, '/');
    } else if (pending == Pending::percent) {
        if (c == ':') return startDirective(r, true, false);
        codeToken(r, '%');
    }
    if (atHash) recordHash(r);
    if (c == '/') {
        lexer.pending = Pending::slash;
        lexer.commentLine = r.conversion.line;
        return;
    }
    if (isBlank(c)) return codeBlank(r);
    if (lexer.place == LinePlace::lineStart) {
        if (c == '#') return startDirective(r, false, atHash);
        if (c == '%') {
            lexer.pending = Pending::percent;
            return;
        }
    }
    if (c == '"' || c == '\'') {
        // A header name "..." is read as a literal, GCC's backslash aside.
        const bool headerName = c == '"' && inDirective(r) && tryBeginHeaderName(r);
        openLiteral(r, c);
        lexer.headerName.quoted = headerName;
        lexer.headerNameAt = HeaderNameAt::nowhere;
        return;
    }
    if (c >= 0x80 || lexer.utf8.bytesToCome > 0) takeUnicodeByte(r, c);
    if (c == '<' && inDirective(r) && tryBeginHeaderName(r)) {
        codeToken(r, c);
        lexer.within = Within::headerName;
        return;
    }
    codeToken(r, c);
    stepHeaderNameAt(lexer, c);
}

void lex(Reading& r, unsigned char c, bool atHash) {
    if (r.lexer.within == Within::code) return lexCode(r, c, atHash);
    if (atHash) recordHash(r);
    switch (r.lexer.within) {
    case Within::blockComment: return lexInBlockComment(r, c);
    case Within::literal: return lexInLiteral(r, c);
    case Within::rawString: return lexInRawString(r, c);
    case Within::headerName: return lexInHeaderName(r, c);
    case Within::lineComment:
    case Within::code: return;
    }
}

// A block comment goes on past the line of an #error or #warning: GCC reads
// it as a comment, which goes on with the directive, while Clang takes the
// rest of the line as the message, where no comment begins.
void noteCommentInMessage(Reading& r) {
    DirectiveState& directive = r.directive;
    const std::string_view name(directive.name, directive.nameLength);
    if (directive.commentPastMessage || directive.region == Region::skipped ||
        (name != "warning" && name != "error"))
        return;
    directive.commentPastMessage = true;  // once, however many lines it goes on
    noteOtherwise(r, directive.line, "/*", 2);
}

// The end of a line for the compiler, unless a block comment (or a raw
// string) goes on over it.
void endLogicalLine(Reading& r) {
    LexerState& lexer = r.lexer;
    if (lexer.within == Within::blockComment) {
        lexer.pending = Pending::none;  // a '*' at a line's end and a '/' after it end nothing
        if (inDirective(r)) noteCommentInMessage(r);
        return;
    }
    if (lexer.within == Within::rawString) return;
    // Without its '>' on the line, the compiler reads a header name as
    // tokens, where a /* in it opens a comment that this reading has passed
    // over: what is read after it is then wrong, and the finding says so.
    if (lexer.within == Within::headerName && lexer.headerName.differs)
        noteHeaderNameReadOtherwise(r);
    lexer.within = Within::code;  // an unterminated literal ends here, as a comment does
    lexer.headerName.quoted = false;
    const Pending pending = lexer.pending;
    lexer.pending = Pending::none;
    if (pending == Pending::slash) codeToken(r, '/');
    if (pending == Pending::percent) codeToken(r, '%');
    endIdentifier(r);
    lexer.headerNameAt = HeaderNameAt::nowhere;
    lexer.utf8 = Utf8State{};
    if (inDirective(r)) finishDirective(r);
    lexer.place = LinePlace::lineStart;
}

// ---- Line ends and splices ----

// A backslash and the blanks after it turned out not to end the line.
void releaseBackslash(Reading& r) {
    r.splices.backslashPending = false;
    lex(r, '\\', false);
    for (long long i = 0; i < r.splices.backslashBlanks; ++i) lex(r, ' ', false);
}

// A line end for the compiler (LF, CR or CR LF): a line splice when a
// backslash stands before it.
void compilerLineEnd(Reading& r) {
    if (r.splices.backslashPending) {
        r.splices.backslashPending = false;
        // GCC takes a NUL among the blanks for a blank, Clang does not.
        if (r.splices.nulInBlanks) noteOtherwise(r, r.conversion.line, "\\", 1);
        return;
    }
    endLogicalLine(r);
}

void endConversionLine(Reading& r) {
    ConversionLineState& conversion = r.conversion;
    ++conversion.line;
    conversion.lineStart = conversion.position + 1;
    conversion.hashTaken = conversion.afterCtrlZ;
    conversion.hashSeen = false;
    conversion.loneCrAfterHash = false;
}

// Notes what the conversion makes of c, which is no line end, and returns
// whether c is the '#' that the conversion takes on its line: the first,
// within the characters kept, before any NUL.
bool conversionTakesHash(Reading& r, unsigned char c) {
    ConversionLineState& conversion = r.conversion;
    if (conversion.afterCtrlZ) return false;
    if (c == kCtrlZ) {
        conversion.afterCtrlZ = true;
        conversion.hashTaken = true;
        return false;
    }
    if (c == 0) {
        conversion.hashTaken = true;  // the grammar stops at a NUL
        return false;
    }
    if (c != '#' || conversion.hashTaken) return false;
    conversion.hashTaken = true;
    if (conversion.position - conversion.lineStart >= static_cast<long long>(kKeptLineLength))
        return false;
    conversion.hashSeen = true;
    return true;
}

// A byte order mark at the very start is nothing to the compiler: returns
// true when c is part of it.
bool takeByteOrderMark(Reading& r, unsigned char c) {
    SpliceState& splices = r.splices;
    const long long position = r.conversion.position;
    if (position < 3 && splices.byteOrderMark == position && c == kByteOrderMark[position]) {
        splices.byteOrderMark = position == 2 ? kByteOrderMarkSettled : splices.byteOrderMark + 1;
        return true;
    }
    // Not a mark after all: what looked like its beginning is text.
    const int matched = splices.byteOrderMark;
    splices.byteOrderMark = kByteOrderMarkSettled;
    for (int i = 0; i < matched; ++i) lex(r, kByteOrderMark[i], false);
    return false;
}

void step(Reading& r, unsigned char c) {
    SpliceState& splices = r.splices;
    if (splices.byteOrderMark < kByteOrderMarkSettled && takeByteOrderMark(r, c)) return;
    if (c == '\n') {
        // A CR right before ended the compiler's line already.
        if (!splices.carriageReturnPending) compilerLineEnd(r);
        splices.carriageReturnPending = false;
        endConversionLine(r);
        return;
    }
    if (splices.carriageReturnPending) {
        splices.carriageReturnPending = false;
        if (r.conversion.hashSeen) r.conversion.loneCrAfterHash = true;
    }
    if (c == '\r') {
        splices.carriageReturnPending = true;
        compilerLineEnd(r);
        return;
    }
    const bool atHash = conversionTakesHash(r, c);
    if (splices.backslashPending) {
        if (isBlank(c)) {
            ++splices.backslashBlanks;
            if (c == 0) splices.nulInBlanks = true;
            return;
        }
        releaseBackslash(r);
    }
    if (c == '\\') {
        splices.backslashPending = true;
        splices.backslashBlanks = 0;
        splices.nulInBlanks = false;
        return;
    }
    lex(r, c, atHash);
}

// The table of bytes that the reading may pass over where it stands, or
// nullptr when the next byte must be stepped.
const bool* quietTable(const Reading& r) {
    const LexerState& lexer = r.lexer;
    if (r.splices.backslashPending || r.splices.carriageReturnPending ||
        lexer.pending != Pending::none || r.splices.byteOrderMark < kByteOrderMarkSettled ||
        lexer.utf8.bytesToCome > 0)
        return nullptr;
    switch (lexer.within) {
    case Within::blockComment: return kQuietBytes.blockComment;
    case Within::lineComment: return kQuietBytes.lineComment;
    case Within::literal: return inDirective(r) ? nullptr : kQuietBytes.literal;
    case Within::rawString:
    case Within::headerName: return nullptr;
    case Within::code: break;
    }
    // While an identifier is read, each of its bytes is stepped, so that
    // endIdentifier sees it whole (see quietTextEnd).
    if (lexer.place == LinePlace::text)
        return lexer.identifier.length == 0 ? kQuietBytes.text : nullptr;
    if (lexer.place == LinePlace::lineStart) return kQuietBytes.lineStart;
    return nullptr;
}

// How far a run of C text [next, runEnd), read while no identifier is,
// can be passed over without a step for each byte: not into an identifier
// that the run ends with (it may go on) or that may be _Pragma, so that
// endIdentifier sees every identifier that matters whole.
std::size_t quietTextEnd(const Reading& r, std::size_t runEnd) {
    const std::size_t next = r.block.next;
    const char* const run = r.block.bytes + next;
    const std::string_view text(run, runEnd - next);
    std::size_t stop = r.block.mayHoldPragma ? std::min(text.find(kPragmaOperator), text.size())
                                             : text.size();
    while (stop > 0 && isIdentifierCharacter(static_cast<unsigned char>(run[stop - 1]))) --stop;
    return next + stop;
}

// ---- Plain lines, whole ----
//
// Nearly every line of a header is a comment, a directive or a blank line
// without quotes, backslashes or control bytes. Such a line, standing whole
// in the block, is read here in one go, with the same results as stepping
// through its bytes (a directive goes through the same functions); any
// other line is stepped.

// The bytes that make a line more than plain (a NUL ends the search too).
// Also the first bytes of the Unicode blanks (see isUnicodeBlank).
const char kNotPlain[] = "\\\"'\r\n\x1a\xc2\xe1\xe2\xe3";

// Blanks of a plain line, which holds no NUL.
const char* skipBlanks(const char* p, const char* end) {
    while (p < end && isBlank(static_cast<unsigned char>(*p))) ++p;
    return p;
}

bool onlyBlanks(const char* p, const char* end) { return skipBlanks(p, end) == end; }

// Whether [p, end), in the block, holds "_Pragma": only then must it be
// stepped, for endIdentifier to judge.
bool mayHoldPragma(const Reading& r, const char* p, const char* end) {
    return r.block.mayHoldPragma &&
           std::string_view(p, static_cast<std::size_t>(end - p)).find(kPragmaOperator) !=
               std::string_view::npos;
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

long long offsetOf(const Reading& r, const char* p) {
    return r.block.start + (p - r.block.bytes);
}

// The directive of a plain line, from its '#' at hash to the line's end (or
// its // comment), read whole; false, with nothing done, when it must be
// stepped (a block comment in it, or _Pragma).
bool followPlainDirective(Reading& r, const char* hash, const char* end, bool atHash) {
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
    // A header name may hold the //, which is then no comment: stepped (a
    // #define, most lines with a // comment, reads none).
    if (bodyEnd != end && *skipBlanks(hash + 1, bodyEnd) != 'd' &&
        std::memchr(hash, '<', static_cast<std::size_t>(bodyEnd - hash)) != nullptr)
        return false;
    if (mayHoldPragma(r, hash, bodyEnd)) return false;
    r.conversion.position = offsetOf(r, hash);
    startDirective(r, false, atHash);
    DirectiveState& directive = r.directive;
    const char* p = skipBlanks(hash + 1, bodyEnd);
    while (p < bodyEnd && takeDirectiveNameCharacter(directive, static_cast<unsigned char>(*p))) ++p;
    p = skipBlanks(p, bodyEnd);
    const char* last = bodyEnd;
    while (last > p && isBlank(static_cast<unsigned char>(last[-1]))) --last;
    viewBody(directive.body, p, last);
    finishDirective(r);
    r.lexer.place = LinePlace::lineStart;
    return true;
}

// A plain line that begins with a comment: false when code follows it.
bool followPlainCommentLine(Reading& r, const char* first, const char* end, const char* hash) {
    const bool block = first[1] == '*';
    const char* const close = block ? findCommentEnd(first + 2, end) : nullptr;
    if (block && close != nullptr && !onlyBlanks(close + 2, end)) return false;
    LexerState& lexer = r.lexer;
    lexer.commentLine = r.conversion.line;
    if (hash != nullptr && !r.conversion.afterCtrlZ) {
        lexer.within = block ? Within::blockComment : Within::lineComment;  // for the '#' in it
        r.conversion.position = offsetOf(r, hash);
        recordHash(r);
    }
    // A block comment that goes on goes on in the next line.
    lexer.within = block && close == nullptr ? Within::blockComment : Within::code;
    return true;
}

// Reads the plain line [line, end) (its line end excluded): false, with
// nothing changed, when it is not plain after all.
bool followPlainLine(Reading& r, const char* line, const char* end) {
    const char* const first = skipBlanks(line, end);
    if (first == end) return true;  // a blank line
    const bool afterCtrlZ = r.conversion.afterCtrlZ;
    if (*first == '#') {
        if (!afterCtrlZ) {
            r.conversion.position = offsetOf(r, first);
            recordHash(r);
        }
        return followPlainDirective(r, first, end, !afterCtrlZ);
    }
    if (*first == '%') return false;  // perhaps a digraph's directive
    const char* const hash =
        static_cast<const char*>(std::memchr(first, '#', static_cast<std::size_t>(end - first)));
    if (*first == '/' && first + 1 < end && (first[1] == '*' || first[1] == '/'))
        return followPlainCommentLine(r, first, end, hash);
    // A line of C text: what matters is a comment that may begin in it, and
    // _Pragma.
    if (std::memchr(first, '/', static_cast<std::size_t>(end - first)) != nullptr ||
        mayHoldPragma(r, first, end))
        return false;
    if (hash != nullptr && !afterCtrlZ) {
        r.lexer.place = LinePlace::text;
        r.conversion.position = offsetOf(r, hash);
        recordHash(r);
        r.lexer.place = LinePlace::lineStart;
    }
    return true;
}

// At the start of a line of the conversion, in a clean state: reads it
// whole when it is plain and stands whole in the block. Returns whether it
// did.
bool tryPlainLine(Reading& r) {
    const char* const line = r.block.bytes + r.block.next;
    const char* stop = line + std::strcspn(line, kNotPlain);
    const bool crLf = *stop == '\r' && stop[1] == '\n';
    if (*stop != '\n' && !crLf) return false;
    const char* const lineFeed = crLf ? stop + 1 : stop;
    if (lineFeed - line >= static_cast<std::ptrdiff_t>(kKeptLineLength)) return false;
    if (!followPlainLine(r, line, stop)) return false;
    r.conversion.position = offsetOf(r, lineFeed);
    r.block.next = static_cast<std::size_t>(lineFeed + 1 - r.block.bytes);
    endConversionLine(r);
    return true;
}

bool atCleanLineStart(const Reading& r) {
    const LexerState& lexer = r.lexer;
    return lexer.place == LinePlace::lineStart && lexer.within == Within::code &&
           lexer.pending == Pending::none && !r.splices.backslashPending &&
           !r.splices.carriageReturnPending && r.splices.byteOrderMark == kByteOrderMarkSettled &&
           offsetOf(r, r.block.bytes + r.block.next) == r.conversion.lineStart;
}

// Follows the bytes of the block, up to the end of line throughLine.
void follow(Reading& r, long long throughLine) {
    BlockState& block = r.block;
    const unsigned char* const bytes = reinterpret_cast<const unsigned char*>(block.bytes);
    while (block.next < block.end && r.conversion.line <= throughLine) {
        if (atCleanLineStart(r) && tryPlainLine(r)) continue;
        if (const bool* quiet = quietTable(r)) {
            std::size_t next = block.next;
            while (next < block.end && quiet[bytes[next]]) ++next;
            if (r.lexer.place == LinePlace::text && r.lexer.within == Within::code)
                next = quietTextEnd(r, next);
            block.next = next;
            if (next == block.end) break;
        }
        r.conversion.position = block.start + static_cast<long long>(block.next);
        step(r, bytes[block.next++]);
    }
}

// Takes the next count raw bytes, read into the block, which has been
// followed to its end.
void takeBlock(Reading& r, std::size_t count) {
    BlockState& block = r.block;
    block.start += static_cast<long long>(block.end);
    block.bytes[count] = '\0';
    block.next = 0;
    block.end = count;
    // Its rare capital first, so that a search of the whole block costs
    // little more than a look at each byte.
    block.mayHoldPragma = std::string_view(block.bytes, count).find(kPragmaOperator.substr(1)) !=
                          std::string_view::npos;
}

ReadStatus readThrough(void* context, char* buffer, std::size_t capacity, std::size_t& count) {
    Reading& r = *static_cast<Reading*>(context);
    follow(r, std::numeric_limits<long long>::max());  // the whole block
    count = 0;
    BlockState& block = r.block;
    if (block.sourceEnded) return block.failure;
    const ReadStatus status =
        r.inner.read(r.inner.context, buffer, std::min(capacity, kTextBlockSize), count);
    if (status == ReadStatus::ok) {
        std::memcpy(block.bytes, buffer, count);
        takeBlock(r, count);
    } else {
        block.sourceEnded = true;
        block.failure = status;
    }
    return status;
}

bool cannotRewind(void*) { return false; }

// The end of the file ends whatever is still open on its last line.
void finishInput(Reading& r) {
    r.conversion.position = r.block.start + static_cast<long long>(r.block.end);
    if (r.splices.byteOrderMark < kByteOrderMarkSettled) takeByteOrderMark(r, '\n');
    if (r.splices.backslashPending) releaseBackslash(r);
    // Also after a CR: it may have been spliced away (a backslash before it).
    // Where it ended the line, nothing is open and this changes nothing.
    endLogicalLine(r);
    // A comment never closed: the compiler refuses the header, so what it
    // keeps with the build options given is not known.
    if (r.mode == ReadingMode::preprocess && r.lexer.within == Within::blockComment)
        noteOtherwise(r, r.lexer.commentLine, "/*", 2);
    r.findings.finished = true;
}

}  // namespace

// ---- Events, by line ----

void noteDefineAtHash(Reading& r, long long line, const char* name, std::size_t length,
                      const ReadValue& value, bool functionLike, bool undecided) {
    const bool grammar = isGrammarSpelling(name, length);
    const long long asked = line;
    LineEvents& events = eventsOn(r, line);
    // Too late for its own line, which was judged as it stood: only a name
    // of no grammar spelling is not covered there, nor by the comparison of
    // the final readings.
    if (line != asked) {
        if (!grammar && length > 0) noteOtherwise(r, line, name, length);
        return;
    }
    if (!events.hasDefineAtHash) {
        events.hasDefineAtHash = true;
        setReadName(events.defineName, name, length);
        events.defineValue = value;
        events.defineFunctionLike = functionLike;
        events.defineUndecided = undecided;
    }
    if (!grammar && length > 0) noteOtherwise(r, line, name, length);
}

void noteDefineElsewhere(Reading& r, long long line, const char* name, std::size_t length,
                         MissedBecause missed) {
    if (!isGrammarSpelling(name, length)) return noteOtherwise(r, line, name, length);
    if (missed == MissedBecause::nothing) return;  // the final comparison covers it
    LineEvents& events = eventsOn(r, line);
    if (events.hasMissedDefine) return;
    events.hasMissedDefine = true;
    setReadName(events.missedName, name, length);
    events.missed = missed;
}

void noteUndefine(Reading& r, long long line, const char* name, std::size_t length) {
    LineEvents& events = eventsOn(r, line);
    if (events.hasUndefine) return;
    events.hasUndefine = true;
    setReadName(events.undefinedName, name, length);
}

void noteWithoutIf(Reading& r, long long line, const char* directive) {
    LineEvents& events = eventsOn(r, line);
    if (events.withoutIf[0] == '\0') setSpelled(events.withoutIf, directive);
}

void noteTail(Reading& r, long long line, const char* directive) {
    LineEvents& events = eventsOn(r, line);
    if (events.tail[0] == '\0') setSpelled(events.tail, directive);
}

void noteOtherwise(Reading& r, long long line, const char* what, std::size_t length) {
    LineEvents& events = eventsOn(r, line);
    if (events.hasOtherwise) return;
    events.hasOtherwise = true;
    setReadName(events.otherwise, what, length);
}

// ---- The reading as the check uses it ----

void initCompilerReading(CompilerReading& reading, ByteSource inner, SpellingTable& spellings,
                         ReadingMode mode, const BuildOptions& options) {
    CompilerReading& r = reading;
    r.inner = inner;
    r.spellings = &spellings;
    r.mode = mode;
    // Each layer from its start; the large arrays are written before they
    // are read (the block, the conditionals), or known by their line
    // numbers (the hash facts, the events).
    BlockState& block = r.block;
    block.next = block.end = 0;
    block.bytes[0] = '\0';
    block.start = 0;
    block.mayHoldPragma = false;
    block.sourceEnded = false;
    block.failure = ReadStatus::end;
    r.conversion = ConversionLineState{};
    r.conversion.line = 1;
    r.splices = SpliceState{};
    r.lexer = LexerState{};
    r.lexer.quote = '"';
    r.directive.number = r.directive.line = 0;
    r.directive.region = Region::active;
    ConditionalState& conditionals = r.conditionals;
    conditionals.depth = conditionals.excessDepth = 0;
    conditionals.excessLine = conditionals.excessRegionLine = 0;
    conditionals.excessRegion = Region::active;
    conditionals.directiveCount = 0;
    conditionals.guardLine = conditionals.guardClosedLine = 0;
    r.names.slots.reset();
    r.names.used = 0;
    r.names.lost = false;
    r.pushed.depth = 0;
    r.pushed.lost = false;
    FindingState& findings = r.findings;
    for (HashFacts& facts : findings.hashFacts) facts.line = 0;
    findings.eventLines.fill(0);
    findings.events.reset();
    findings.judgedThrough = findings.lastEventLine = 0;
    findings.finished = false;
    applyBuildOptions(r, options);
}

ByteSource readingSource(CompilerReading& reading) {
    return ByteSource{&reading, readThrough, cannotRewind};
}

void advanceReading(CompilerReading& reading, long long line) { follow(reading, line); }

ReadStatus readOnThrough(CompilerReading& reading, long long line) {
    CompilerReading& r = reading;
    BlockState& block = r.block;
    while (!r.findings.finished) {
        follow(r, line);
        if (r.conversion.line > line) return ReadStatus::ok;
        if (block.next < block.end) continue;
        if (block.sourceEnded) {
            finishInput(r);
            break;
        }
        // Read on where the conversion stopped (a Ctrl-Z): the compiler
        // reads to the end of the file.
        std::size_t count = 0;
        takeBlock(r, 0);
        const ReadStatus status =
            r.inner.read(r.inner.context, block.bytes, kTextBlockSize, count);
        if (status == ReadStatus::ok) {
            takeBlock(r, count);
        } else {
            block.sourceEnded = true;
            block.failure = status;
        }
    }
    return block.failure;
}

long long settledLine(const CompilerReading& reading) {
    const CompilerReading& r = reading;
    if (r.findings.finished) return std::numeric_limits<long long>::max();
    long long settled = r.conversion.line - 1;
    // A directive's events come when it ends; an identifier's when it ends.
    if (inDirective(r)) settled = std::min(settled, r.directive.line - 1);
    if (r.lexer.identifier.length > 0) settled = std::min(settled, r.lexer.identifier.line - 1);
    return settled;
}

long long lastLineRead(const CompilerReading& reading) { return reading.conversion.line; }

const HashFacts* hashFactsOf(const CompilerReading& reading, long long line) {
    const HashFacts& facts =
        reading.findings.hashFacts[static_cast<std::size_t>(line) % kLinesKept];
    return facts.line == line ? &facts : nullptr;
}

const LineEvents* lineEventsOf(const CompilerReading& reading, long long line) {
    const FindingState& f = reading.findings;
    const std::size_t slot = static_cast<std::size_t>(line) % kLinesKept;
    if (line <= f.judgedThrough || f.eventLines[slot] != line) return nullptr;
    return &f.events[slot];
}

long long lastEventLine(const CompilerReading& reading) { return reading.findings.lastEventLine; }

void markJudged(CompilerReading& reading, long long line) {
    reading.findings.judgedThrough = std::max(reading.findings.judgedThrough, line);
}
