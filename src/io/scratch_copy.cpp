#include "io/scratch_copy.h"

#include "io/text_input.h"

#include <cstring>

namespace {

const char kCtrlZ = '\x1a';

// Raw bytes of a line that go into the copy: one character more than the
// reader keeps. None of them is the CR of a CR LF line end, which stands
// right before the line feed, so each is a character of the line.
const size_t kCopiedLineBytes = kKeptLineLength + 1;

}  // namespace

void initLineShortening(LineShortening& state) {
    state.lineBytes = 0;
    state.dropping = false;
    state.ended = false;
}

size_t shortenLongLines(LineShortening& state, const char* bytes, size_t count, char* out) {
    char* const start = out;
    const char* const end = bytes + count;
    while (bytes < end && !state.ended) {
        const void* lineFeed = std::memchr(bytes, '\n', static_cast<size_t>(end - bytes));
        const char* const segmentEnd = lineFeed ? static_cast<const char*>(lineFeed) : end;
        const size_t segment = static_cast<size_t>(segmentEnd - bytes);
        const size_t room = kCopiedLineBytes - state.lineBytes;
        const size_t kept = segment < room ? segment : room;
        std::memcpy(out, bytes, kept);
        out += kept;
        state.lineBytes += kept;
        if (kept < segment) {
            state.dropping = true;
            // A Ctrl-Z ends the input even where the line is left out.
            if (std::memchr(bytes + kept, kCtrlZ, segment - kept) != nullptr) {
                *out++ = kCtrlZ;
                state.ended = true;
                break;
            }
        }
        if (lineFeed == nullptr) break;
        // A shortened line ends in CR LF: a lone CR as its last kept
        // character must not pair with the line feed and shorten it further.
        if (state.dropping) *out++ = '\r';
        *out++ = '\n';
        state.lineBytes = 0;
        state.dropping = false;
        bytes = segmentEnd + 1;
    }
    return static_cast<size_t>(out - start);
}
