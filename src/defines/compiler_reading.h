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
// Its state is kept by layer, each layer's a record of its own: the block
// of raw bytes, the conversion's lines, line ends and splices, the
// compiler's tokens, the directive being read, the conditional groups, the
// names that conditions use, and what it found for the check.
//
// Line numbers are always the conversion's: a line ends at a line feed.

#include "defines/build_options.h"
#include "defines/condition.h"
#include "defines/spelling_table.h"
#include "io/streams.h"
#include "io/text_input.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

// Budgets of the reading, past which it decides nothing more.
constexpr std::size_t kDeepestNesting = 256;    // deeper groups are not decided
constexpr std::size_t kRememberedNames = 4096;  // names of no grammar spelling, for conditions
constexpr std::size_t kRememberedNameLength = 63;  // as many as C makes significant; longer are not kept
constexpr std::size_t kPushedMacros = 64;          // push_macro without its pop_macro
constexpr std::size_t kBodyKept = 256;             // characters of a directive kept
constexpr std::size_t kLinesKept = 1024;           // lines whose facts wait to be judged
constexpr std::size_t kLinesWaiting = kLinesKept / 2;  // past this, a line is judged as it stands

// ---- What the reading finds, for the check ----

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

// Why the conversion does not look at a #define that the compiler reads.
enum class MissedBecause : std::uint8_t {
    nothing,             // the conversion does look at it, or no reason worth a message
    earlierHash,         // an earlier '#' stands on the line
    loneCarriageReturn,  // it follows a lone CR on the line
    pastKeptCharacters,  // it begins past the characters kept of the line
};

// A directive as written, for messages: "#ifdef", "%:endif", "#pragma push_macro".
constexpr std::size_t kDirectiveSpelled = 24;

// What the compiler's reading found on one line that the check judges it
// by: of each kind only the first, so that a line holding any number of
// directives (joined by lone CRs) costs the same.
struct LineEvents {
    // The #define at the conversion's '#'.
    bool hasDefineAtHash;
    ReadName defineName;
    ReadValue defineValue;
    bool defineFunctionLike;
    bool defineUndecided;  // under a condition the header does not decide
    // A #define of a grammar spelling that the conversion does not look at, and why.
    bool hasMissedDefine;
    ReadName missedName;
    MissedBecause missed;
    // An #undef of a grammar spelling.
    bool hasUndefine;
    ReadName undefinedName;
    // An #else, #elif or #endif without its #if.
    char withoutIf[kDirectiveSpelled];
    // A directive whose operands are followed by more text.
    char tail[kDirectiveSpelled];
    // Something the compiler reads otherwise than the conversion, or that
    // the two compilers read differently: what it is (a name, "##", "R\"").
    bool hasOtherwise;
    ReadName otherwise;
};

// ---- The reading's state, by layer ----

// An #if, #ifdef or #ifndef and the branch it is in.
enum class Region : std::uint8_t { active, skipped, undecided };

struct Conditional {
    long long line;                          // of its #if, #ifdef or #ifndef
    char directive[kDirectiveSpelled];       // as written, for messages: "#ifdef"
    Region region;                           // of the current branch, all enclosing ones included
    long long regionLine;  // the condition that leaves it out or leaves it undecided
    bool parentSkipped;    // the whole conditional stands in a group left out
    bool taken;            // a branch up to the current one is surely taken
    long long takenLine;
    bool undecidedBefore;  // an earlier branch was not decided
    long long undecidedLine;
    bool includeGuard;  // #ifndef X as the header's first directive, on probation
    char guardName[kNameKept];  // X in its one spelling
    std::size_t guardNameLength;
};

// The block of raw bytes being followed, and where it stands in the input.
struct BlockState {
    char bytes[kTextBlockSize + 1];  // a NUL stands after the last byte
    std::size_t next;
    std::size_t end;
    long long start;  // the input's offset of bytes[0]
    bool mayHoldPragma;  // "Pragma" stands somewhere in it
    bool sourceEnded;
    ReadStatus failure;
};

// The conversion's lines, and what the conversion makes of their bytes.
struct ConversionLineState {
    long long line;        // of the byte being read
    long long lineStart;   // the offset where it began
    long long position;    // the offset of the byte being read
    bool afterCtrlZ;       // the conversion reads nothing from here on
    bool hashTaken;        // the conversion's '#' of this line has been (or cannot be) taken
    bool hashSeen;         // a '#' that the conversion takes stood on this line
    bool loneCrAfterHash;  // a lone CR stands after it
};

// Line ends and splices, before the compiler's tokens.
constexpr std::uint8_t kByteOrderMarkSettled = 4;
struct SpliceState {
    bool carriageReturnPending;  // the last byte was a CR
    bool backslashPending;       // a backslash, perhaps with blanks after it
    long long backslashBlanks;
    bool nulInBlanks;
    std::uint8_t byteOrderMark;  // bytes of EF BB BF matched at the start; then settled
};

