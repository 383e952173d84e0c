#pragma once
// The conditions of #if and #elif, decided as far as the header itself
// decides them: from integer constants, names that the header defined as
// such a constant, and what the header defined or forgot (defined NAME).
// Whatever else a condition uses depends on the build around the header.

#include <cstddef>

// What the header has made of a name so far.
enum class NameKnowledge {
    unknown,       // never defined or forgotten by the header: up to the build
    constant,      // defined as one integer constant (value)
    definedOther,  // defined as something else
    undefined,     // forgotten by #undef
    undecided,     // defined or forgotten under a condition that is not decided
};

struct NameFacts {
    NameKnowledge knowledge;
    long long value;  // with constant
};

// Tells what the header made of the name of length characters at name.
using NameLookup = NameFacts (*)(void* context, const char* name, size_t length);

enum class ConditionValue { isFalse, isTrue, undecided };

// Evaluates the condition text (length characters; comments already read as
// blanks). Decided only when it uses nothing but integer constants (decimal,
// octal or hex, without suffix), defined NAME and defined(NAME) of names the
// header defined or forgot, names the header defined as such a constant or
// forgot (which read as 0), parentheses and ! && || == != < > <= >= + -,
// with no overflow. Names compare as the compiler compares them, however
// they are spelled (see identifier.h).
ConditionValue evaluateCondition(const char* text, size_t length, NameLookup lookup, void* context);

// Reads the integer constant of length characters at text as C does
// (decimal; octal after a leading 0; hex after 0x; an optional suffix of
// u and l or ll): false when it is none, or does not fit in a long long.
// Sets hasSuffix when a suffix follows the digits.
bool readIntegerConstant(const char* text, size_t length, long long& value, bool& hasSuffix);
