#pragma once
// What the compiler and the conversion each make of every name that the
// grammar can take: "SG" and two or three digits (1,100 spellings of a
// signal group: SG03 and SG003 are one group, but two names to the
// compiler), each with an underscore and one or two digits (110 spellings
// of a detector). The spellings are bounded, so a fixed table holds them
// whatever the header; a group's detectors get their room when the first of
// them is met, so that a header of a few defines touches a few pages only.

#include <cstddef>
#include <cstdint>
#include <memory>

constexpr int kGroupSpellings = 1100;    // SG00 to SG99, SG000 to SG999
constexpr int kDetectorSpellings = 110;  // _0 to _9, _00 to _99

// Where one spelling stands in the table.
struct SpellingKey {
    int group;     // 0 to kGroupSpellings - 1
    int detector;  // 0 to kDetectorSpellings - 1, or -1 for the signal group itself
};

// The key of name (length characters, not NUL-terminated) when it is a
// spelling of the grammar's: false for any other name.
bool spellingKeyOf(const char* name, size_t length, SpellingKey& key);

// Writes the spelling of key to out (at least 9 characters of room, NUL
// included).
void spellKey(const SpellingKey& key, char* out);

// A spelling as one number, for lists that must stay small: its place in
// the order of the table (a group, then its detectors), from 0.
inline int spellingPlace(const SpellingKey& key) {
    return key.group * (kDetectorSpellings + 1) + key.detector + 1;
}
inline SpellingKey spellingAtPlace(int place) {
    return SpellingKey{place / (kDetectorSpellings + 1), place % (kDetectorSpellings + 1) - 1};
}

// The numbers that a key stands for.
int groupNumberOf(const SpellingKey& key);
int detectorNumberOf(const SpellingKey& key);

// What the compiler's reading of the header has made of a name.
enum class CompilerState : std::uint8_t {
    none,       // never defined by the header
    defined,    // defined: its value as the flags say
    undefined,  // defined and forgotten again (#undef)
    undecided,  // defined or forgotten under a condition the header does not decide
};

struct SpellingState {
    long long compilerLine;       // where the compiler last defined or forgot it; 0: a build option
    long long convLine;           // where the conversion last converted it; 0: never
    std::int32_t compilerNumber;  // the value, when it is an integer in range
    std::int16_t convIndex;       // the index the conversion last gave it
    CompilerState compilerState;
    std::uint8_t flags;
};

// SpellingState::flags
constexpr std::uint8_t kReported = 1;       // a finding named it: not compared at the end
constexpr std::uint8_t kIntegerValue = 2;   // the compiler's value is one integer constant
                                            // (also within parentheses)
constexpr std::uint8_t kPlainInteger = 4;   // without a suffix, usable in #if
constexpr std::uint8_t kNumberInRange = 8;  // compilerNumber holds the value whole
constexpr std::uint8_t kFunctionLike = 16;  // a macro with parameters

struct SpellingBlock;  // one group spelling and its detector spellings

// Whether the table also keeps, for each spelling, the number of the
// directive that last defined or forgot it: --preprocess writes the macros
// it keeps in that order. The check has no use for it, and keeps its table
// smaller without it.
enum class DirectiveOrder { notKept, kept };

struct SpellingTable {
    // By group key; empty until the group or one of its detectors is touched.
    std::unique_ptr<std::unique_ptr<SpellingBlock>[]> blocks;
    // With DirectiveOrder::kept, by group key, made with the group's block:
    // the directive number of the group's spelling (at 0) and of each of its
    // detector spellings (at 1 + detector key).
    std::unique_ptr<std::unique_ptr<long long[]>[]> directives;
};

void initSpellingTable(SpellingTable& table, DirectiveOrder order = DirectiveOrder::notKept);

// The state of key, made when it is first asked for.
SpellingState& spellingState(SpellingTable& table, const SpellingKey& key);

// The state of key, or nullptr when it was never touched.
const SpellingState* findSpellingState(const SpellingTable& table, const SpellingKey& key);

// The number of the directive that last defined or forgot key (made, as 0,
// with its state); nullptr where the table does not keep the order.
long long* spellingDirective(SpellingTable& table, const SpellingKey& key);

// Calls visit(key, state) for every spelling touched, in no particular order
// (state may be changed where table may).
template <typename Table, typename Visit>
void forEachSpelling(Table& table, Visit visit);

// Calls visit(key, state, directive) for every spelling touched, as
// forEachSpelling does, with the number of its directive (0 where the table
// does not keep the order), and gives back the room of each group once its
// spellings are visited: what is made of them may take that room.
template <typename Visit>
void takeEachSpelling(SpellingTable& table, Visit visit);

// ---- implementation of the template ----

struct SpellingBlock {
    SpellingState group;
    SpellingState detectors[kDetectorSpellings];
    bool detectorTouched[kDetectorSpellings];
};

template <typename Table, typename Visit>
void forEachSpelling(Table& table, Visit visit) {
    for (int group = 0; group < kGroupSpellings; ++group) {
        auto* const block = table.blocks[static_cast<size_t>(group)].get();
        if (block == nullptr) continue;
        visit(SpellingKey{group, -1}, block->group);
        for (int detector = 0; detector < kDetectorSpellings; ++detector)
            if (block->detectorTouched[detector])
                visit(SpellingKey{group, detector}, block->detectors[detector]);
    }
}

template <typename Visit>
void takeEachSpelling(SpellingTable& table, Visit visit) {
    for (int group = 0; group < kGroupSpellings; ++group) {
        std::unique_ptr<SpellingBlock>& block = table.blocks[static_cast<size_t>(group)];
        if (!block) continue;
        const long long* directives =
            table.directives ? table.directives[static_cast<size_t>(group)].get() : nullptr;
        visit(SpellingKey{group, -1}, block->group, directives ? directives[0] : 0);
        for (int detector = 0; detector < kDetectorSpellings; ++detector)
            if (block->detectorTouched[detector])
                visit(SpellingKey{group, detector}, block->detectors[detector],
                      directives ? directives[1 + detector] : 0);
        block.reset();
        if (table.directives) table.directives[static_cast<size_t>(group)].reset();
    }
}
