#pragma once
// The header as the controller's C compiler reads it. The conversion reads
// a header line by line; the compiler runs the C preprocessor over it:
// comments, conditional groups, #undef, line splices, integer constants in
// octal, a lone CR as a line end. This reading follows the preprocessor over
// the raw bytes of the header, block by block as they are read, with a
// fixed amount of state (it keeps no line), and tells for each line of the
// conversion what the compiler makes of it.
//
// It sits between the input and its text-mode decoder (readingSource): it
// sees every byte, also those that the conversion never sees (after a
// Ctrl-Z, past the characters kept of a long line, after a NUL), and lags
// the conversion's reading by at most a line, so that a check can judge
// each line of the conversion together with the compiler's reading of it.
//
// Line numbers are always the conversion's: a line ends at a line feed.

#include "defines/condition.h"
#include "defines/spelling_table.h"
#include "io/streams.h"
#include "io/text_input.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>

// What the compiler makes of the '#' that the conversion takes on a line
// (its first, when it stands within the characters kept and before a NUL).
enum class HashContext : std::uint8_t {
    none,       // the line has no such '#'
    comment,    // it stands in a comment
    skipped,    // it begins a directive in a group that a decided condition leaves out
    undecided,  // it begins a directive under a condition the header does not decide
    notFirst,   // it is not the first thing on its line (in a string, after code)
    directive,  // it begins a directive that the compiler reads
};

// What the directive at that '#' turned out to be.
enum class HashDirective : std::uint8_t {
    unknown,      // not (yet) a directive that has ended
    sgDefine,     // #define of a name that begins with SG (or of no name at all)
    otherDefine,  // #define of another name
    other,        // any other directive
};

struct HashFacts {
    long long line;
    HashContext context;
    long long contextLine;  // where the comment began, or the condition that decides
    HashDirective directive;
};

// A name as the compiler read it, for messages.
constexpr std::size_t kNameKept = 64;
struct ReadName {
    char text[kNameKept + 4];  // NUL-terminated; "..." after kNameKept characters
    std::size_t length;        // of the whole name
};

// The value of a #define, as the compiler reads it.
constexpr std::size_t kValueShown = 80;
struct ReadValue {
    char text[kValueShown + 4];  // comments and runs of blanks as one space, trimmed;
                                 // "..." after kValueShown characters
    bool isInteger;              // one integer constant
    bool hasSuffix;
    long long number;  // its value, when isInteger
};

// Something the compiler does with a signal-group or detector name (a name
// that begins with SG), on the line where its directive begins.
enum class ReadingEventKind : std::uint8_t {
    defineAtHash,     // the #define at the conversion's '#'
    defineElsewhere,  // a #define that the conversion does not look at
    undefine,         // #undef of a name of the grammar's forms
    pragmaMacro,      // push_macro or pop_macro of a name
    withoutIf,        // #else, #elif or #endif without its #if (name: the directive)
    readOtherwise,    // something the two compilers read differently (name: what)
};

// Why the conversion does not look at a #define that the compiler reads.
enum class MissedBecause : std::uint8_t {
    nothing,             // the conversion does look at it, or no reason worth a message
    earlierHash,         // an earlier '#' stands on the line
    loneCarriageReturn,  // it follows a lone CR on the line
    pastKeptCharacters,  // it begins past the characters kept of the line
};

struct ReadingEvent {
    ReadingEventKind kind;
    long long line;
    ReadName name;
    ReadValue value;       // defineAtHash, defineElsewhere
    bool functionLike;     // defineAtHash, defineElsewhere
    bool undecided;        // under a condition the header does not decide
    MissedBecause missed;  // defineElsewhere
};

// An #if, #ifdef or #ifndef and the branch it is in.
enum class Region : std::uint8_t { active, skipped, undecided };

struct Conditional {
    long long line;        // of its #if, #ifdef or #ifndef
    char directive[12];    // as written, for messages: "#ifdef"
    Region region;         // of the current branch, all enclosing ones included
    long long regionLine;  // the condition that leaves it out or leaves it undecided
    bool parentSkipped;    // the whole conditional stands in a group left out
    bool taken;            // a branch up to the current one is surely taken
    long long takenLine;
    bool undecidedBefore;  // an earlier branch was not decided
    long long undecidedLine;
    bool includeGuard;  // #ifndef X as the header's first directive, on probation
    ReadName guardName;
};

