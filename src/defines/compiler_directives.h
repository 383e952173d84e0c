#pragma once
// The directives of the compiler's reading of the header (see
// compiler_reading.h). compiler_reading.cpp reads the bytes, on a path that
// steps through each byte and on a fast path that reads a plain line whole;
// both collect a directive in one form (DirectiveState: its name, and its
// body made by the functions below) and hand it to finishDirective, which
// decides what it does to the conditional groups, to the names that
// conditions use and to the table of signal-group and detector names.

#include "defines/compiler_reading.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <string_view>

// The classes of the bytes of a line, as the compiler reads them.
enum ByteClass : unsigned char {
    kBlank = 1,       // a blank within a line, as the compiler reads it (a NUL is one)
    kIdentifier = 2,  // a letter, digit, '_', '$' or a byte of a UTF-8 character
};

constexpr std::array<unsigned char, 256> makeByteClasses() {
    std::array<unsigned char, 256> classes{};
    for (int c : {' ', '\t', '\f', '\v', '\0'}) classes[static_cast<unsigned char>(c)] = kBlank;
    for (int c = 0; c < 256; ++c)
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
            c == '_' || c == '$' || c >= 0x80)
            classes[static_cast<unsigned char>(c)] = kIdentifier;
    return classes;
}

inline constexpr std::array<unsigned char, 256> kByteClasses = makeByteClasses();

inline bool isBlank(unsigned char c) { return kByteClasses[c] == kBlank; }
inline bool isIdentifierCharacter(unsigned char c) { return kByteClasses[c] == kIdentifier; }

// The operator that can push and pop macros from C text or a macro's body,
// where no directive shows it.
inline constexpr std::string_view kPragmaOperator = "_Pragma";

// ---- The body of a directive, the same on every path ----

// Starts gathering a body, character by character.
inline void startGatheredBody(DirectiveBody& body) {
    body.text = body.kept;
    body.length = 0;
    body.cut = body.pastes = false;
    body.blanksPending = 0;
    body.watch.blank();
}

// Keeps what fits of count characters: the rest is cut.
inline void keepBodyText(DirectiveBody& body, const char* text, std::size_t count) {
    const std::size_t room = kBodyKept - body.length;
    if (count > room) body.cut = true;
    count = std::min(count, room);
    std::memcpy(body.kept + body.length, text, count);
    body.length += count;
}

// The blanks before a character are kept, those at the start and the end
// are not.
inline void keepPendingBlanks(DirectiveBody& body) {
    if (body.length > 0 && body.blanksPending > 0) {
        const std::size_t room = kBodyKept - body.length;
        if (body.blanksPending > room) body.cut = true;
        const std::size_t count = std::min(body.blanksPending, room);
        std::memset(body.kept + body.length, ' ', count);
        body.length += count;
    }
    body.blanksPending = 0;
}

// A character of a token of the body (not within a literal).
inline void appendBodyCode(DirectiveBody& body, unsigned char c) {
    keepPendingBlanks(body);
    if (body.watch.take(static_cast<char>(c))) body.pastes = true;
    const char character = static_cast<char>(c);
    keepBodyText(body, &character, 1);
}

// A character within a string or character literal of the body.
inline void appendBodyLiteral(DirectiveBody& body, unsigned char c) {
    keepPendingBlanks(body);
    body.watch.blank();
    const char character = c == 0 ? ' ' : static_cast<char>(c);
    keepBodyText(body, &character, 1);
}

// A blank, or a comment, which the compiler reads as a blank.
inline void appendBodyBlank(DirectiveBody& body) {
    ++body.blanksPending;
    body.watch.blank();
}

// Whether the characters of code [begin, end), without literals, paste.
inline bool pastesIn(const char* begin, const char* end) {
    PasteWatch watch{};
    for (const char* p = begin; p < end; ++p) {
        if (isBlank(static_cast<unsigned char>(*p)))
            watch.blank();
        else if (watch.take(*p))
            return true;
    }
    return false;
}

// The body of a plain line, [begin, end) from its first token to its last,
// read where it stands.
inline void viewBody(DirectiveBody& body, const char* begin, const char* end) {
    const std::size_t count = static_cast<std::size_t>(end - begin);
    body.text = begin;
    body.length = std::min(count, kBodyKept);
    body.cut = count > kBodyKept;
    // Only a '#' or a '%' begins a paste.
    body.pastes = (std::memchr(begin, '#', count) != nullptr ||
                   std::memchr(begin, '%', count) != nullptr) &&
                  pastesIn(begin, end);
}

// The first character of text (length characters) that is no blank.
inline std::size_t skipBodyBlanks(const char* text, std::size_t at, std::size_t length) {
    while (at < length && isBlank(static_cast<unsigned char>(text[at]))) ++at;
    return at;
}

// A character of the directive's name: false when c ends the name.
inline bool takeDirectiveNameCharacter(DirectiveState& directive, unsigned char c) {
    if (!isIdentifierCharacter(c)) return false;
    if (directive.nameLength < sizeof directive.name)
        directive.name[directive.nameLength++] = static_cast<char>(c);
    else
        directive.nameLong = true;
    return true;
}

// ---- Regions ----

// Where a group stands: kept, left out or undecided, and the condition that
// makes it so.
struct RegionAt {
    Region region;
    long long line;
};

// The region of what is read now.
RegionAt currentRegion(const CompilerReading& reading);

// Whether name (length characters) begins with SG, as every name of a
// signal group or detector does.
bool startsWithSg(const char* name, std::size_t length);

// Whether the compiler may read a header name where the directive being
// read has one: as its first token (#include), or after NAME( (in #if and
// #elif), as afterParenthesis says. Not where it surely reads the
// directive's tokens: an #if in a group left out, an #elif after a branch
// taken.
bool mayReadHeaderName(const CompilerReading& reading, bool afterParenthesis);

// The header name of the directive being read holds a character that the
// compiler may read otherwise: a finding at the directive's line.
void noteHeaderNameReadOtherwise(CompilerReading& reading);

// Does what the directive just read does.
void finishDirective(CompilerReading& reading);

// Does what the build options do, in their order, as if before line 1.
void applyBuildOptions(CompilerReading& reading, const BuildOptions& options);

// ---- Events for the check (compiler_reading.cpp keeps them) ----

// The #define of name at the conversion's '#' on line.
void noteDefineAtHash(CompilerReading& reading, long long line, const char* name,
                      std::size_t length, const ReadValue& value, bool functionLike,
                      bool undecided);

// A #define of name, beginning with SG, that the conversion does not look at.
void noteDefineElsewhere(CompilerReading& reading, long long line, const char* name,
                         std::size_t length, MissedBecause missed);

// An #undef of a grammar spelling.
void noteUndefine(CompilerReading& reading, long long line, const char* name, std::size_t length);

// #else, #elif or #endif (as written) without its #if.
void noteWithoutIf(CompilerReading& reading, long long line, const char* directive);

// The directive (as written) has more text after its operands.
void noteTail(CompilerReading& reading, long long line, const char* directive);

// Something that the compiler reads otherwise than the conversion, or that
// the compilers read differently: what it is, as written.
void noteOtherwise(CompilerReading& reading, long long line, const char* what,
                   std::size_t length);
