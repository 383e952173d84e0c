#include "defines/line_reader.h"

#include "io/text_input.h"

#include <cstring>

ReadStatus readLine(TextInput& input, int limit, char* buffer, size_t& length, bool& cut) {
    const size_t capacity = static_cast<size_t>(limit) - 1;
    size_t kept = 0;
    bool lineStarted = false;
    cut = false;
    length = 0;
    for (;;) {
        const char* characters = nullptr;
        size_t taken = 0;
        const ReadStatus status = peekText(input, &characters, taken);
        if (status == ReadStatus::end) break;
        if (status != ReadStatus::ok) return status;
        lineStarted = true;
        // peekText offers characters up to the next line feed at the most.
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
    length = kept;
    return lineStarted ? ReadStatus::ok : ReadStatus::end;
}