// Budgets of the reading, past which it decides nothing more.
constexpr std::size_t kDeepestNesting = 256;    // deeper groups are not decided
constexpr std::size_t kRememberedNames = 1024;  // names other than SG.. kept for conditions
constexpr std::size_t kBodyKept = 256;          // characters of a directive kept
constexpr std::size_t kHashFactsKept = 1024;    // lines whose facts wait to be judged

// A name other than a signal group's or detector's, remembered for the
// conditions that use it.
struct RememberedName {
    char text[32];
    std::uint8_t length;  // 0: the slot is free
    NameFacts facts;
};

struct CompilerReading {
    ByteSource inner;          // where the raw bytes come from
    SpellingTable* spellings;  // the compiler's side of it is filled in here

    // The raw bytes read and not yet followed, and where they stand in the input.
    char buffer[kTextBlockSize + 1];  // a NUL stands after the last byte
    std::size_t next;
    std::size_t end;
    long long blockStart;  // the input's offset of buffer[0]
    bool sourceEnded;
    ReadStatus failure;

    // The conversion's lines.
    long long line;              // of the byte being read
    long long lineStart;         // the offset where it began
    long long position;          // the offset of the byte being read
    bool afterCtrlZ;             // the conversion reads nothing from here on
    bool conversionHashTaken;    // the conversion's '#' of this line has been (or cannot be)
    bool conversionHashSeen;     // a '#' the conversion takes stood on this line
    bool loneCrAfterHash;        // a lone CR stands after it
    bool carriageReturnPending;  // the last byte was a CR

    // Line splices and the compiler's lines.
    bool backslashPending;
    long long backslashBlanks;
    bool nulInBlanks;
    int byteOrderMarkMatched;  // of EF BB BF at the start: 0 to 3, then 4 when settled

    // The compiler's tokens.
    std::uint8_t lexState;  // see compiler_reading.cpp
    std::uint8_t within;
    bool slashPending;
    bool starPending;
    bool percentPending;
    bool escapePending;
    char quote;
    long long commentLine;
    bool rawString;            // within a raw string literal
    bool rawReadingDelimiter;  // up to its '('
    char rawDelimiter[16];
    std::size_t rawDelimiterLength;
    std::size_t rawMatched;        // characters of its terminator met
    char identifier[8];            // the start of the identifier being read, if any
    std::size_t identifierLength;  // how much of it has been read (0: none)
    long long identifierLine;      // where it began
    long unicodePoint;             // of the UTF-8 character being read in code
    int unicodeBytesToCome;        // its continuation bytes still to read
    bool directivePastes;          // a ## stands in the directive's body
    bool lastBodyHash;             // the last character of the body was a '#', no blank after it

    // The directive being read.
    long long directiveLine;
    bool directiveAtHash;
    MissedBecause directiveMissed;
    Region directiveRegion;
    char directiveName[16];
    std::size_t directiveNameLength;
    bool directiveNameLong;
    bool directiveDigraph;
    char body[kBodyKept];
    std::size_t bodyLength;
    bool bodyLong;
    bool spacePending;
    long long directiveCount;

    // Conditional groups.
    std::array<Conditional, kDeepestNesting> conditionals;
    std::size_t depth;
    std::size_t excessDepth;  // groups past the budget: undecided
    long long excessLine;
    Region excessRegion;
    long long excessRegionLine;

    // Names for conditions.
    std::unique_ptr<RememberedName[]> names;
    std::size_t namesUsed;

    // What has been found, for the check to take.
    std::array<HashFacts, kHashFactsKept> hashFacts;
    std::deque<ReadingEvent> events;
    bool finished;  // the whole input has been followed
};

// Starts a reading of the raw bytes of inner, whose compiler's side goes to
// spellings.
void initCompilerReading(CompilerReading& reading, ByteSource inner, SpellingTable& spellings);

// The source to decode the header from: it reads inner and lets the reading
// see every block first.
ByteSource readingSource(CompilerReading& reading);

// Follows the bytes read so far up to the end of line (its line feed).
void advanceReading(CompilerReading& reading, long long line);

// Reads the rest of the input and follows it to its end, then closes what
// is open: returns end, or the input's failure.
ReadStatus finishReading(CompilerReading& reading);

// The last line whose facts and events are complete.
long long settledLine(const CompilerReading& reading);

// The facts of line's '#', when the conversion takes a '#' on it (valid
// for lines up to settledLine, until kHashFactsKept lines later).
const HashFacts* hashFactsOf(const CompilerReading& reading, long long line);

// The events on lines up to the settled line are at the front of events,
// in line order; the check takes them from there.
