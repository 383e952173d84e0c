#include "io/text_input.h"

#include <cstring>

namespace {

const char kCtrlZ = '\x1a';

void resetDecoder(TextInput& input) {
    input.next = 0;
    input.pieceEnd = 0;
    input.pieceResume = 0;
    input.end = 0;
    input.holding = false;
    input.crLfPending = false;
    input.carriageReturnPending = false;
    input.ended = false;
    input.failure = ReadStatus::end;
}

// Cuts count raw bytes in block (a carried CR included) at a Ctrl-Z and
// holds back a CR at their end; returns how many remain to decode.
size_t trimBlock(TextInput& input, size_t count) {
    const void* ctrlZ = std::memchr(input.block, kCtrlZ, count);
    if (ctrlZ != nullptr) {
        count = static_cast<size_t>(static_cast<const char*>(ctrlZ) - input.block);
        input.ended = true;
    }
    // A CR at the very end may be the first half of a CR LF split over two
    // reads: keep it back until the next byte is known.
    if (!input.ended && count > 0 && input.block[count - 1] == '\r') {
        input.carriageReturnPending = true;
        --count;
    }
    return count;
}

// Reads the next raw block: false at the end or after an error.
bool refill(TextInput& input) {
    while (input.next == input.end) {
        if (input.ended) return false;
        size_t carried = 0;
        if (input.carriageReturnPending) {
            input.block[0] = '\r';
            carried = 1;
            input.carriageReturnPending = false;
        }
        size_t count = 0;
        const ReadStatus status =
            input.source.read(input.source.context, input.block + carried, kTextBlockSize, count);
        input.next = input.pieceEnd = input.pieceResume = 0;
        input.crLfPending = false;
        if (status == ReadStatus::readFailed || status == ReadStatus::copyFailed) {
            input.failure = status;
            input.ended = true;
            input.end = 0;
            return false;
        }
        if (status == ReadStatus::end)
            input.ended = true;  // a carried CR at the very end stays a CR
        input.end = trimBlock(input, carried + count);
    }
    return true;
}

// Finds the raw bytes from pieceResume up to and including the next line
// feed, or to the end of the block: false at the end or after an error.
// Nothing is written into the block here, so that a line can be read as it
// stands before it is decoded (reading bytes just written is slow).
bool locateNextPiece(TextInput& input) {
    if (input.holding) {
        input.block[input.heldAt] = input.heldCharacter;
        input.holding = false;
    }
    input.next = input.pieceResume;
    if (input.next == input.end && !refill(input)) {
        input.pieceEnd = input.next;  // no piece: after a dropped CR, next was past it
        return false;
    }
    const char* const start = input.block + input.next;
    const void* lineFeed = std::memchr(start, '\n', input.end - input.next);
    input.pieceEnd = input.pieceResume =
        lineFeed ? static_cast<size_t>(static_cast<const char*>(lineFeed) + 1 - input.block)
                 : input.end;
    input.crLfPending =
        lineFeed != nullptr && lineFeed > start && static_cast<const char*>(lineFeed)[-1] == '\r';
    return true;
}

// Drops the CR of a CR LF that ends the piece: only the CR right before its
// line feed can pair with it (a line holds one line feed), and it goes by
// writing the line feed over it, so that nothing else moves.
void decodePiece(TextInput& input) {
    if (!input.crLfPending) return;
    input.crLfPending = false;
    --input.pieceEnd;
    input.block[input.pieceEnd - 1] = '\n';
}

}  // namespace

void initTextInput(TextInput& input, ByteSource source) {
    input.source = source;
    // Whatever a parser reads past a line is then defined, if meaningless.
    std::memset(input.block, 0, sizeof input.block);
    resetDecoder(input);
}

ReadStatus peekText(TextInput& input, const char** characters, size_t& count) {
    count = 0;
    if (input.next == input.pieceEnd && !locateNextPiece(input)) return input.failure;
    decodePiece(input);
    *characters = input.block + input.next;
    count = input.pieceEnd - input.next;
    return ReadStatus::ok;
}

void consumeText(TextInput& input, size_t count) { input.next += count; }

const char* peekWholeLine(TextInput& input, size_t longest) {
    if (input.next == input.pieceEnd && !locateNextPiece(input)) return nullptr;
    const size_t length = input.pieceEnd - input.next;
    if (length > longest || input.block[input.pieceEnd - 1] != '\n') return nullptr;
    return input.block + input.next;
}

const char* takeLineInPlace(TextInput& input, size_t& length) {
    decodePiece(input);
    const size_t begin = input.next;
    const size_t lineEnd = input.pieceEnd;
    // After a dropped CR the old line feed's place is free; otherwise the
    // NUL stands on the next line's first byte until that is located.
    if (input.pieceResume == lineEnd) {
        input.heldAt = lineEnd;
        input.heldCharacter = input.block[lineEnd];
        input.holding = true;
    }
    input.block[lineEnd] = '\0';
    input.next = lineEnd;
    length = lineEnd - begin;
    return input.block + begin;
}

bool rewindTextInput(TextInput& input) {
    resetDecoder(input);
    return input.source.rewind(input.source.context);
}
