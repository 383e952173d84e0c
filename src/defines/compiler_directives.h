#pragma once
// The directives of the compiler's reading of the header (see
// compiler_reading.h): what each one does once its line has been read whole
// (its body with comments and runs of blanks as one space), to the
// conditional groups, to the names that conditions use and to the table of
// signal-group and detector names. compiler_reading.cpp reads the bytes and
// hands each directive over; this part decides what it does.

#include "defines/compiler_reading.h"

#include <array>
#include <cstddef>

// The classes of the bytes of a line, as the compiler reads them.
enum ByteClass : unsigned char {
    kBlank = 1,       // a blank within a line, as the compiler reads it (a NUL is one)
    kIdentifier = 2,  // a letter, digit, '_', '$' or a byte of a UTF-8 character
};

constexpr std::array<unsigned char, 256> makeByteClasses() {
    std::array<unsigned char, 256> classes{};
    for (int c : {' ', '\t', '\f', '\v', '\0'}) classes[static_cast<unsigned char>(c)] = kBlank;
    for (int c = 0; c < 256; ++c)
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
            c == '_' || c == '$' || c >= 0x80)
            classes[static_cast<unsigned char>(c)] = kIdentifier;
    return classes;
}

inline constexpr std::array<unsigned char, 256> kByteClasses = makeByteClasses();

inline bool isBlank(unsigned char c) { return kByteClasses[c] == kBlank; }
inline bool isIdentifierCharacter(unsigned char c) { return kByteClasses[c] == kIdentifier; }

// Where a group stands: kept, left out or undecided, and the condition that
// makes it so.
struct RegionAt {
    Region region;
    long long line;
};

// The region of what is read now.
RegionAt currentRegion(const CompilerReading& reading);

// Whether name (length characters) begins with SG, as every name of a
// signal group or detector does.
bool startsWithSg(const char* name, std::size_t length);

// The length of the name that text begins with; 0 when it begins with none.
std::size_t nameLength(const char* text, std::size_t length);

// Adds an event about name on line for the check to take.
ReadingEvent& addEvent(CompilerReading& reading, ReadingEventKind kind, long long line,
                       const char* name, std::size_t length);

// Does what the directive just read does (its name in directiveName, its
// body in body).
void finishDirective(CompilerReading& reading);

// Remembers, for the conditions that use it, that a name other than an SG
// name was defined in region: as an integer constant without a suffix
// (plainInteger, number) or as something else.
void rememberDefine(CompilerReading& reading, Region region, const char* name, std::size_t length,
                    bool plainInteger, long long number);
