#pragma once
// What the controller's C compiler keeps of a header (tabelsmid
// --preprocess): the macros of signal groups and detectors that stand at its
// end, read as `cc -undef -dM -E -x c` reads the header with the build's -D
// and -U options: comments, continuations, conditions, #undef, push_macro
// and pop_macro. A header with build options (#ifdef PRIO around a few
// detectors) is then converted as the build that compiles it reads it: one
// configuration, not every branch of it.

#include "defines/build_options.h"
#include "defines/define_grammar.h"
#include "defines/pass_result.h"
#include "io/messages.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

struct TextInput;

// A table entry in little room: a header may keep as many macros as there
// are spellings (some 122,000), and their list must stay within the fixed
// memory of the reading.
struct KeptEntry {
    std::int16_t sgn;
    std::int16_t dtn;
    std::int16_t index;
    operator DefineEntry() const { return DefineEntry{sgn, dtn, index}; }
};

// A macro that the tables take: its table entry, and where it was defined.
struct KeptMacro {
    long long directive;  // the number of its #define, in the order of the header
    long long line;       // 0: a -D option
    DefineKind kind;      // signalGroup or detector
    KeptEntry entry;
};

// Why the tables cannot hold a macro whose name begins with SG.
enum class Unfit : unsigned char {
    name,          // a name of another form than SGnn, SGnnn, SGnn_d
    notInteger,    // its value is no integer constant
    parameters,    // a macro with parameters
    indexTooLarge, // its value is above the largest index of its table
};

// A header may hold as many of them as there are spellings (some 122,000),
// so each is small: its name is a number (see unfitMacroDiagnostic).
struct UnfitMacro {
    long long directive;
    long long line;
    std::int32_t name;  // 1 + spellingPlace of its spelling; -1 - its place in
                        // KeptHeader::otherNames
    Unfit why;
    DefineKind kind;  // signalGroup or detector, for indexTooLarge
};

// What the compiler keeps of a header, in the order of the definitions.
// In pieces, not one block: the pieces reuse the room that the reading's
// table gives back as its macros are taken, so the two are not both held.
using KeptMacros = std::deque<KeptMacro>;
using UnfitMacros = std::deque<UnfitMacro>;

struct KeptHeader {
    KeptMacros kept;
    UnfitMacros unfit;
    // The names of other forms that begin with SG, as the messages name
    // them: no more than the names the reading remembers.
    std::vector<std::string> otherNames;
    bool empty;  // the header has not a byte
};

// Reads input to its end as the compiler does with options, and writes, in
// line order, a finding (TS604) for each place where the reading cannot
// follow the compiler (a condition it cannot decide, a budget exceeded, a
// construct the compilers read differently) and for a conditional without
// its #if or #endif (TS512, TS513, which the compiler refuses). Returns
// refused when it wrote any, with their number; else passed, with header
// holding what the compiler keeps; or the failure of reading, whose message
// has been written.
PassResult readKeptMacros(TextInput& input, const char* inputName, const BuildOptions& options,
                          KeptHeader& header);

// The message of a macro that the tables cannot hold: the grammar's where
// one fits (a name it would read as malformed, an index above the largest),
// else TS601 to TS603.
Diagnostic unfitMacroDiagnostic(const char* inputName, const KeptHeader& header,
                                const UnfitMacro& macro);

// For --check --preprocess: judges what the compiler keeps of input with
// options, writing what --preprocess counts (the findings above, the
// macros the tables cannot hold) and, in the order of the definitions, the
// signal groups, detectors and indexes given twice; then the detectors
// without their signal group, the verdicts of the check before conversion
// on what is kept, and the summary. Returns as checkWholeHeader does.
PassResult checkKeptMacros(TextInput& input, const char* inputName, const BuildOptions& options);

// ---- The messages of --preprocess ----

// TS601: name begins with SG, but is no SGnn, SGnnn or SGnn_d.
Diagnostic nameOfOtherFormFinding(const char* inputName, long long line, const char* name);
// TS602: the value of name is no integer constant.
Diagnostic valueNotIntegerFinding(const char* inputName, long long line, const char* name);
// TS603: name is a macro with parameters.
Diagnostic macroWithParametersFinding(const char* inputName, long long line, const char* name);
// TS604: the reading cannot follow the compiler here, because of what.
Diagnostic cannotFollowFinding(const char* inputName, long long line, const char* what);
