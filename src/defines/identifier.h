#pragma once
// Identifiers as the C compiler reads them: letters, digits, '_' and '$',
// letters of other alphabets written in UTF-8, and universal character
// names (\u00C0, \U000000C0), each of which stands for the letter it names.
// So OPTÀ, OPT\u00C0, OPT\u00c0 and OPT\U000000C0 are one name to the
// compiler; the reading of a header compares names in one spelling, made
// here, so that it tells them apart exactly where the compiler does.

#include <cstddef>

// The length of the identifier that text (length bytes) begins with, its
// universal character names included; 0 when it begins with none (a digit,
// a blank, a sign).
std::size_t identifierLength(const char* text, std::size_t length);

enum class NameSpelling {
    kept,      // out holds the name in its one spelling
    tooLong,   // a name the compilers agree on, longer than the room given
    doubtful,  // the compilers reject the name or read it differently
};

// The identifier of length bytes at text (as identifierLength measured it)
// in one spelling, every universal character name as the UTF-8 of its
// letter: spelled points at text itself when the name is all ASCII (as
// nearly every name is), else at out, of room bytes. A character outside
// ASCII counts only where both compilers read it alike: those that C11 lets
// stand in identifiers, but for the combining marks at the start of one.
// Any other, bytes that are no UTF-8, and a universal character name of an
// ASCII character make the name doubtful. A name longer than room is
// tooLong (also when it is all ASCII), so that every name kept fits room.
NameSpelling spellIdentifier(const char* text, std::size_t length, char* out, std::size_t room,
                             const char*& spelled, std::size_t& spelledLength);
