#pragma once
// The options of a build that decide what the compiler reads of a header:
// -D NAME, -D NAME=VALUE and -U NAME, applied in the order given, before
// the header's first line, as the C compiler applies them (-DNAME defines
// NAME as 1, -DNAME= as nothing).

#include <cstddef>
#include <vector>

struct BuildOption {
    bool define;  // -D; else -U
    const char* name;
    std::size_t nameLength;
    const char* value;  // -D: what NAME stands for ("1" when no '=' is given)
    std::size_t valueLength;
};

using BuildOptions = std::vector<BuildOption>;

// Reads what follows -D or -U (text, which the option outlives): false when
// it does not begin with a name, or when more than "=VALUE" (for -D) or
// nothing (for -U) follows the name; a name followed by '(' (a macro with
// parameters) is refused too, and a name the compilers read differently
// (see identifier.h).
bool readBuildOption(const char* text, bool define, BuildOption& option);
