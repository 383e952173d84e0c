#pragma once
// The grammar of the defines that number signal groups and detectors in the
// controller's header (kruisdef.h):
//
//   #define SG03     7    signal group 03 has the internal index 7
//   #define SG03_12  34   detector 12 of signal group 03 has the index 34
//
// The internal index is the position under which the controller software
// keeps that signal group or detector in its arrays; the conversion tables
// map it back to the numbers that people use.

#include <cstddef>

// What one line of the header is to this tool.
enum class DefineKind : signed char {
    ignored = 0,      // not a define of a signal group or detector
    detector = 1,     // a detector define: sgn, dtn and index are set
    signalGroup = 2,  // a signal-group define: sgn and index are set
    error = -1,       // malformed; its diagnostic has been written
};

// The values of one define.
struct DefineEntry {
    int sgn;    // signal group number, 0 to 999
    int dtn;    // detector number within its signal group, 0 to 99
    int index;  // the define's value: 0 to 999 for a signal group, 0 to 256 for a detector
};

// The ranges that the grammar lets through: two or three digits of a signal
// group number, one or two of a detector number, and the indexes that the
// controller's tables hold.
constexpr int kLargestSignalGroupNumber = 999;
constexpr int kLargestDetectorNumber = 99;
constexpr int kLargestSignalGroupIndex = 999;
constexpr int kLargestDetectorIndex = 256;
constexpr int kSignalGroupNumbers = kLargestSignalGroupNumber + 1;
constexpr int kDetectorNumbers = kLargestDetectorNumber + 1;

// Why a define is malformed: each has a diagnostic of its own.
enum class Malformation : unsigned char {
    none,
    groupDigits,  // SG not followed by two digits
    groupIndexMissing,
    groupIndexNotDecimal,  // 0x1F, 7abc
    groupIndexTooLarge,
    detectorGroupDigits,
    detectorNumberTooLong,  // three digits after the underscore
    detectorIndexMissing,
    detectorIndexNotDecimal,
    detectorIndexTooLarge,
    cutByLineLimit,  // the define runs past the characters kept of its line
};

// Classifies line (read up to its first NUL) and fills entry as DefineKind
// says; for error, sets malformation. Writes nothing.
DefineKind classifyDefine(const char* line, DefineEntry& entry, Malformation& malformation);

// The diagnostic of a malformed define on line lineNumber of inputName:
// "<inputName> (<lineNumber>) : <text>" in the classic form, with a text and
// a code of its own for each Malformation, TS101 to TS110 in their order.
struct Diagnostic;
Diagnostic malformationDiagnostic(const char* inputName, long long lineNumber,
                                  Malformation malformation);

// Classifies line, the lineNumber-th line of inputName, as classifyDefine
// does, and writes the diagnostic of a malformed define.
DefineKind parseDefineLine(const char* inputName, long long lineNumber, const char* line,
                           DefineEntry& entry);

// Why a line that the grammar classified as ignored may still be meant as a
// define of a signal group or detector, which the conversion then silently
// leaves out.
enum class UnreadDefine {
    none,
    separatedHash,  // "# define SG..": blanks between the '#' and "define"
    unreadName,     // "#define SG.." with a name that is not SGnn or SGnn_d
};

// Tells whether line, which the grammar classified as ignored, is one of
// the defines of UnreadDefine.
UnreadDefine findUnreadDefine(const char* line);

// Where the name and the index of the define on a line stand, as the grammar
// reads them: the name from "SG" up to the end of its signal group number
// (and detector number), the index as the run of digits after the blanks
// that follow it.
struct DefineSpelling {
    const char* name;
    size_t nameLength;
    const char* index;
    size_t indexLength;
};

// Spells the define on line, which the grammar classified as a signal group
// or detector: false for any other line.
bool spellDefine(const char* line, DefineSpelling& spelling);

// Whether the define on line would go on past its last character: line is
// the kept beginning of a longer line (length characters), and from its
// first '#' it holds "#define", optional whitespace and "SG", after which
// the name, the whitespace after the name, or the index digits run up to
// its end; or it ends before even that much is there (inside "#define",
// the whitespace after it, or "SG"). What such a define would convert to,
// if anything, is unknown.
bool defineRunsIntoCut(const char* line, size_t length);

// How many bytes past the end of a line classifyCommonDefine may read.
constexpr size_t kCommonDefinePadding = 16;

// Classifies line as parseDefineLine would, but only when it has the shape
// of nearly every define in a header ("#define SG03_12   34": "#define",
// one space, a name, spaces, an index of one to three digits, all well
// formed) or is plainly no define of the grammar ("#define TMAX 3"), and
// faster: returns true and sets kind, and entry as kind says. Returns false
// for any other line, which parseDefineLine must then classify; never writes
// a diagnostic. The line ends at its first NUL or line feed; a CR LF may
// end it instead of a line feed alone. Reads up to kCommonDefinePadding
// bytes past that end.
bool classifyCommonDefine(const char* line, DefineKind& kind, DefineEntry& entry);
