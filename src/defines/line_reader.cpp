#include "defines/line_reader.h"

#include "io/text_input.h"

#include <cstring>

int readLine(TextInput& input, int limit, char* buffer, bool& cut) {
    const size_t capacity = static_cast<size_t>(limit) - 1;
    size_t kept = 0;
    bool lineStarted = false;
    cut = false;
    for (;;) {
        const char* characters = nullptr;
        const long available = peekText(input, &characters);
        if (available == kCopyError) return kCopyFailed;
        if (available < 0) return kReadFailed;
        if (available == 0) break;
        lineStarted = true;
        // peekText offers characters up to the next line feed at the most.
        const size_t taken = static_cast<size_t>(available);
        const bool ended = characters[taken - 1] == '\n';
        const size_t keep = taken < capacity - kept ? taken : capacity - kept;
        // The line feed itself may be what does not fit: that cuts nothing.
        const size_t lineCharacters = ended ? taken - 1 : taken;
        if (lineCharacters > keep) cut = true;
        std::memcpy(buffer + kept, characters, keep);
        kept += keep;
        consumeText(input, taken);
        if (ended) break;
    }
    buffer[kept] = '\0';
    return lineStarted ? static_cast<int>(kept) : kEndOfInput;
}
