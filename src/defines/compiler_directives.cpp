#include "defines/compiler_directives.h"

#include "defines/identifier.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

namespace {

using Reading = CompilerReading;

// ---- Regions ----

// The region around the innermost conditional.
RegionAt parentRegion(const Reading& r) {
    const ConditionalState& conditionals = r.conditionals;
    if (conditionals.depth > 1) {
        const Conditional& parent = conditionals.stack[conditionals.depth - 2];
        return RegionAt{parent.region, parent.regionLine};
    }
    return RegionAt{Region::active, 0};
}

// ---- Names, in their one spelling ----

// The name of length bytes at text in its one spelling (see identifier.h),
// at spelled (text itself, or out): false when it cannot be kept. A name
// that the compilers read differently is a finding at the directive's line.
bool spellName(Reading& r, const char* text, std::size_t length, char (&out)[kRememberedNameLength],
               const char*& spelled, std::size_t& spelledLength) {
    switch (spellIdentifier(text, length, out, sizeof out, spelled, spelledLength)) {
    case NameSpelling::kept: return true;
    case NameSpelling::tooLong: return false;
    case NameSpelling::doubtful: break;
    }
    noteOtherwise(r, r.directive.line, text, length);
    return false;
}

// Where the compiler reads the header with the build options given, what
// this reading cannot follow (a condition it cannot decide, a budget
// exceeded) is a finding: what the compiler makes of the header is then not
// known.
void noteUndecidable(Reading& r, long long line, const char* what, std::size_t length) {
    if (r.mode == ReadingMode::preprocess) noteOtherwise(r, line, what, length);
}

void noteUndecidable(Reading& r, long long line, const char* what) {
    noteUndecidable(r, line, what, std::strlen(what));
}

std::size_t nameSlot(const char* name, std::size_t length) {
    std::size_t hash = 14695981039346656037u;  // FNV-1a
    for (std::size_t i = 0; i < length; ++i)
        hash = (hash ^ static_cast<unsigned char>(name[i])) * 1099511628211u;
    return hash % kRememberedNames;
}

// The slot of the name (in its one spelling), or of the free place where it
// would go; nullptr when it is not there and there is no room.
RememberedName* findName(const Reading& r, const char* name, std::size_t length) {
    if (!r.names.slots) return nullptr;
    for (std::size_t probe = 0, slot = nameSlot(name, length); probe < kRememberedNames;
         ++probe, slot = (slot + 1) % kRememberedNames) {
        RememberedName& entry = r.names.slots[slot];
        if (entry.length == 0) return &entry;
        if (entry.length == length && std::memcmp(entry.text, name, length) == 0) return &entry;
    }
    return nullptr;
}

// Remembers what the header (or a build option: line 0) made of the name of
// length bytes at text (as written), for the conditions that use it. A name
// that cannot be kept stays unknown: up to the build, so undecided wherever
// a condition uses it.
void rememberName(Reading& r, const char* text, std::size_t length, NameFacts facts,
                  long long line, long long number) {
    NameState& names = r.names;
    char room[kRememberedNameLength];
    const char* name = nullptr;
    std::size_t nameLength = 0;
    if (!spellName(r, text, length, room, name, nameLength)) {
        names.lost = true;
        // A macro the tables may be meant to hold cannot be followed.
        if (startsWithSg(text, length)) noteUndecidable(r, line, text, length);
        return;
    }
    if (!names.slots) {
        // Only the lengths need to start at zero (a free slot).
        names.slots.reset(new RememberedName[kRememberedNames]);
        for (std::size_t slot = 0; slot < kRememberedNames; ++slot) names.slots[slot].length = 0;
    }
    RememberedName* entry = findName(r, name, nameLength);
    // A nearly full table would make every search long: past three
    // quarters, new names are not kept (and stay up to the build).
    if (entry == nullptr || (entry->length == 0 && names.used >= kRememberedNames / 4 * 3)) {
        names.lost = true;
        if (startsWithSg(text, length)) noteUndecidable(r, line, text, length);
        return;
    }
    if (entry->length == 0) {
        ++names.used;
        std::memcpy(entry->text, name, nameLength);
        entry->length = static_cast<std::uint8_t>(nameLength);
    }
    entry->facts = facts;
    entry->line = line;
    entry->number = number;
}


// Whether the name (in its one spelling) is reserved to the compiler: it
// begins with two underscores, or one and a capital.
bool isReservedName(const char* name, std::size_t length) {
    return length >= 2 && name[0] == '_' && (name[1] == '_' || (name[1] >= 'A' && name[1] <= 'Z'));
}

// What a name is that the header and the build options never defined: up
// to the build beside the conversion; for the compiler with the options
// given, undefined unless a name was lost (then it may have been that one)
// or the name is the compiler's own. Of those, every C compiler defines
// __FILE__, __LINE__, __DATE__ and __TIME__, and none defines __cplusplus;
// the others (__STDC__, __STDC_VERSION__, _WIN32, __GNUC__, ...) differ
// from compiler to compiler and from build to build.
NameFacts neverDefined(const Reading& r, const char* name, std::size_t length) {
    if (r.mode == ReadingMode::check) return NameFacts{NameKnowledge::unknown, 0};
    if (isReservedName(name, length)) {
        const std::string_view reserved(name, length);
        if (reserved == "__cplusplus") return NameFacts{NameKnowledge::undefined, 0};
        if (reserved == "__FILE__" || reserved == "__LINE__" || reserved == "__DATE__" ||
            reserved == "__TIME__")
            return NameFacts{NameKnowledge::definedOther, 0};
        return NameFacts{NameKnowledge::undecided, 0};
    }
    return NameFacts{r.names.lost ? NameKnowledge::undecided : NameKnowledge::undefined, 0};
}

NameFacts lookUpName(void* context, const char* text, std::size_t length) {
    Reading& r = *static_cast<Reading*>(context);
    SpellingKey key{};
    if (spellingKeyOf(text, length, key)) {
        // The table holds every grammar spelling: none is ever lost.
        const SpellingState* state = findSpellingState(*r.spellings, key);
        const NameFacts never{r.mode == ReadingMode::check ? NameKnowledge::unknown
                                                           : NameKnowledge::undefined,
                              0};
        if (state == nullptr) return never;
        switch (state->compilerState) {
        case CompilerState::none: return never;
        case CompilerState::undefined: return NameFacts{NameKnowledge::undefined, 0};
        case CompilerState::undecided: return NameFacts{NameKnowledge::undecided, 0};
        case CompilerState::defined: break;
        }
        // The number only where the table holds it whole (up to 2^31 - 1).
        const std::uint8_t known = kPlainInteger | kNumberInRange;
        if ((state->flags & known) == known)
            return NameFacts{NameKnowledge::constant, state->compilerNumber};
        return NameFacts{NameKnowledge::definedOther, 0};
    }
    char room[kRememberedNameLength];
    const char* name = nullptr;
    std::size_t nameLength = 0;
    if (!spellName(r, text, length, room, name, nameLength))
        return NameFacts{r.mode == ReadingMode::check ? NameKnowledge::unknown
                                                      : NameKnowledge::undecided,
                         0};
    const RememberedName* entry = findName(r, name, nameLength);
    if (entry == nullptr || entry->length == 0) return neverDefined(r, name, nameLength);
    return entry->facts;
}

// ---- Operands ----

// The name that a directive's body begins with (#undef, #ifdef, #ifndef,
// #elifdef, #elifndef), and whether more text follows it, which the compiler
// passes over with a warning.
struct NameOperand {
    const char* text;
    std::size_t length;
    bool tail;
};

// False when the body begins with no name, or with one cut off at the
// characters kept.
bool nameOperand(const DirectiveBody& body, NameOperand& operand) {
    operand.text = body.text;
    operand.length = identifierLength(body.text, body.length);
    operand.tail = operand.length < body.length || body.cut;
    return operand.length > 0 && operand.length < kBodyKept;
}

// The directive as it was written, for messages: "#ifdef", "%:endif", with
// what follows its name when given ("#pragma push_macro").
void spellDirective(const Reading& r, char (&out)[kDirectiveSpelled], const char* after = "") {
    const DirectiveState& directive = r.directive;
    std::size_t length = 0;
    const auto put = [&](const char* text, std::size_t count) {
        count = std::min(count, sizeof out - 1 - length);
        std::memcpy(out + length, text, count);
        length += count;
    };
    put(directive.digraph ? "%:" : "#", directive.digraph ? 2 : 1);
    put(directive.name, directive.nameLength);
    if (*after != '\0') {
        put(" ", 1);
        put(after, std::strlen(after));
    }
    out[length] = '\0';
}

void noteTailOf(Reading& r, const char* after = "") {
    char directive[kDirectiveSpelled];
    spellDirective(r, directive, after);
    noteTail(r, r.directive.line, directive);
}

// ---- The value of a define ----

// The value as a message shows it: runs of blanks as one space, at most
// kValueShown characters.
void showValue(const char* text, std::size_t length, bool cutShort, ReadValue& value) {
    std::size_t end = 0;
    bool more = cutShort;
    for (std::size_t at = 0; at < length; ++at) {
        const bool blank = isBlank(static_cast<unsigned char>(text[at]));
        if (blank && at > 0 && isBlank(static_cast<unsigned char>(text[at - 1]))) continue;
        if (end == kValueShown) {
            more = true;
            break;
        }
        value.text[end++] = blank ? ' ' : text[at];
    }
    if (more) {
        std::memcpy(value.text + end, "...", 3);
        end += 3;
    }
    value.text[end] = '\0';
}

// Whether the value (length characters from its first token to its last)
// is one integer constant, also within parentheses ("(7)", "( (7) )"),
// which reads as that constant wherever the macro stands: its number.
bool readIntegerValue(const char* text, std::size_t length, long long& number, bool& hasSuffix) {
    const auto isBlankAt = [&](std::size_t at) { return isBlank(static_cast<unsigned char>(text[at])); };
    while (length >= 2 && text[0] == '(' && text[length - 1] == ')') {
        ++text;
        length -= 2;
        while (length > 0 && isBlankAt(0)) ++text, --length;
        while (length > 0 && isBlankAt(length - 1)) --length;
    }
    // One integer constant is one token: readIntegerConstant takes no blank
    // in it.
    return length > 0 && readIntegerConstant(text, length, number, hasSuffix);
}

// Reads the value of a define (length characters from its first token to
// its last); its text is kept only when shown is set.
void readValue(const char* text, std::size_t length, bool cutShort, bool shown, ReadValue& value) {
    value.isInteger = !cutShort && readIntegerValue(text, length, value.number, value.hasSuffix);
    value.text[0] = '\0';
    if (shown) showValue(text, length, cutShort, value);
}

// ---- Directives ----

enum class DirectiveKind {
    define,
    undef,
    ifAny,
    ifdef,
    ifndef,
    elif,
    elifdef,
    elifndef,
    elseBranch,
    endif,
    pragma,
    include,  // #include, #include_next, #import
    other
};

DirectiveKind directiveKindOf(const DirectiveState& directive) {
    const std::string_view name(directive.name, directive.nameLength);
    if (directive.nameLong) return DirectiveKind::other;
    // By the first letter, so that a header of defines costs one comparison
    // a directive.
    switch (name.empty() ? '\0' : name.front()) {
    case 'd': return name == "define" ? DirectiveKind::define : DirectiveKind::other;
    case 'u': return name == "undef" ? DirectiveKind::undef : DirectiveKind::other;
    case 'i':
        if (name == "if") return DirectiveKind::ifAny;
        if (name == "ifdef") return DirectiveKind::ifdef;
        if (name == "ifndef") return DirectiveKind::ifndef;
        return name == "include" || name == "include_next" || name == "import"
                   ? DirectiveKind::include
                   : DirectiveKind::other;
    case 'e':
        if (name == "endif") return DirectiveKind::endif;
        if (name == "else") return DirectiveKind::elseBranch;
        if (name == "elif") return DirectiveKind::elif;
        if (name == "elifdef") return DirectiveKind::elifdef;
        return name == "elifndef" ? DirectiveKind::elifndef : DirectiveKind::other;
    case 'p': return name == "pragma" ? DirectiveKind::pragma : DirectiveKind::other;
    default: return DirectiveKind::other;
    }
}

bool isNamedCondition(DirectiveKind kind) {
    return kind == DirectiveKind::ifdef || kind == DirectiveKind::ifndef ||
           kind == DirectiveKind::elifdef || kind == DirectiveKind::elifndef;
}

// What a name the header has made nothing of, or something it cannot
// follow, leaves a condition: undecided.
ConditionValue definedCondition(const NameFacts& facts, bool wanted) {
    switch (facts.knowledge) {
    case NameKnowledge::constant:
    case NameKnowledge::definedOther: return wanted ? ConditionValue::isTrue : ConditionValue::isFalse;
    case NameKnowledge::undefined: return wanted ? ConditionValue::isFalse : ConditionValue::isTrue;
    case NameKnowledge::unknown:
    case NameKnowledge::undecided: break;
    }
    return ConditionValue::undecided;
}

ConditionValue conditionOfBody(Reading& r, DirectiveKind kind) {
    const DirectiveBody& body = r.directive.body;
    if (!isNamedCondition(kind)) {
        if (body.cut) return ConditionValue::undecided;
        return evaluateCondition(body.text, body.length, lookUpName, &r);
    }
    NameOperand name{};
    if (!nameOperand(body, name)) return ConditionValue::undecided;
    const bool wanted = kind == DirectiveKind::ifdef || kind == DirectiveKind::elifdef;
    return definedCondition(lookUpName(&r, name.text, name.length), wanted);
}

// Whether the body of #if reads "!defined(X)" or "!defined X": the name.
bool negatedDefined(const DirectiveBody& body, const char*& name, std::size_t& length) {
    std::string_view text(body.text, body.length);
    const auto skipBlanks = [&] {
        while (!text.empty() && isBlank(static_cast<unsigned char>(text.front())))
            text.remove_prefix(1);
    };
    const auto skip = [&](std::string_view word) {
        skipBlanks();
        if (text.substr(0, word.size()) != word) return false;
        text.remove_prefix(word.size());
        return true;
    };
    if (body.cut || !skip("!") || !skip("defined")) return false;
    const bool parenthesised = skip("(");
    skipBlanks();
    name = text.data();
    length = identifierLength(text.data(), text.size());
    if (length == 0) return false;
    text.remove_prefix(length);
    if (parenthesised && !skip(")")) return false;
    skipBlanks();
    return text.empty();
}

// An include guard: #ifndef X (or #if !defined(X)) as the header's first
// directive, with X unknown, is taken on probation as true; the next
// directive must then be #define X.
bool startsIncludeGuard(Reading& r, DirectiveKind kind, Conditional& conditional) {
    if (r.conditionals.directiveCount != 1 || r.conditionals.depth != 0) return false;
    const DirectiveBody& body = r.directive.body;
    NameOperand operand{};
    const char* name = nullptr;
    std::size_t length = 0;
    if (kind == DirectiveKind::ifndef && nameOperand(body, operand)) {
        name = operand.text;
        length = operand.length;
    } else if (kind != DirectiveKind::ifAny || !negatedDefined(body, name, length)) {
        return false;
    }
    // A name that is the compiler's own (__FILE__, _Pragma, __STDC__) may be
    // defined whatever the header says: no guard.
    const char* spelled = nullptr;
    if (isReservedName(name, length) || lookUpName(&r, name, length).knowledge != NameKnowledge::unknown ||
        spellIdentifier(name, length, conditional.guardName, sizeof conditional.guardName, spelled,
                        conditional.guardNameLength) != NameSpelling::kept)
        return false;
    std::memmove(conditional.guardName, spelled, conditional.guardNameLength);
    conditional.includeGuard = true;
    return true;
}

// The directive after an include guard's #ifndef settles it: returns true
// when that directive is no #define of the guard's name, so that the
// #ifndef was no guard after all.
bool rejectsIncludeGuard(Reading& r, DirectiveKind kind) {
    ConditionalState& conditionals = r.conditionals;
    if (conditionals.directiveCount != 2 || conditionals.depth == 0 ||
        !conditionals.stack[0].includeGuard)
        return false;
    Conditional& guard = conditionals.stack[0];
    guard.includeGuard = false;
    // #define X, with or without a value.
    const DirectiveBody& body = r.directive.body;
    const std::size_t length = identifierLength(body.text, body.length);
    const bool objectLike =
        length == body.length || isBlank(static_cast<unsigned char>(body.text[length]));
    char room[sizeof guard.guardName];
    const char* name = nullptr;
    std::size_t nameLength = 0;
    if (kind == DirectiveKind::define && objectLike &&
        spellIdentifier(body.text, length, room, sizeof room, name, nameLength) ==
            NameSpelling::kept &&
        nameLength == guard.guardNameLength && std::memcmp(name, guard.guardName, nameLength) == 0) {
        conditionals.guardLine = guard.line;
        return false;
    }
    // No guard after all: its condition depends on the build.
    guard.taken = false;
    guard.region = Region::undecided;
    guard.regionLine = guard.line;
    guard.undecidedBefore = true;
    guard.undecidedLine = guard.line;
    return true;
}

void takeCondition(Conditional& c, ConditionValue value, RegionAt parent) {
    switch (value) {
    case ConditionValue::isTrue:
        c.taken = true;
        c.takenLine = c.line;
        c.region = parent.region;
        c.regionLine = parent.line;
        return;
    case ConditionValue::isFalse:
        c.region = Region::skipped;
        c.regionLine = c.line;
        return;
    case ConditionValue::undecided:
        c.region = Region::undecided;
        c.regionLine = c.line;
        c.undecidedBefore = true;
        c.undecidedLine = c.line;
        return;
    }
}

ConditionValue decideCondition(Reading& r, DirectiveKind kind) {
    const ConditionValue value = conditionOfBody(r, kind);
    if (value == ConditionValue::undecided) {
        char directive[kDirectiveSpelled];
        spellDirective(r, directive);
        char what[kDirectiveSpelled + 20];
        std::memcpy(what, "de voorwaarde van ", 18);
        std::memcpy(what + 18, directive, std::strlen(directive) + 1);
        noteUndecidable(r, r.directive.line, what);
    }
    return value;
}

void openConditional(Reading& r, DirectiveKind kind) {
    ConditionalState& conditionals = r.conditionals;
    const RegionAt parent = currentRegion(r);
    if (parent.region != Region::skipped && isNamedCondition(kind)) {
        NameOperand name{};
        if (nameOperand(r.directive.body, name) && name.tail) noteTailOf(r);
    }
    if (conditionals.depth == kDeepestNesting || conditionals.excessDepth > 0) {
        if (conditionals.excessDepth++ == 0) {
            conditionals.excessLine = r.directive.line;
            const bool skipped = parent.region == Region::skipped;
            conditionals.excessRegion = skipped ? Region::skipped : Region::undecided;
            conditionals.excessRegionLine = skipped ? parent.line : r.directive.line;
            if (!skipped) noteUndecidable(r, r.directive.line, "meer dan 256 geneste voorwaarden");
        }
        return;
    }
    Conditional c{};
    c.line = r.directive.line;
    spellDirective(r, c.directive);
    if (parent.region == Region::skipped) {
        c.parentSkipped = true;
        c.region = Region::skipped;
        c.regionLine = parent.line;
    } else if (r.mode == ReadingMode::check && startsIncludeGuard(r, kind, c)) {
        takeCondition(c, ConditionValue::isTrue, parent);
    } else {
        takeCondition(c, decideCondition(r, kind), parent);
    }
    conditionals.stack[conditionals.depth++] = c;
}

void withoutIf(Reading& r) {
    char directive[kDirectiveSpelled];
    spellDirective(r, directive);
    noteWithoutIf(r, r.directive.line, directive);
}

// Whether the #elif..., #else or #endif just read is read by the compiler
// (its conditional does not stand in a group left out); text after its
// operands is then a finding.
bool readsBranchDirective(Reading& r, DirectiveKind kind) {
    const ConditionalState& conditionals = r.conditionals;
    const bool read =
        conditionals.excessDepth > 0
            ? conditionals.excessRegion != Region::skipped
            : conditionals.depth > 0 && !conditionals.stack[conditionals.depth - 1].parentSkipped;
    if (!read || kind == DirectiveKind::elif) return read;
    const DirectiveBody& body = r.directive.body;
    NameOperand name{};
    const bool tail = isNamedCondition(kind) ? nameOperand(body, name) && name.tail
                                             : body.length > 0 || body.cut;
    if (tail) noteTailOf(r);
    return read;
}

// #elif, #elifdef, #elifndef, #else.
void nextBranch(Reading& r, DirectiveKind kind) {
    ConditionalState& conditionals = r.conditionals;
    if (conditionals.depth == 0 && conditionals.excessDepth == 0) return withoutIf(r);
    if (!readsBranchDirective(r, kind) || conditionals.excessDepth > 0) return;
    Conditional& c = conditionals.stack[conditionals.depth - 1];
    if (c.taken) {
        c.region = Region::skipped;
        c.regionLine = c.takenLine;
        return;
    }
    const ConditionValue value =
        kind == DirectiveKind::elseBranch ? ConditionValue::isTrue : decideCondition(r, kind);
    if (value == ConditionValue::isFalse) {
        c.region = Region::skipped;
        c.regionLine = r.directive.line;
        return;
    }
    if (value == ConditionValue::undecided || c.undecidedBefore) {
        if (!c.undecidedBefore) c.undecidedLine = r.directive.line;
        c.undecidedBefore = true;
        c.region = Region::undecided;
        c.regionLine = c.undecidedLine;
        // Taken for sure when this one or an earlier one is: later ones are not.
        if (value == ConditionValue::isTrue) {
            c.taken = true;
            c.takenLine = r.directive.line;
        }
        return;
    }
    const RegionAt parent = parentRegion(r);
    c.taken = true;
    c.takenLine = r.directive.line;
    c.region = parent.region;
    c.regionLine = parent.line;
}

void closeConditional(Reading& r) {
    ConditionalState& conditionals = r.conditionals;
    if (conditionals.depth == 0 && conditionals.excessDepth == 0) return withoutIf(r);
    readsBranchDirective(r, DirectiveKind::endif);
    if (conditionals.excessDepth > 0)
        --conditionals.excessDepth;
    else
        --conditionals.depth;
    if (conditionals.depth == 0 && conditionals.guardLine != 0)
        conditionals.guardClosedLine = r.directive.line;
}

// A directive after the #endif of the include guard: it was no guard but a
// condition the header does not decide (#ifndef VERSIE / #define VERSIE 1 /
// #endif gives VERSIE a default that the build may override). What the
// group defined or forgot, taken as sure, depends on the build after all.
void dropIncludeGuard(Reading& r) {
    ConditionalState& conditionals = r.conditionals;
    const long long from = conditionals.guardLine;
    const long long through = conditionals.guardClosedLine;
    conditionals.guardLine = conditionals.guardClosedLine = 0;
    const auto inGroup = [&](long long line) { return line >= from && line <= through; };
    forEachRememberedName(r.names, [&](RememberedName& name) {
        if (inGroup(name.line)) name.facts = NameFacts{NameKnowledge::undecided, 0};
    });
    forEachSpelling(*r.spellings, [&](const SpellingKey&, SpellingState& spelling) {
        if (spelling.compilerState != CompilerState::none && inGroup(spelling.compilerLine))
            spelling.compilerState = CompilerState::undecided;
    });
    for (std::size_t at = 0; at < r.pushed.depth; ++at)
        if (inGroup(r.pushed.stack[at].line)) r.pushed.stack[at].uncertain = true;
}

// Records what the compiler makes of a #define of a grammar spelling: its
// state in the table.
void recordSpellingDefine(Reading& r, const SpellingKey& key, const ReadValue& value,
                          bool functionLike, Region region, long long line, long long number) {
    SpellingState& state = spellingState(*r.spellings, key);
    state.compilerLine = line;
    if (long long* directive = spellingDirective(*r.spellings, key)) *directive = number;
    if (region == Region::undecided) {
        state.compilerState = CompilerState::undecided;
        return;
    }
    state.compilerState = CompilerState::defined;
    state.flags &= static_cast<std::uint8_t>(
        ~(kNumberInRange | kPlainInteger | kIntegerValue | kFunctionLike));
    if (functionLike) state.flags |= kFunctionLike;
    if (functionLike || !value.isInteger) return;
    state.flags |= kIntegerValue;
    if (!value.hasSuffix) state.flags |= kPlainInteger;
    if (value.number <= 0x7fffffff) {
        state.compilerNumber = static_cast<std::int32_t>(value.number);
        state.flags |= kNumberInRange;
    }
}

// Remembers, for the conditions that use it, what a #define made of a name
// of no grammar spelling: a value that stands for one integer (a number a
// condition can use; see readMacroConstant), or something else.
void rememberDefine(Reading& r, Region region, const char* name, std::size_t length,
                    const ReadValue& value, std::string_view constantValue, long long line,
                    long long directive) {
    NameFacts facts{NameKnowledge::definedOther, 0};
    if (region == Region::undecided)
        facts.knowledge = NameKnowledge::undecided;
    else if (value.isInteger && !value.hasSuffix)
        // The usual value, a number as written: signed, since it fits in a
        // long long; no need to take it apart again.
        facts = NameFacts{NameKnowledge::constant, value.number, false};
    else if (constantValue.data() != nullptr)
        readMacroConstant(constantValue.data(), constantValue.size(), facts);
    rememberName(r, name, length, facts, line, directive);
}

// A #define of name (length characters) as value, or -D: in the table when
// it is a grammar spelling, else remembered. valueText is the value as
// written (comments read as blanks), without data when it is not known
// whole (cut short, or the macro takes parameters).
void defineName(Reading& r, const char* name, std::size_t length, const ReadValue& value,
                std::string_view valueText, bool functionLike, Region region, long long line,
                long long number) {
    SpellingKey key{};
    if (spellingKeyOf(name, length, key))
        recordSpellingDefine(r, key, value, functionLike, region, line, number);
    else if (length > 0)
        rememberDefine(r, region, name, length, value, valueText, line, number);
}

void finishDefine(Reading& r, Region region) {
    const DirectiveState& directive = r.directive;
    const DirectiveBody& body = directive.body;
    const std::size_t length = identifierLength(body.text, body.length);
    const bool functionLike = length < body.length && body.text[length] == '(';
    const std::size_t valueStart = functionLike ? length : skipBodyBlanks(body.text, length, body.length);
    const bool sgName = startsWithSg(body.text, length);
    ReadValue value;
    value.isInteger = value.hasSuffix = false;
    value.number = 0;
    value.text[0] = '\0';
    if (!functionLike)
        readValue(body.text + valueStart, body.length - valueStart, body.cut, sgName, value);
    if (directive.atHash)
        r.findings.hashFacts[static_cast<std::size_t>(directive.line) % kLinesKept].directive =
            sgName || length == 0 ? HashDirective::sgDefine : HashDirective::otherDefine;
    if (region == Region::skipped) return;
    // Pasting can make any name, _Pragma among them, out of pieces.
    if (body.pastes) noteOtherwise(r, directive.line, "##", 2);
    // The value of an SG macro past the characters kept is not known: nor,
    // with the build options given, what the tables would get of it.
    if (body.cut && sgName && !functionLike)
        noteUndecidable(r, directive.line, "meer dan 256 tekens");
    const std::string_view valueText =
        functionLike || body.cut
            ? std::string_view()
            : std::string_view(body.text + valueStart, body.length - valueStart);
    defineName(r, body.text, length, value, valueText, functionLike, region, directive.line,
               directive.number);
    // What the conversion makes of it is the check's concern alone.
    if (r.mode != ReadingMode::check) return;
    if (directive.atHash && (sgName || length == 0))
        noteDefineAtHash(r, directive.line, body.text, length, value, functionLike,
                         region == Region::undecided);
    else if (sgName)
        noteDefineElsewhere(r, directive.line, body.text, length, directive.missed);
}

// Forgets the name (#undef, -U): in the table when it is a grammar
// spelling, else for the conditions that use it.
void forgetName(Reading& r, const char* name, std::size_t length, bool undecided, long long line,
                long long number) {
    SpellingKey key{};
    if (spellingKeyOf(name, length, key)) {
        SpellingState& state = spellingState(*r.spellings, key);
        state.compilerState = undecided ? CompilerState::undecided : CompilerState::undefined;
        state.compilerLine = line;
        if (long long* directive = spellingDirective(*r.spellings, key)) *directive = number;
    } else {
        rememberName(r, name, length,
                     NameFacts{undecided ? NameKnowledge::undecided : NameKnowledge::undefined, 0},
                     line, number);
    }
}

// Whether push_macro holds name (a grammar spelling, which has one
// spelling only).
bool isPushOf(const PushedMacro& saved, const char* name, std::size_t length) {
    return saved.length == length && std::memcmp(saved.name, name, length) == 0;
}

bool isPushed(const Reading& r, const char* name, std::size_t length) {
    for (std::size_t at = 0; at < r.pushed.depth; ++at)
        if (isPushOf(r.pushed.stack[at], name, length)) return true;
    return false;
}

void finishUndef(Reading& r, Region region) {
    NameOperand name{};
    if (!nameOperand(r.directive.body, name)) return;
    if (name.tail) noteTailOf(r);
    const DirectiveState& directive = r.directive;
    forgetName(r, name.text, name.length, region == Region::undecided, directive.line,
               directive.number);
    // While push_macro holds the name, pop_macro may give it back: what
    // stands at the end is then for the comparison of the final readings.
    SpellingKey key{};
    if (spellingKeyOf(name.text, name.length, key) && !isPushed(r, name.text, name.length))
        noteUndefine(r, directive.line, name.text, name.length);
}

// The operand of #pragma push_macro("NAME") or pop_macro("NAME"): the name
// within the quotes, and whether text follows the closing parenthesis.
bool macroPragmaOperand(const DirectiveBody& body, std::string_view word, NameOperand& operand) {
    std::string_view text(body.text, body.length);
    if (text.substr(0, word.size()) != word) return false;
    text.remove_prefix(word.size());
    const auto skipBlanks = [&] {
        while (!text.empty() && isBlank(static_cast<unsigned char>(text.front())))
            text.remove_prefix(1);
    };
    const auto take = [&](char c) {
        skipBlanks();
        if (text.empty() || text.front() != c) return false;
        text.remove_prefix(1);
        return true;
    };
    if (!take('(') || !take('"')) return false;
    const std::size_t close = text.find('"');
    if (close == std::string_view::npos) return false;
    operand.text = text.data();
    operand.length = close;
    text.remove_prefix(close + 1);
    if (!take(')')) return false;
    skipBlanks();
    operand.tail = !text.empty() || body.cut;
    return true;
}

// Whether the string of a push_macro or pop_macro names one macro alike for
// both compilers: GCC takes the letters, digits and underscores the string
// begins with, Clang the whole string, and neither reads a \u in it as
// the letter it stands for. Only a name of those characters alone is sure.
bool isPlainAsciiName(const char* text, std::size_t length) {
    if (length == 0 || (text[0] >= '0' && text[0] <= '9')) return false;
    for (std::size_t at = 0; at < length; ++at) {
        const char c = text[at];
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '_';
        if (!plain) return false;
    }
    return true;
}

// push_macro of name (in its one spelling): saves what it is now.
void pushMacro(Reading& r, const char* name, std::size_t length, bool uncertain) {
    PushState& pushed = r.pushed;
    if (pushed.depth == kPushedMacros) {
        pushed.lost = true;
        return;
    }
    PushedMacro& saved = pushed.stack[pushed.depth++];
    std::memcpy(saved.name, name, length);
    saved.length = static_cast<std::uint8_t>(length);
    saved.line = r.directive.line;
    saved.uncertain = uncertain;
    SpellingKey key{};
    saved.grammarSpelling = spellingKeyOf(name, length, key);
    if (saved.grammarSpelling) {
        const SpellingState* state = findSpellingState(*r.spellings, key);
        saved.spelling = state != nullptr ? *state : SpellingState{};
        const long long* directive = state != nullptr ? spellingDirective(*r.spellings, key) : nullptr;
        saved.directive = directive != nullptr ? *directive : 0;
        return;
    }
    const RememberedName* entry = findName(r, name, length);
    saved.remembered = entry != nullptr && entry->length > 0;
    if (saved.remembered) saved.facts = *entry;
}

// Once one push or pop of the name is up to the build, which of its pushes
// a later pop gives back is too.
void markPushesUncertain(Reading& r, const char* name, std::size_t length) {
    for (std::size_t at = 0; at < r.pushed.depth; ++at)
        if (isPushOf(r.pushed.stack[at], name, length)) r.pushed.stack[at].uncertain = true;
}

// pop_macro of name (in its one spelling): gives back what its latest
// push_macro saved (nothing when there was none); what it gives back is not
// known when that push could not be kept, and up to the build when the pop
// (uncertain) or the push stands under a condition the header does not decide.
void popMacro(Reading& r, const char* name, std::size_t length, bool uncertain) {
    PushState& pushed = r.pushed;
    std::size_t at = pushed.depth;
    while (at > 0 && !isPushOf(pushed.stack[at - 1], name, length)) --at;
    const DirectiveState& directive = r.directive;
    if (at == 0) {
        if (!pushed.lost) return;
        forgetName(r, name, length, true, directive.line, directive.number);
        noteUndecidable(r, directive.line, "meer dan 64 push_macro");
        return;
    }
    const PushedMacro saved = pushed.stack[at - 1];
    // A pop that may not happen leaves the push, for a later pop that may
    // still take it.
    if (!uncertain) {
        std::copy(pushed.stack.begin() + static_cast<std::ptrdiff_t>(at),
                  pushed.stack.begin() + static_cast<std::ptrdiff_t>(pushed.depth),
                  pushed.stack.begin() + static_cast<std::ptrdiff_t>(at - 1));
        --pushed.depth;
    }
    if (uncertain || saved.uncertain) {
        // The name is what a push saved or what it is now: up to the build.
        markPushesUncertain(r, name, length);
        forgetName(r, name, length, true, directive.line, directive.number);
        return;
    }
    SpellingKey key{};
    if (saved.grammarSpelling && spellingKeyOf(name, length, key)) {
        SpellingState& state = spellingState(*r.spellings, key);
        const SpellingState conversion = state;
        state = saved.spelling;
        if (long long* directive = spellingDirective(*r.spellings, key)) *directive = saved.directive;
        // What the conversion made of it is the conversion's own.
        state.convLine = conversion.convLine;
        state.convIndex = conversion.convIndex;
        state.flags = static_cast<std::uint8_t>((state.flags & ~kReported) |
                                                (conversion.flags & kReported));
        return;
    }
    RememberedName* entry = findName(r, name, length);
    if (saved.remembered && entry == nullptr) {
        r.names.lost = true;
    } else if (saved.remembered) {
        if (entry->length == 0) ++r.names.used;
        *entry = saved.facts;
    } else if (entry != nullptr && entry->length > 0) {
        entry->facts = neverDefined(r, name, length);  // as it was before the header named it
        entry->line = directive.line;
        entry->number = directive.number;
    }
}

// #pragma GCC poison NAME ...: GCC forgets a poisoned name that is a macro,
// Clang keeps it (and both refuse the name from then on, so that any later
// use of it is a header they reject). Returns whether it poisons a name
// that begins with SG, whose table entry only one of them would keep.
bool poisonsSgName(std::string_view text) {
    const auto word = [&](std::size_t at, std::string_view expected) {
        at = skipBodyBlanks(text.data(), at, text.size());
        const bool matches = text.substr(at, expected.size()) == expected &&
                             identifierLength(text.data() + at, text.size() - at) == expected.size();
        return matches ? at + expected.size() : std::string_view::npos;
    };
    const std::size_t afterGcc = word(0, "GCC");
    std::size_t at = afterGcc == std::string_view::npos ? afterGcc : word(afterGcc, "poison");
    if (at == std::string_view::npos) return false;
    while ((at = skipBodyBlanks(text.data(), at, text.size())) < text.size()) {
        const std::size_t length = identifierLength(text.data() + at, text.size() - at);
        if (startsWithSg(text.data() + at, length)) return true;
        at += std::max<std::size_t>(length, 1);
    }
    return false;
}

// #pragma push_macro("NAME") and pop_macro("NAME"): followed, as the
// compiler follows them. Of a name that begins with SG the conversion knows
// nothing, which beside it is a finding.
void finishPragma(Reading& r) {
    const DirectiveBody& body = r.directive.body;
    const std::string_view text(body.text, body.length);
    if (poisonsSgName(text)) return noteOtherwise(r, r.directive.line, "#pragma", 7);
    const bool push = text.substr(0, 10) == "push_macro";
    if (!push && text.substr(0, 9) != "pop_macro") return;
    const long long line = r.directive.line;
    NameOperand name{};
    if (!macroPragmaOperand(body, push ? "push_macro" : "pop_macro", name)) {
        // Written some other way: whether a compiler takes it is not
        // followed, so the name it may touch is a finding.
        noteOtherwise(r, line, "#pragma", 7);
        return;
    }
    if (name.tail) noteTailOf(r, push ? "push_macro" : "pop_macro");
    char room[kRememberedNameLength];
    const char* spelled = nullptr;
    std::size_t spelledLength = 0;
    if (!isPlainAsciiName(name.text, name.length) ||
        !spellName(r, name.text, name.length, room, spelled, spelledLength)) {
        noteOtherwise(r, line, "#pragma", 7);  // no name the reading can follow
        return;
    }
    if (r.mode == ReadingMode::check && startsWithSg(spelled, spelledLength))
        noteOtherwise(r, line, name.text, name.length);
    const bool uncertain = r.directive.region == Region::undecided;
    if (push)
        pushMacro(r, spelled, spelledLength, uncertain);
    else
        popMacro(r, spelled, spelledLength, uncertain);
}

}  // namespace

