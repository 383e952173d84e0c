#pragma once
// Reading a header in the text mode of Windows, on every platform: a CR LF
// pair reads as one line feed, a lone CR is an ordinary character, and a
// Ctrl-Z byte (0x1A) ends the input. The raw bytes come from a ByteSource
// opened in binary mode, so this one decoder serves Windows and POSIX alike.
//
// A block is decoded one line at a time, as it is read: the CR of a CR LF
// pair is dropped by moving the line feed onto it, so no character moves
// and a line can be handed out where it stands in the block. A line can
// also be looked at before it is decoded.

#include "io/streams.h"

#include <cstddef>

// Raw bytes are read in blocks of this size: few system calls, and a
// block stays in the processor's cache while it is decoded and parsed.
constexpr size_t kTextBlockSize = 65536;

// The characters of one line that the tool keeps and judges: a longer line is
// still read up to its line feed, but only its first kKeptLineLength
// characters are kept, so memory stays bounded whatever the input. (A define
// must stand within them.)
constexpr size_t kKeptLineLength = 65535;

// Bytes after the block that a parser may read past the end of a line that
// peekWholeLine points at, without meaning anything; they are zero.
constexpr size_t kTextBlockPadding = 16;

struct TextInput {
    ByteSource source;
    // Raw bytes, decoded up to pieceEnd; +1 for a carried CR, +1 for the
    // NUL after a line that ends the block.
    char block[kTextBlockSize + 2 + kTextBlockPadding];
    size_t next;         // first character not yet consumed
    size_t pieceEnd;     // one past the characters from next on, up to a line feed
    size_t pieceResume;  // where the next piece begins: after a dropped CR, one past pieceEnd
    bool crLfPending;    // the piece ends in a CR LF whose CR is not yet dropped
    size_t end;          // one past the last raw byte in block
    size_t heldAt;       // where a NUL stands in for heldCharacter, when holding
    char heldCharacter;  // the byte that a line's NUL overwrote
    bool holding;        // heldAt must get heldCharacter back before it is decoded
    bool carriageReturnPending;  // the last raw block ended in a CR
    bool ended;                  // end of file or Ctrl-Z met: read no more
    ReadStatus failure;          // why the input ended: end, or the source's failure
};

// Starts decoding source from its current position.
void initTextInput(TextInput& input, ByteSource source);

// Makes decoded characters available: returns ok, points *characters at
// them and sets count to how many (at least 1); else end, or the source's
// failure, with count 0. They run at most up to the next line feed, which is
// then the last of them. The characters stay valid until the next call on
// input.
ReadStatus peekText(TextInput& input, const char** characters, size_t& count);

// Marks count characters of those that peekText offered as read.
void consumeText(TextInput& input, size_t count);

// The next line, when it stands whole in the current block and has at most
// longest characters: points at it as it stands, before decoding, which
// differs from the decoded line only in that a CR LF may still end it;
// nullptr otherwise. kTextBlockPadding bytes may be read past its line feed.
// Valid until the next call on input.
const char* peekWholeLine(TextInput& input, size_t longest);

// Takes the line that peekWholeLine has just pointed at, decoded where it
// stands and followed by a NUL: returns it, and its length in length
// (line feed included). Valid until the next call on input.
const char* takeLineInPlace(TextInput& input, size_t& length);

// Goes back to the first character: returns false when the source cannot be
// rewound. End-of-input, error and carried-CR state are cleared.
bool rewindTextInput(TextInput& input);
