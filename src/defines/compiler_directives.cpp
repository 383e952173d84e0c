#include "defines/compiler_directives.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string_view>

namespace {

using Reading = CompilerReading;

// ---- Names and text ----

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

// ---- Regions ----

// The region around the innermost conditional.
RegionAt parentRegion(const Reading& r) {
    if (r.depth > 1) {
        const Conditional& parent = r.conditionals[r.depth - 2];
        return RegionAt{parent.region, parent.regionLine};
    }
    return RegionAt{Region::active, 0};
}

// ---- Names for conditions ----

std::size_t nameSlot(const char* name, std::size_t length) {
    std::size_t hash = 14695981039346656037u;  // FNV-1a
    for (std::size_t i = 0; i < length; ++i)
        hash = (hash ^ static_cast<unsigned char>(name[i])) * 1099511628211u;
    return hash % kRememberedNames;
}

// The slot of name, or of the free place where it would go; nullptr when
// it is not there and there is no room (or the name is too long to keep).
RememberedName* findName(const Reading& r, const char* name, std::size_t length) {
    if (!r.names || length >= sizeof RememberedName::text) return nullptr;
    for (std::size_t probe = 0, slot = nameSlot(name, length); probe < kRememberedNames;
         ++probe, slot = (slot + 1) % kRememberedNames) {
        RememberedName& entry = r.names[slot];
        if (entry.length == 0) return &entry;
        if (entry.length == length && std::memcmp(entry.text, name, length) == 0) return &entry;
    }
    return nullptr;
}

void rememberName(Reading& r, const char* name, std::size_t length, NameFacts facts) {
    if (!r.names) {
        // Only the lengths need to start at zero (a free slot).
        r.names.reset(new RememberedName[kRememberedNames]);
        for (std::size_t slot = 0; slot < kRememberedNames; ++slot) r.names[slot].length = 0;
    }
    RememberedName* entry = findName(r, name, length);
    if (entry == nullptr) return;
    if (entry->length == 0) {
        // A nearly full table would make every search long: past three
        // quarters, new names are not kept (and stay up to the build).
        if (r.namesUsed >= kRememberedNames / 4 * 3) return;
        ++r.namesUsed;
        std::memcpy(entry->text, name, length);
        entry->length = static_cast<std::uint8_t>(length);
    }
    entry->facts = facts;
}

NameFacts lookUpName(void* context, const char* name, std::size_t length) {
    const Reading& r = *static_cast<const Reading*>(context);
    SpellingKey key{};
    if (spellingKeyOf(name, length, key)) {
        const SpellingState* state = findSpellingState(*r.spellings, key);
        if (state == nullptr) return NameFacts{NameKnowledge::unknown, 0};
        switch (state->compilerState) {
        case CompilerState::none: return NameFacts{NameKnowledge::unknown, 0};
        case CompilerState::undefined: return NameFacts{NameKnowledge::undefined, 0};
        case CompilerState::undecided: return NameFacts{NameKnowledge::undecided, 0};
        case CompilerState::defined: break;
        }
        if (state->flags & kPlainInteger)
            return NameFacts{NameKnowledge::constant, state->compilerNumber};
        return NameFacts{NameKnowledge::definedOther, 0};
    }
    const RememberedName* entry = findName(r, name, length);
    if (entry == nullptr || entry->length == 0) return NameFacts{NameKnowledge::unknown, 0};
    return entry->facts;
}

// ---- The value of a define ----

// The value as a message shows it: at most kValueShown characters.
void showValue(const char* text, std::size_t length, bool cutShort, ReadValue& value) {
    const std::size_t shown = std::min(length, kValueShown);
    std::memcpy(value.text, text, shown);
    std::size_t end = shown;
    if (length > kValueShown || cutShort) {
        std::memcpy(value.text + end, "...", 3);
        end += 3;
    }
    value.text[end] = '\0';
}

// Reads the value of a define; its text is kept only when shown is set.
void readValue(const char* text, std::size_t length, bool cutShort, bool shown, ReadValue& value) {
    // One integer constant is one token: no blank, nothing cut off.
    value.isInteger = !cutShort && length > 0 && std::memchr(text, ' ', length) == nullptr &&
                      readIntegerConstant(text, length, value.number, value.hasSuffix);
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
    other
};

DirectiveKind directiveKindOf(const Reading& r) {
    const std::string_view name(r.directiveName, r.directiveNameLength);
    if (r.directiveNameLong) return DirectiveKind::other;
    // By the first letter, so that a header of defines costs one comparison
    // a directive.
    switch (name.empty() ? '\0' : name.front()) {
    case 'd': return name == "define" ? DirectiveKind::define : DirectiveKind::other;
    case 'u': return name == "undef" ? DirectiveKind::undef : DirectiveKind::other;
    case 'i':
        if (name == "if") return DirectiveKind::ifAny;
        if (name == "ifdef") return DirectiveKind::ifdef;
        return name == "ifndef" ? DirectiveKind::ifndef : DirectiveKind::other;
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

// The directive as it was written, for messages: "#ifdef", "%:endif".
void spellDirective(const Reading& r, char* out, std::size_t room) {
    const char* introducer = r.directiveDigraph ? "%:" : "#";
    const std::size_t introducerLength = std::strlen(introducer);
    std::size_t length = std::min(r.directiveNameLength, room - 1 - introducerLength);
    std::memcpy(out, introducer, introducerLength);
    std::memcpy(out + introducerLength, r.directiveName, length);
    out[introducerLength + length] = '\0';
}

// The one name that a directive's body holds (#ifdef, #undef), or false.
bool soleName(const Reading& r, const char*& name, std::size_t& length) {
    name = r.body;
    length = nameLength(r.body, r.bodyLength);
    return length > 0 && length == r.bodyLength && !r.bodyLong;
}

ConditionValue conditionOfBody(Reading& r, DirectiveKind kind) {
    if (kind == DirectiveKind::ifAny || kind == DirectiveKind::elif) {
        if (r.bodyLong) return ConditionValue::undecided;
        return evaluateCondition(r.body, r.bodyLength, lookUpName, &r);
    }
    const char* name = nullptr;
    std::size_t length = 0;
    if (!soleName(r, name, length)) return ConditionValue::undecided;
    const NameFacts facts = lookUpName(&r, name, length);
    bool defined = false;
    switch (facts.knowledge) {
    case NameKnowledge::constant:
    case NameKnowledge::definedOther: defined = true; break;
    case NameKnowledge::undefined: defined = false; break;
    case NameKnowledge::unknown:
    case NameKnowledge::undecided: return ConditionValue::undecided;
    }
    const bool wanted = kind == DirectiveKind::ifdef || kind == DirectiveKind::elifdef;
    return defined == wanted ? ConditionValue::isTrue : ConditionValue::isFalse;
}

// Whether the body of #if reads "!defined(X)" or "!defined X": the name.
bool negatedDefined(const Reading& r, const char*& name, std::size_t& length) {
    std::string_view body(r.body, r.bodyLength);
    auto skip = [&](std::string_view word) {
        while (!body.empty() && body.front() == ' ') body.remove_prefix(1);
        if (body.substr(0, word.size()) != word) return false;
        body.remove_prefix(word.size());
        return true;
    };
    if (r.bodyLong || !skip("!") || !skip("defined")) return false;
    const bool parenthesised = skip("(");
    while (!body.empty() && body.front() == ' ') body.remove_prefix(1);
    name = body.data();
    length = nameLength(body.data(), body.size());
    if (length == 0) return false;
    body.remove_prefix(length);
    if (parenthesised && !skip(")")) return false;
    while (!body.empty() && body.front() == ' ') body.remove_prefix(1);
    return body.empty();
}

// An include guard: #ifndef X (or #if !defined(X)) as the header's first
// directive, with X unknown, is taken on probation as true; the next
// directive must then be #define X without a value.
bool startsIncludeGuard(Reading& r, DirectiveKind kind, Conditional& conditional) {
    if (r.directiveCount != 1 || r.depth != 0) return false;
    const char* name = nullptr;
    std::size_t length = 0;
    const bool guardForm = (kind == DirectiveKind::ifndef && soleName(r, name, length)) ||
                           (kind == DirectiveKind::ifAny && negatedDefined(r, name, length));
    // A name that is the compiler's own (__FILE__, _Pragma, __STDC__) may be
    // defined whatever the header says: no guard.
    const bool reserved =
        length >= 2 && name[0] == '_' && (name[1] == '_' || (name[1] >= 'A' && name[1] <= 'Z'));
    if (!guardForm || reserved || lookUpName(&r, name, length).knowledge != NameKnowledge::unknown)
        return false;
    conditional.includeGuard = true;
    setReadName(conditional.guardName, name, length);
    return true;
}

// The directive after an include guard's #ifndef settles it: returns true
// when it turns out to be no guard.
bool settleIncludeGuard(Reading& r, DirectiveKind kind) {
    if (r.directiveCount != 2 || r.depth == 0 || !r.conditionals[0].includeGuard) return false;
    Conditional& guard = r.conditionals[0];
    guard.includeGuard = false;
    // #define X, with or without a value.
    const std::size_t length = nameLength(r.body, r.bodyLength);
    const bool objectLike = length == r.bodyLength || r.body[length] == ' ';
    if (kind == DirectiveKind::define && objectLike && length == guard.guardName.length &&
        length <= kNameKept && std::memcmp(r.body, guard.guardName.text, length) == 0)
        return false;
    // No guard after all: its condition depends on the build.
    guard.taken = false;
    guard.region = Region::undecided;
    guard.regionLine = guard.line;
    guard.undecidedBefore = true;
    guard.undecidedLine = guard.line;
    return true;
}

void openConditional(Reading& r, DirectiveKind kind) {
    const RegionAt parent = currentRegion(r);
    if (r.depth == kDeepestNesting || r.excessDepth > 0) {
        if (r.excessDepth++ == 0) {
            r.excessLine = r.directiveLine;
            const bool skipped = parent.region == Region::skipped;
            r.excessRegion = skipped ? Region::skipped : Region::undecided;
            r.excessRegionLine = skipped ? parent.line : r.directiveLine;
        }
        return;
    }
    Conditional c{};
    c.line = r.directiveLine;
    spellDirective(r, c.directive, sizeof c.directive);
    if (parent.region == Region::skipped) {
        c.parentSkipped = true;
        c.region = Region::skipped;
        c.regionLine = parent.line;
    } else if (startsIncludeGuard(r, kind, c)) {
        c.taken = true;
        c.takenLine = c.line;
        c.region = parent.region;
        c.regionLine = parent.line;
    } else {
        switch (conditionOfBody(r, kind)) {
        case ConditionValue::isTrue:
            c.taken = true;
            c.takenLine = c.line;
            c.region = parent.region;
            c.regionLine = parent.line;
            break;
        case ConditionValue::isFalse:
            c.region = Region::skipped;
            c.regionLine = c.line;
            break;
        case ConditionValue::undecided:
            c.region = Region::undecided;
            c.regionLine = c.line;
            c.undecidedBefore = true;
            c.undecidedLine = c.line;
            break;
        }
    }
    r.conditionals[r.depth++] = c;
}

void withoutIf(Reading& r) {
    char directive[sizeof Conditional::directive];
    spellDirective(r, directive, sizeof directive);
    addEvent(r, ReadingEventKind::withoutIf, r.directiveLine, directive, std::strlen(directive));
}

// #elif, #elifdef, #elifndef, #else.
void nextBranch(Reading& r, DirectiveKind kind) {
    if (r.excessDepth > 0) return;
    if (r.depth == 0) return withoutIf(r);
    Conditional& c = r.conditionals[r.depth - 1];
    if (c.parentSkipped) return;
    if (c.taken) {
        c.region = Region::skipped;
        c.regionLine = c.takenLine;
        return;
    }
    const ConditionValue value =
        kind == DirectiveKind::elseBranch ? ConditionValue::isTrue : conditionOfBody(r, kind);
    if (value == ConditionValue::isFalse) {
        c.region = Region::skipped;
        c.regionLine = r.directiveLine;
        return;
    }
    if (value == ConditionValue::undecided || c.undecidedBefore) {
        if (!c.undecidedBefore) c.undecidedLine = r.directiveLine;
        c.undecidedBefore = true;
        c.region = Region::undecided;
        c.regionLine = c.undecidedLine;
        // Taken for sure when this one or an earlier one is: later ones are not.
        if (value == ConditionValue::isTrue) {
            c.taken = true;
            c.takenLine = r.directiveLine;
        }
        return;
    }
    const RegionAt parent = parentRegion(r);
    c.taken = true;
    c.takenLine = r.directiveLine;
    c.region = parent.region;
    c.regionLine = parent.line;
}

void closeConditional(Reading& r) {
    if (r.excessDepth > 0) {
        --r.excessDepth;
        return;
    }
    if (r.depth == 0) return withoutIf(r);
    --r.depth;
}

// Records what the compiler makes of a #define of an SG name: its final
// state in the table, when the name is one of the grammar's forms.
void recordSpellingDefine(Reading& r, const char* name, std::size_t length, const ReadValue& value,
                          bool functionLike, Region region) {
    SpellingKey key{};
    if (!spellingKeyOf(name, length, key)) return;
    SpellingState& state = spellingState(*r.spellings, key);
    state.compilerLine = r.directiveLine;
    if (region == Region::undecided) {
        state.compilerState = CompilerState::undecided;
        return;
    }
    state.compilerState = CompilerState::defined;
    state.flags &= static_cast<std::uint8_t>(~(kNumberInRange | kPlainInteger | kIntegerValue));
    if (functionLike || !value.isInteger) return;
    state.flags |= kIntegerValue;
    if (!value.hasSuffix) state.flags |= kPlainInteger;
    if (value.number <= 0x7fffffff) {
        state.compilerNumber = static_cast<std::int32_t>(value.number);
        state.flags |= kNumberInRange;
    }
}

void finishDefine(Reading& r, Region region) {
    const std::size_t length = nameLength(r.body, r.bodyLength);
    const bool functionLike = length < r.bodyLength && r.body[length] == '(';
    std::size_t valueStart = length;
    if (!functionLike && valueStart < r.bodyLength && r.body[valueStart] == ' ') ++valueStart;
    const bool sgName = startsWithSg(r.body, length);
    ReadValue value;
    value.isInteger = value.hasSuffix = false;
    value.number = 0;
    value.text[0] = '\0';
    if (!functionLike)
        readValue(r.body + valueStart, r.bodyLength - valueStart, r.bodyLong, sgName, value);
    if (r.directiveAtHash)
        r.hashFacts[static_cast<std::size_t>(r.directiveLine) % kHashFactsKept].directive =
            sgName || length == 0 ? HashDirective::sgDefine : HashDirective::otherDefine;
    if (region == Region::skipped) return;
    // Pasting can make any name, _Pragma among them, out of pieces.
    if (r.directivePastes ||
        std::string_view(r.body, r.bodyLength).find("%:%:") != std::string_view::npos)
        addEvent(r, ReadingEventKind::readOtherwise, r.directiveLine, "##", 2);
    if (sgName)
        recordSpellingDefine(r, r.body, length, value, functionLike, region);
    else if (length > 0)
        rememberDefine(r, region, r.body, length,
                       !functionLike && value.isInteger && !value.hasSuffix, value.number);
    if (!sgName && !(r.directiveAtHash && length == 0)) return;
    const ReadingEventKind kind =
        r.directiveAtHash ? ReadingEventKind::defineAtHash : ReadingEventKind::defineElsewhere;
    ReadingEvent& event = addEvent(r, kind, r.directiveLine, r.body, length);
    event.value = value;
    event.functionLike = functionLike;
    event.undecided = region == Region::undecided;
    event.missed = r.directiveMissed;
}

void finishUndef(Reading& r, Region region) {
    const char* name = nullptr;
    std::size_t length = 0;
    if (!soleName(r, name, length)) return;
    const bool undecided = region == Region::undecided;
    SpellingKey key{};
    if (spellingKeyOf(name, length, key)) {
        SpellingState& state = spellingState(*r.spellings, key);
        state.compilerState = undecided ? CompilerState::undecided : CompilerState::undefined;
        state.compilerLine = r.directiveLine;
        addEvent(r, ReadingEventKind::undefine, r.directiveLine, name, length).undecided =
            undecided;
    } else if (!startsWithSg(name, length)) {
        rememberName(r, name, length,
                     NameFacts{undecided ? NameKnowledge::undecided : NameKnowledge::undefined, 0});
    }
}

}  // namespace

bool startsWithSg(const char* name, std::size_t length) {
    return length >= 2 && name[0] == 'S' && name[1] == 'G';
}

// The length of the name that text begins with.
std::size_t nameLength(const char* text, std::size_t length) {
    std::size_t n = 0;
    if (length > 0 && text[0] >= '0' && text[0] <= '9') return 0;
    while (n < length) {
        if (isIdentifierCharacter(static_cast<unsigned char>(text[n]))) {
            ++n;
            continue;
        }
        // A universal character name (\u00e9, \U000000e9) is a character of
        // the name, as é is.
        const std::size_t digits = n + 1 < length && text[n] == '\\' ? (text[n + 1] == 'u'   ? 4
                                                                        : text[n + 1] == 'U' ? 8
                                                                                             : 0)
                                                                     : 0;
        if (digits == 0 || n + 2 + digits > length) break;
        if (!std::all_of(text + n + 2, text + n + 2 + digits,
                         [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }))
            break;
        n += 2 + digits;
    }
    return n;
}

RegionAt currentRegion(const Reading& r) {
    if (r.excessDepth > 0) return RegionAt{r.excessRegion, r.excessRegionLine};
    if (r.depth > 0) {
        const Conditional& top = r.conditionals[r.depth - 1];
        return RegionAt{top.region, top.regionLine};
    }
    return RegionAt{Region::active, 0};
}

ReadingEvent& addEvent(Reading& r, ReadingEventKind kind, long long line, const char* name,
                       std::size_t length) {
    r.events.emplace_back();
    ReadingEvent& event = r.events.back();
    event = ReadingEvent{};
    event.kind = kind;
    event.line = line;
    setReadName(event.name, name, length);
    return event;
}

// Remembers what a #define of a name other than a signal group's or a
// detector's made of it, for the conditions that use it.
void rememberDefine(Reading& r, Region region, const char* name, std::size_t length,
                    bool plainInteger, long long number) {
    NameFacts facts{NameKnowledge::definedOther, 0};
    if (region == Region::undecided)
        facts.knowledge = NameKnowledge::undecided;
    else if (plainInteger)
        facts = NameFacts{NameKnowledge::constant, number};
    rememberName(r, name, length, facts);
}

namespace {

// #pragma push_macro("SG03") and pop_macro: the compiler's SG03 is then
// no longer what this reading follows. (_Pragma is not taken apart: where
// it may count, the reading reports it as read otherwise.)
void finishPragmaText(Reading& r, long long line, const char* text, std::size_t length) {
    std::string_view body(text, length);
    while (!body.empty() && body.front() == ' ') body.remove_prefix(1);
    const bool push = body.substr(0, 10) == "push_macro";
    const bool pop = body.substr(0, 9) == "pop_macro";
    if (!push && !pop) return;
    // The name between the quotes.
    const std::size_t open = body.find('"');
    if (open == std::string_view::npos) return;
    const char* name = body.data() + open + 1;
    const std::size_t nameSize = nameLength(name, body.size() - open - 1);
    if (!startsWithSg(name, nameSize)) {
        // What pop_macro gives back is not followed: the name no longer
        // decides a condition.
        if (pop && nameSize > 0)
            rememberName(r, name, nameSize, NameFacts{NameKnowledge::undecided, 0});
        return;
    }
    addEvent(r, ReadingEventKind::pragmaMacro, line, name, nameSize);
    SpellingKey key{};
    if (pop && spellingKeyOf(name, nameSize, key)) {
        SpellingState& state = spellingState(*r.spellings, key);
        state.compilerState = CompilerState::undecided;
        state.compilerLine = line;
    }
}

}  // namespace

void finishDirective(Reading& r) {
    const DirectiveKind kind = directiveKindOf(r);
    // #pragma once before an include guard leaves it the first directive.
    const bool pragmaOnce = kind == DirectiveKind::pragma &&
                            std::string_view(r.body, r.bodyLength) == "once" &&
                            r.directiveCount == 0;
    if (!pragmaOnce) ++r.directiveCount;
    if (settleIncludeGuard(r, kind) && r.depth == 1) {
        // This very directive stands under the condition, which it did not
        // seem to be when its '#' was read.
        r.directiveRegion = Region::undecided;
        HashFacts& facts = r.hashFacts[static_cast<std::size_t>(r.directiveLine) % kHashFactsKept];
        if (r.directiveAtHash && facts.context == HashContext::directive) {
            facts.context = HashContext::undecided;
            facts.contextLine = r.conditionals[0].line;
        }
    }
    if (r.directiveAtHash && kind != DirectiveKind::define)
        r.hashFacts[static_cast<std::size_t>(r.directiveLine) % kHashFactsKept].directive =
            HashDirective::other;
    const Region region = r.directiveRegion;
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
        if (region != Region::skipped) finishPragmaText(r, r.directiveLine, r.body, r.bodyLength);
        return;
    case DirectiveKind::other: return;
    }
}