bool startsWithSg(const char* name, std::size_t length) {
    return length >= 2 && name[0] == 'S' && name[1] == 'G';
}

RegionAt currentRegion(const Reading& r) {
    const ConditionalState& conditionals = r.conditionals;
    if (conditionals.excessDepth > 0)
        return RegionAt{conditionals.excessRegion, conditionals.excessRegionLine};
    if (conditionals.depth > 0) {
        const Conditional& top = conditionals.stack[conditionals.depth - 1];
        return RegionAt{top.region, top.regionLine};
    }
    return RegionAt{Region::active, 0};
}

bool mayReadHeaderName(const Reading& r, bool afterParenthesis) {
    const ConditionalState& conditionals = r.conditionals;
    switch (directiveKindOf(r.directive)) {
    case DirectiveKind::include: return !afterParenthesis;
    case DirectiveKind::ifAny: return afterParenthesis && r.directive.region != Region::skipped;
    case DirectiveKind::elif: {
        // An #elif is read as a condition only when no branch before it was
        // taken, within a group that is read.
        if (!afterParenthesis) return false;
        if (conditionals.depth == 0 || conditionals.excessDepth > 0) return true;
        const Conditional& c = conditionals.stack[conditionals.depth - 1];
        return !c.taken && !c.parentSkipped && parentRegion(r).region != Region::skipped;
    }
    default: return false;
    }
}