// Where the compiler stands on its (logical) line.
enum class LinePlace : std::uint8_t {
    lineStart,      // nothing but blanks and comments so far: a '#' begins a directive
    text,           // a line of C text, after its first token
    directiveName,  // after the '#' of a directive, up to the end of its name
    directiveBody,  // the rest of a directive
};

// What the character being read stands in.
enum class Within : std::uint8_t { code, blockComment, lineComment, literal, rawString, headerName };

// A character that the next one may join: the one pending at a time.
enum class Pending : std::uint8_t {
    none,
    slash,    // a '/' in code: a comment may begin
    percent,  // a '%' at a line's start: %: may begin a directive
    star,     // a '*' in a block comment: a '/' ends it
    escape,   // a '\' in a literal: the next character is escaped
};

struct RawStringState {
    bool readingDelimiter;  // up to its '('
    char delimiter[16];
    std::uint8_t delimiterLength;
    std::uint8_t matched;  // characters of its terminator met
};

// The identifier being read in code: only its start is kept, for the few
// identifiers that mean something to this reading.
struct IdentifierState {
    char start[8];
    std::size_t length;  // 0: none is being read
    long long line;      // where it began
};

// The UTF-8 character being read in code.
struct Utf8State {
    long point;
    int bytesToCome;
};

// Where in a directive a header name may begin: the first token of
// #include, or after NAME( in a condition (__has_include, or a macro that
// may stand for it).
enum class HeaderNameAt : std::uint8_t { nowhere, afterName, afterParenthesis };

// The header name being read: <...> (Within::headerName), or "..." read as
// a literal. GCC and Clang read some characters in one differently (GCC
// escapes nothing in it), and tokens read /*, // and quotes otherwise: where
// the compiler may read either (a group left out, a condition that may not
// be evaluated, __has_include defined from outside), such a character is a
// finding.
struct HeaderNameState {
    bool inCondition;  // after NAME(, not of #include
    bool quoted;       // "...", read as a literal
    bool afterSlash;   // the last character was a '/'
    bool differs;      // holds /*, //, a quote or a backslash
};

struct LexerState {
    LinePlace place;
    Within within;
    Pending pending;
    char quote;
    long long commentLine;  // where the comment being read began
    RawStringState raw;
    IdentifierState identifier;
    Utf8State utf8;
    HeaderNameAt headerNameAt;
    HeaderNameState headerName;
};

// Watches the characters of code of a directive's body for ## and its
// digraph %:%:, which paste tokens and so can make any name.
struct PasteWatch {
    char recent[3];  // the last three characters of code since a blank

    void blank() { recent[0] = recent[1] = recent[2] = '\0'; }

    // Takes c: returns whether it ends a paste.
    bool take(char c) {
        const bool pastes = (c == '#' && recent[2] == '#') ||
                            (c == ':' && recent[0] == '%' && recent[1] == ':' && recent[2] == '%');
        recent[0] = recent[1];
        recent[1] = recent[2];
        recent[2] = c;
        return pastes;
    }
};

// The body of a directive, as every path of the reading hands it on: from
// its first token to its last, blanks as written and each comment as one
// blank, kept up to kBodyKept characters. A plain line's body is read where
// it stands in the block; a stepped one is gathered in kept.
struct DirectiveBody {
    const char* text;
    std::size_t length;  // of what is kept
    bool cut;            // longer than what is kept
    bool pastes;         // ## (or %:%:) stands in it, outside a literal
    // While a stepped body is gathered:
    char kept[kBodyKept];
    std::size_t blanksPending;  // blanks and comments after the last character kept
    PasteWatch watch;
};

struct DirectiveState {
    long long number;  // of the directives read so far, this one included
    long long line;
    bool atHash;  // it begins at the conversion's '#'
    bool digraph;
    MissedBecause missed;
    Region region;  // where its '#' stood
    char name[16];
    std::size_t nameLength;
    bool nameLong;
    bool commentPastMessage;  // a comment went on past its #error or #warning line
    DirectiveBody body;
};

struct ConditionalState {
    std::array<Conditional, kDeepestNesting> stack;
    std::size_t depth;
    std::size_t excessDepth;  // groups past the budget: undecided
    long long excessLine;
    Region excessRegion;
    long long excessRegionLine;
    long long directiveCount;  // directives read, for the include guard
    long long guardLine;        // of the include guard taken as true; 0: none
    long long guardClosedLine;  // of the #endif that closed it; 0: still open
};

// A name of no grammar spelling, in its one spelling, remembered for the
// conditions that use it (and, for a name that begins with SG, for the
// macros that the tables cannot hold).
struct RememberedName {
    char text[kRememberedNameLength];
    std::uint8_t length;  // 0: the slot is free
    NameFacts facts;
    long long line;    // of the directive that made the facts; 0: a build option
    long long number;  // that directive's number
};

