#include "defines/build_options.h"

#include "defines/identifier.h"

#include <cstring>

bool readBuildOption(const char* text, bool define, BuildOption& option) {
    const std::size_t length = std::strlen(text);
    const std::size_t name = identifierLength(text, length);
    if (name == 0) return false;
    // A name that the compilers read differently would give each build its
    // own macro: refused, as in the header.
    char room[16];
    const char* spelled = nullptr;
    std::size_t spelledLength = 0;
    if (spellIdentifier(text, name, room, sizeof room, spelled, spelledLength) == NameSpelling::doubtful)
        return false;
    option = BuildOption{define, text, name, "1", 1};
    if (name == length) return true;
    if (!define || text[name] != '=') return false;
    option.value = text + name + 1;
    option.valueLength = length - name - 1;
    return true;
}