void noteHeaderNameReadOtherwise(Reading& r) {
    char spelled[kDirectiveSpelled];
    spellDirective(r, spelled);
    const char* const what = r.lexer.headerName.inCondition ? "__has_include" : spelled;
    noteOtherwise(r, r.directive.line, what, std::strlen(what));
}

void finishDirective(Reading& r) {
    if (r.conditionals.guardClosedLine != 0) dropIncludeGuard(r);
    DirectiveState& directive = r.directive;
    const DirectiveKind kind = directiveKindOf(directive);
    HashFacts& facts = r.findings.hashFacts[static_cast<std::size_t>(directive.line) % kLinesKept];
    // #pragma once before an include guard leaves it the first directive.
    const bool pragmaOnce = kind == DirectiveKind::pragma &&
                            std::string_view(directive.body.text, directive.body.length) ==
                                "once" &&
                            r.conditionals.directiveCount == 0;
    if (!pragmaOnce) ++r.conditionals.directiveCount;
    if (rejectsIncludeGuard(r, kind) && r.conditionals.depth == 1) {
        // This very directive stands under the condition, which it did not
        // seem to be when its '#' was read.
        directive.region = Region::undecided;
        if (directive.atHash && facts.context == HashContext::directive) {
            facts.context = HashContext::undecided;
            facts.contextLine = r.conditionals.stack[0].line;
        }
    }
    if (directive.atHash && kind != DirectiveKind::define) facts.directive = HashDirective::other;
    const Region region = directive.region;
    switch (kind) {
    case DirectiveKind::ifAny:
    case DirectiveKind::ifdef:
    case DirectiveKind::ifndef: openConditional(r, kind); return;
    case DirectiveKind::elif:
    case DirectiveKind::elifdef:
    case DirectiveKind::elifndef:
    case DirectiveKind::elseBranch: nextBranch(r, kind); return;
    case DirectiveKind::endif: closeConditional(r); return;
    case DirectiveKind::define: finishDefine(r, region); return;
    case DirectiveKind::undef:
        if (region != Region::skipped) finishUndef(r, region);
        return;
    case DirectiveKind::pragma:
        if (region != Region::skipped) finishPragma(r);
        return;
    case DirectiveKind::include:
        // What the included file defines is not followed: with the build
        // options given, what the compiler keeps is then not known. Beside
        // the conversion that is a known limit of the check.
        if (region != Region::skipped) {
            char spelled[kDirectiveSpelled];
            spellDirective(r, spelled);
            noteUndecidable(r, directive.line, spelled);
        }
        return;
    case DirectiveKind::other: return;
    }
}