struct NameState {
    std::unique_ptr<RememberedName[]> slots;  // made when the first name is remembered
    std::size_t used;
    bool lost;  // a name could not be kept: what it is is not known
};

// Calls visit(name) for every name remembered, in no particular order (name
// may be changed where names may).
template <typename Names, typename Visit>
void forEachRememberedName(Names& names, Visit visit) {
    if (!names.slots) return;
    for (std::size_t slot = 0; slot < kRememberedNames; ++slot)
        if (names.slots[slot].length > 0) visit(names.slots[slot]);
}

// Whether the name begins with SG (so is no grammar spelling: a macro no
// table can hold) and stands defined.
inline bool isDefinedOtherSgName(const RememberedName& name) {
    const bool defined = name.facts.knowledge == NameKnowledge::constant ||
                         name.facts.knowledge == NameKnowledge::definedOther;
    return defined && name.length >= 2 && name.text[0] == 'S' && name.text[1] == 'G';
}

// What push_macro saved of a name, for its pop_macro.
struct PushedMacro {
    char name[kRememberedNameLength];  // in its one spelling
    std::uint8_t length;
    bool grammarSpelling;  // saved: the table's state of it; else the remembered facts
    SpellingState spelling;
    long long directive;  // and its directive number, where the table keeps it
    bool remembered;  // the name had facts
    RememberedName facts;
    long long line;  // of the push_macro
    // Whether the compiler pushed it, or still has it, is up to the build
    // (a push or pop of the name under a condition the header does not decide).
    bool uncertain;
};

struct PushState {
    std::array<PushedMacro, kPushedMacros> stack;
    std::size_t depth;
    bool lost;  // a push could not be kept: a pop may give back what is not known
};

// What the compiler's reading is for.
enum class ReadingMode : std::uint8_t {
    // Beside the conversion (--check): a name that neither the header nor
    // the build options define or undefine is up to the build, so what
    // depends on it is undecided.
    check,
    // As the compiler reads the header with the build options given
    // (--preprocess): every other name is undefined, and what the reading
    // cannot decide is a finding.
    preprocess,
};

// What has been found and waits for the check to take it, by line.
struct FindingState {
    std::array<HashFacts, kLinesKept> hashFacts;
    // kLinesKept slots of events, by line, made when the first event comes;
    // a slot's memory is touched only when an event comes for it.
    std::array<long long, kLinesKept> eventLines;  // the line of each slot; 0: none
    std::unique_ptr<LineEvents[]> events;
    long long judgedThrough;               // the check is done with the lines up to here
    long long lastEventLine;               // the last line with an event
    bool finished;                         // the whole input has been followed
};

struct CompilerReading {
    ByteSource inner;          // where the raw bytes come from
    SpellingTable* spellings;  // the compiler's side of it is filled in here
    ReadingMode mode;
    BlockState block;
    ConversionLineState conversion;
    SpliceState splices;
    LexerState lexer;
    DirectiveState directive;
    ConditionalState conditionals;
    NameState names;
    PushState pushed;
    FindingState findings;
};

// Starts a reading of the raw bytes of inner, whose compiler's side goes to
// spellings, in mode, after the build options (which it does not keep).
void initCompilerReading(CompilerReading& reading, ByteSource inner, SpellingTable& spellings,
                         ReadingMode mode = ReadingMode::check, const BuildOptions& options = {});

// The source to decode the header from: it reads inner and lets the reading
// see every block first.
ByteSource readingSource(CompilerReading& reading);

// Follows the bytes read so far up to the end of line (its line feed).
void advanceReading(CompilerReading& reading, long long line);

// Once the conversion has stopped reading (at the end of its input, or a
// Ctrl-Z): reads on and follows up to the end of line. Returns ok while the
// input goes on; end when it has been followed to its end and what was open
// there closed; or the input's failure (then the reading is finished too).
ReadStatus readOnThrough(CompilerReading& reading, long long line);

// The last line whose facts and events are complete.
long long settledLine(const CompilerReading& reading);

// The last line that the reading has reached.
long long lastLineRead(const CompilerReading& reading);

// The facts of line's '#', when the conversion takes a '#' on it (valid
// for lines that the check has not yet done with).
const HashFacts* hashFactsOf(const CompilerReading& reading, long long line);

// The events of line, or nullptr when it has none.
const LineEvents* lineEventsOf(const CompilerReading& reading, long long line);

// The last line that has events (0 when none has).
long long lastEventLine(const CompilerReading& reading);

// The check is done with line and every line before it: their events are
// let go, and an event that comes for one of them later goes with the
// first line after them.
void markJudged(CompilerReading& reading, long long line);
