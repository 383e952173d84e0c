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
    long long value;          // with constant
    bool isUnsigned = false;  // with constant: of an unsigned type (7u)
};

// Tells what the header made of the name of length characters at name.
using NameLookup = NameFacts (*)(void* context, const char* name, size_t length);

enum class ConditionValue { isFalse, isTrue, undecided };

// Evaluates the condition text (length characters; comments already read as
// blanks) with the integer arithmetic of the C preprocessor: integer
// constants (decimal, octal or hex, with their suffixes: 7u is unsigned) and
// character constants ('a', '\n'), defined NAME and defined(NAME), names the
// header defined as an integer constant or forgot (which read as 0), and the
// operators ( ) ! ~ + - * / % << >> < > <= >= == != & ^ | && || ?:, signed
// and unsigned as C converts them. Decided only where that is all it uses
// and nothing in it is an error or left to the compiler (division by zero,
// signed overflow, a shift past the width): anything else depends on the
// build or on what this evaluation does not follow. A name of any other
// kind leaves the whole condition undecided, also beside a side of && or ||
// that would decide alone: its text may hold operators that change how the
// condition is read (X || 1 with X defined as 1 ? 0 : 0 is 0). Names compare
// as the compiler compares them, however they are spelled (see identifier.h).
ConditionValue evaluateCondition(const char* text, size_t length, NameLookup lookup, void* context);

// Whether the value of an object-like macro (length characters from its
// first token to its last) stands for one integer wherever a condition uses
// the macro: an integer or character constant, or an expression of them in
// parentheses, after any of the unary + - ~ !. facts then holds the number
// and whether it is unsigned (7u, (1u << 4)). A value with names in it is
// read where the macro is used, and is not taken here.
bool readMacroConstant(const char* text, size_t length, NameFacts& facts);

// Whether the suffix of the integer constant of length characters at text
// (as readIntegerConstant accepted it) makes it unsigned: a u or U.
bool integerSuffixIsUnsigned(const char* text, size_t length);

// Reads the integer constant of length characters at text as C does
// (decimal; octal after a leading 0; hex after 0x; an optional suffix of
// u and l or ll): false when it is none, or does not fit in a long long.
// Sets hasSuffix when a suffix follows the digits.
bool readIntegerConstant(const char* text, size_t length, long long& value, bool& hasSuffix);

// Reads the integer constant as readIntegerConstant does, of up to 64 bits:
// false only when it is none, or does not fit in 64 bits.
bool readIntegerBits(const char* text, size_t length, unsigned long long& value, bool& hasSuffix);