namespace {

// The value of a -D option as the compiler reads it: it takes the option for
// a #define line, so a line end (CR or LF) ends it, each comment is one
// blank and // ends the value; literals stand as written. A comment never
// closed runs to the end.
std::string optionValueAsRead(const char* value, std::size_t length) {
    std::string_view text(value, length);
    text = text.substr(0, text.find_first_of("\r\n"));
    length = text.size();
    std::string read;
    read.reserve(length);
    for (std::size_t at = 0; at < length;) {
        const char c = text[at];
        if (c == '"' || c == '\'') {
            std::size_t end = at + 1;
            while (end < length && text[end] != c) end += text[end] == '\\' ? 2 : 1;
            end = std::min(end + 1, length);
            read.append(text.substr(at, end - at));
            at = end;
        } else if (text.substr(at, 2) == "/*") {
            const std::size_t close = text.find("*/", at + 2);
            read += ' ';
            at = close == std::string_view::npos ? length : close + 2;
        } else if (text.substr(at, 2) == "//") {
            break;
        } else {
            read += c;
            ++at;
        }
    }
    return read;
}

// Whether the compilers define the name again after the command line, so
// that no -D or -U decides it: GCC reads stdc-predef.h after the options,
// Clang defines __GCC_HAVE_DWARF2_CFI_ASM after them.
bool isDefinedAfterOptions(const char* name, std::size_t length) {
    static const std::string_view kNames[] = {
        "__STDC_ISO_10646__",      "__STDC_IEC_559__",           "__STDC_IEC_559_COMPLEX__",
        "__STDC_IEC_60559_BFP__",  "__STDC_IEC_60559_COMPLEX__", "_STDC_PREDEF_H",
        "__GCC_HAVE_DWARF2_CFI_ASM"};
    const std::string_view given(name, length);
    return std::find(std::begin(kNames), std::end(kNames), given) != std::end(kNames);
}

}  // namespace

void applyBuildOptions(Reading& r, const BuildOptions& options) {
    for (const BuildOption& option : options) {
        // Numbered as directives before the header's own, so that what the
        // options define keeps their order.
        const long long number = ++r.directive.number;
        // Left as if not given: what the compiler makes of it is its own.
        if (isDefinedAfterOptions(option.name, option.nameLength)) continue;
        if (!option.define) {
            forgetName(r, option.name, option.nameLength, false, 0, number);
            continue;
        }
        // The value from its first token to its last, as a #define's.
        const std::string asRead = optionValueAsRead(option.value, option.valueLength);
        const char* value = asRead.data();
        std::size_t length = asRead.size();
        while (length > 0 && isBlank(static_cast<unsigned char>(*value))) ++value, --length;
        while (length > 0 && isBlank(static_cast<unsigned char>(value[length - 1]))) --length;
        ReadValue read{};
        readValue(value, length, false, false, read);
        defineName(r, option.name, option.nameLength, read, std::string_view(value, length), false,
                   Region::active, 0, number);
    }
}
