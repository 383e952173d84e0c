/*
 * Runs checkWholeHeader over tables of headers and holds it to exact output: kFindings gives, for
 * each header, every finding line, the summary counts and the TS codes, and kSilent gives headers
 * where only the summary may appear. expectCheck runs each case four times: in one block, in reads
 * of 1 byte, in reads of 3 bytes, and with the line of its first finding padded across the end of
 * the first block. Every run must give the same messages, count and passed outcome, so no finding
 * may depend on where reads split the text. codesOf then runs the case once more in the msvc form
 * to collect its codes, and a last test breaks the input partway.
 */
#include "defines/header_check.h"

#include "memory_streams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// A kruisdef.h that is fine, for a case to add one line to.
const std::string kFine = "/* k */\n#define SG01 1\n#define SG01_1 1\n";

// One header and everything checkWholeHeader must write for it. expectCheck builds the summary
// line and the count of findings itself, so a case lists only the findings.
struct CheckCase {
    // Shown in the trace of every failing run together with the layout, and in the trace of the
    // code comparison.
    const char* name;
    // Fed to the check byte for byte as written, so it may hold NUL, lone CR, Ctrl-Z and bytes
    // that are not valid UTF-8.
    std::string header;
    // Each finding is one line ending in a line feed, in the order the check writes them, which is
    // not always line order. The expected count is the number of these lines, less one when any of
    // them holds Waarschuwing.
    std::string findings;  // every line --check writes but the summary
    // Placed between 'k.h : ' and the count of findings in the last line, as in '1 signaalgroep, 1
    // detector'.
    std::string summary;   // the counts of signal groups and detectors
    // Codes are separated by single blanks and listed in the order the messages come out; the
    // field is empty for a case with no findings.
    std::string codes;     // of the findings, as --format=msvc writes them
};

// Joins times copies of text, and zero or fewer gives the empty string; with '#if 1\n' and 255,
// for example, it builds the nest of groups for the depth cases.
std::string repeated(const std::string& text, int times) {
    std::string all;
    for (int i = 0; i < times; ++i) all += text;
    return all;
}

// A define of SG02 continued over so many lines after its own: "2 0 0 ... 0".
std::string continuedDefine(int lines) {
    return "#define SG02 2 \\\n" + repeated("0 \\\n", lines - 1) + "0\n";
}

// Defines of count names N1, N2, ..., one a line.
std::string numberedDefines(int count) {
    // Every define gets the value 1. The limit case adds LAST after 3071 of these and PAST after
    // that, so the condition on LAST is decided and the one on PAST is not.
    std::string all;
    for (int i = 1; i <= count; ++i) all += "#define N" + std::to_string(i) + " 1\n";
    return all;
}

// One finding of each kind, with its text, as the check writes it.
const CheckCase kFindings[] = {
    // What the conversion converts wrongly by itself.
    {"signal group defined twice, also with three digits",
     "#define SG01 1\n#define SG02 2\n#define SG001 3\n#define SG01_1 1\n",
     "k.h (3) : Signaalgroep 1 is al gedefinieerd op regel 1\n", "2 signaalgroepen, 1 detector", "TS401"},
    {"detector defined twice, in three spellings",
     "#define SG03 1\n#define SG03_1 1\n#define SG03_01 2\n#define SG003_1 3\n",
     "k.h (3) : Detector 1 van signaalgroep 3 is al gedefinieerd op regel 2\n"
     "k.h (4) : Detector 1 van signaalgroep 3 is al gedefinieerd op regel 2\n",
     "1 signaalgroep, 1 detector", "TS403 TS403"},
    {"signal-group index given three times: the first owner is named",
     kFine + "#define SG02 1\n#define SG03 1\n",
     "k.h (4) : Index 1 is al gegeven aan signaalgroep 1 op regel 2\n"
     "k.h (5) : Index 1 is al gegeven aan signaalgroep 1 op regel 2\n",
     "3 signaalgroepen, 1 detector", "TS402 TS402"},
    {"detector index given three times: the first owner is named",
     kFine + "#define SG01_2 1\n#define SG01_3 1\n",
     "k.h (4) : Index 1 is al gegeven aan detector 1 van signaalgroep 1 op regel 3\n"
     "k.h (5) : Index 1 is al gegeven aan detector 1 van signaalgroep 1 op regel 3\n",
     "1 signaalgroep, 3 detectoren", "TS404 TS404"},
    {"a reported define still takes its index",
     "#define SG01 1\n#define SG01 2\n#define SG02 2\n#define SG01_1 1\n",
     "k.h (2) : Signaalgroep 1 is al gedefinieerd op regel 1\n"
     "k.h (3) : Index 2 is al gegeven aan signaalgroep 1 op regel 2\n",
     "2 signaalgroepen, 1 detector", "TS401 TS402"},
    {"defines the conversion does not read, blanks around define as the grammar reads them",
     kFine + "# define SG05 5\n#\tdefine\tSG06 6\n#  defineSG07 7\n#\fdefine SG08 8\n"
             "#define SG03_ 7\n#define SG03x_1 7\n",
     "k.h (4) : Deze define wordt niet gelezen: '#' en 'define' moeten aaneen staan\n"
     "k.h (5) : Deze define wordt niet gelezen: '#' en 'define' moeten aaneen staan\n"
     "k.h (6) : Deze define wordt niet gelezen: '#' en 'define' moeten aaneen staan\n"
     "k.h (7) : Deze define wordt niet gelezen: '#' en 'define' moeten aaneen staan\n"
     "k.h (8) : Deze define wordt niet gelezen: de naam is geen SGnn of SGnn_d\n"
     "k.h (9) : Deze define wordt niet gelezen: de naam is geen SGnn of SGnn_d\n",
     "1 signaalgroep, 1 detector", "TS405 TS405 TS405 TS405 TS406 TS406"},
    {"malformed define, on line 1 too",
     "#define SG1 1\n#define SG01 1000\n#define SG01 1\n#define SG01_1 1\n",
     "k.h (1) : Signaalgroep bestaande uit twee digits verwacht (vb. SG03)\n"
     "k.h (2) : signaal index is maximaal 999\n",
     "1 signaalgroep, 1 detector", "TS101 TS104"},
    {"detectors without their group: once each, in line order, not by group",
     "/* k */\n#define SG01 1\n#define SG09_1 1\n#define SG05_1 2\n#define SG09_1 3\n",
     "k.h (5) : Detector 1 van signaalgroep 9 is al gedefinieerd op regel 3\n"
     "k.h (3) : Signaalgroep 9 van detector 1 is niet gedefinieerd\n"
     "k.h (4) : Signaalgroep 5 van detector 1 is niet gedefinieerd\n",
     "1 signaalgroep, 2 detectoren", "TS403 TS407 TS407"},
    {"empty header", "", "Het bestand k.h is leeg.\n", "0 signaalgroepen, 0 detectoren", "TS201"},
    {"header without defines", "/* k */\n",
     "Signaalgroepen ontbreken in k.h\nWaarschuwing: detectoren ontbreken in k.h\n",
     "0 signaalgroepen, 0 detectoren", "TS202 TS203"},
    {"its only signal group on line 1, which the check before conversion skips",
     "#define SG01 1\n#define SG01_1 1\n", "Signaalgroepen ontbreken in k.h\n",
     "1 signaalgroep, 1 detector", "TS202"},
    // Where the compiler does not read what the conversion converts.
    {"in a comment over lines", kFine + "/* oud:\n#define SG02 2\n*/\n",
     "k.h (5) : Deze define staat in commentaar (vanaf regel 4): de compiler leest hem niet\n",
     "2 signaalgroepen, 1 detector", "TS501"},
    {"in a comment that a '*' at a line's end and a '/' after it do not end",
     kFine + "/* a *\n/ #define SG02 2\n*/\n",
     "k.h (5) : Deze define staat in commentaar (vanaf regel 4): de compiler leest hem niet\n",
     "2 signaalgroepen, 1 detector", "TS501"},
    {"in a line comment", kFine + "// #define SG02 2\n",
     "k.h (4) : Deze define staat in commentaar (vanaf regel 4): de compiler leest hem niet\n",
     "2 signaalgroepen, 1 detector", "TS501"},
    {"in #if 0", kFine + "#if 0\n#define SG02 2\n#endif\n",
     "k.h (5) : Deze define valt weg door de voorwaarde op regel 4: de compiler leest hem niet\n",
     "2 signaalgroepen, 1 detector", "TS502"},
    {"in the #else of #if 1", kFine + "#if 1\n#else\n#define SG02 2\n#endif\n",
     "k.h (6) : Deze define valt weg door de voorwaarde op regel 4: de compiler leest hem niet\n",
     "2 signaalgroepen, 1 detector", "TS502"},
    {"left out wins over undecided",
     kFine + "#ifdef OPTIE\n#if 0\n#define SG02 2\n#endif\n#endif\n",
     "k.h (6) : Deze define valt weg door de voorwaarde op regel 5: de compiler leest hem niet\n",
     "2 signaalgroepen, 1 detector", "TS502"},
    {"an #elif that a name the header defined decides",
     kFine + "#define FASEN 2\n#if FASEN > 1 && defined(FASEN)\n#define SG02 2\n"
             "#elif FASEN == 1\n#define SG03 3\n#endif\n",
     "k.h (8) : Deze define valt weg door de voorwaarde op regel 5: de compiler leest hem niet\n",
     "3 signaalgroepen, 1 detector", "TS502"},
    {"under a condition the header does not decide",
     kFine + "#ifdef OPTIE\n#define SG02 2\n#endif\n",
     "k.h (5) : Deze define hangt af van de voorwaarde op regel 4, die de header niet zelf "
     "beslist\n",
     "2 signaalgroepen, 1 detector", "TS503"},
    {"#ifndef as the first directive without its #define: no include guard",
     "#ifndef KRUISDEF_H\n#define SG01 1\n#define SG01_1 1\n#endif\n",
     "k.h (2) : Deze define hangt af van de voorwaarde op regel 1, die de header niet zelf "
     "beslist\n"
     "k.h (3) : Deze define hangt af van de voorwaarde op regel 1, die de header niet zelf "
     "beslist\n",
     "1 signaalgroep, 1 detector", "TS503 TS503"},
    {"not first on its line", kFine + "int x; #define SG02 2\n",
     "k.h (4) : Deze define staat niet vooraan op de regel: de compiler leest hem niet\n",
     "2 signaalgroepen, 1 detector", "TS504"},
    {"#undef of a converted name", kFine + "#undef SG01\n",
     "k.h (4) : #undef SG01: de compiler vergeet de define van regel 2, de conversie niet\n",
     "1 signaalgroep, 1 detector", "TS505"},
    // Where the compiler reads it otherwise.
    {"an index that the compiler reads in octal, or not at all",
     kFine + "#define SG02 014\n#define SG03 08\n#define SG04 07\n#define SG05 00\n",
     "k.h (4) : Index 014 begint met een 0: de compiler leest hem octaal\n"
     "k.h (5) : Index 08 begint met een 0: de compiler leest hem octaal\n",
     "5 signaalgroepen, 1 detector", "TS506 TS506"},
    {"more after the index, also on a continuation line",
     kFine + "#define SG02 2 3\n#define SG03 3 \\ \n  + 1\n#define SG04 4\\\n0\n",
     "k.h (4) : Na de index staat nog tekst: de compiler leest de waarde '2 3'\n"
     "k.h (5) : Na de index staat nog tekst: de compiler leest de waarde '3 + 1'\n"
     "k.h (7) : Na de index staat nog tekst: de compiler leest de waarde '40'\n",
     "4 signaalgroepen, 1 detector", "TS507 TS507 TS507"},
    {"a value of more than 80 characters is cut short",
     kFine + "#define SG02 2 " + std::string(100, 'x') + "\n",
     "k.h (4) : Na de index staat nog tekst: de compiler leest de waarde '2 " +
         std::string(78, 'x') + "...'\n",
     "2 signaalgroepen, 1 detector", "TS507"},
    {"the compiler reads another name", kFine + "#define SG1000 5\n#define SG0377\n",
     "k.h (4) : De compiler leest de naam SG1000, de conversie SG100 met index 0\n"
     "k.h (5) : De compiler leest de naam SG0377, de conversie SG037 met index 7\n",
     "3 signaalgroepen, 1 detector", "TS508 TS508"},
    // Where the compiler reads what the conversion skips.
    {"after an earlier '#' on the line", kFine + "/* fase #2 */ #define SG02 2\n",
     "k.h (4) : Deze define wordt niet gelezen: er staat eerder een '#' op de regel\n",
     "1 signaalgroep, 1 detector", "TS509"},
    {"after a lone CR", kFine + "#define SG02 2\r#define SG03 3\n",
     "k.h (4) : Deze define wordt niet gelezen: hij volgt op een losse CR\n",
     "2 signaalgroepen, 1 detector", "TS510"},
    {"the lone CR of one line is not the reason on the next",
     kFine + "#define SG02 2\r#define SG03 3\n/* fase #2 */ #define SG04 4\n",
     "k.h (4) : Deze define wordt niet gelezen: hij volgt op een losse CR\n"
     "k.h (5) : Deze define wordt niet gelezen: er staat eerder een '#' op de regel\n",
     "2 signaalgroepen, 1 detector", "TS510 TS509"},
    {"a digraph's define after an earlier '#' is left to the final comparison",
     kFine + "/* fase #2 */ %:define SG02 2\n",
     "k.h (4) : De compiler leest SG02 anders dan de conversie\n", "1 signaalgroep, 1 detector",
     "TS514"},
    {"past the characters kept of a line", kFine + std::string(70000, ' ') + "#define SG02 2\n",
     "k.h (4) : Deze define wordt niet gelezen: hij begint na teken 65535\n",
     "1 signaalgroep, 1 detector", "TS511"},
    {"conditionals without their #if or #endif", kFine + "#else\n#endif\n#ifdef OPTIE\n%:if 1\n",
     "k.h (4) : #else zonder #if\nk.h (5) : #endif zonder #if\n"
     "k.h (6) : #ifdef zonder #endif\nk.h (7) : %:if zonder #endif\n",
     "1 signaalgroep, 1 detector", "TS512 TS512 TS513 TS513"},
    // The safety net: whatever else differs.
    {"a name of neither form, at once", kFine + "%:define SGMAX 1\n#def\\\nine SG03_123 4\n",
     "k.h (4) : De compiler leest SGMAX anders dan de conversie\n"
     "k.h (5) : De compiler leest SG03_123 anders dan de conversie\n",
     "1 signaalgroep, 1 detector", "TS514 TS514"},
    {"a digraph and a define after a Ctrl-Z, at the end",
     kFine + "%:define SG03 3\n\x1a\n#define SG02 2\n",
     "k.h (4) : De compiler leest SG03 anders dan de conversie\n"
     "k.h (6) : De compiler leest SG02 anders dan de conversie\n",
     "1 signaalgroep, 1 detector", "TS514 TS514"},
    {"push_macro and pop_macro of a name, and _Pragma however it is spelled",
     kFine + "#pragma push_macro(\"SG01\")\n_Pragma /**/ (\"pop_macro(\\\"SG01\\\")\")\n"
             "#define POP _Pragma(\"pop_macro(\\\"SG02\\\")\")\n_Pra\\\ngma(\"once\")\n",
     "k.h (4) : De compiler leest SG01 anders dan de conversie\n"
     "k.h (5) : De compiler leest _Pragma anders dan de conversie\n"
     "k.h (6) : De compiler leest _Pragma anders dan de conversie\n"
     "k.h (7) : De compiler leest _Pragma anders dan de conversie\n",
     "1 signaalgroep, 1 detector", "TS514 TS514 TS514 TS514"},
    {"pasting, which can make any name", kFine + "#define CAT(a, b) a##b\n",
     "k.h (4) : De compiler leest ## anders dan de conversie\n", "1 signaalgroep, 1 detector", "TS514"},
    {"push_macro and pop_macro of a name the compilers take otherwise from the string",
     // GCC takes N, Clang N$ or NÀ; neither takes \u00C0 for À.
     kFine + "#pragma push_macro(\"N$\")\n#pragma pop_macro(\"N\xc3\x80\")\n"
             "#pragma push_macro(\"N\\u00C0\")\n",
     "k.h (4) : De compiler leest #pragma anders dan de conversie\n"
     "k.h (5) : De compiler leest #pragma anders dan de conversie\n"
     "k.h (6) : De compiler leest #pragma anders dan de conversie\n",
     "1 signaalgroep, 1 detector", "TS514 TS514 TS514"},
    {"#pragma GCC poison of an SG name, which GCC forgets and Clang keeps",
     kFine + "#define SG02 2\n#pragma GCC  poison strcpy SG02\n#pragma GCC poisonous SG02\n"
             "#pragma GCC poison strcat\n",
     "k.h (5) : De compiler leest #pragma anders dan de conversie\n", "2 signaalgroepen, 1 detector",
     "TS514"},
    {"a comment that goes on past an #error or #warning: Clang reads no comment there",
     kFine + "#define SG02 2\n#ifdef OPTIE\n#error let op /*\n*/\n#endif\n#warning /* x */ /*\n"
             "#undef SG02\n*/\n",
     "k.h (6) : De compiler leest /* anders dan de conversie\n"
     "k.h (9) : De compiler leest /* anders dan de conversie\n",
     "2 signaalgroepen, 1 detector", "TS514 TS514"},
    {"a comment going on for 700 lines past a #warning line is one finding",
     kFine + "#warning let op /*\n" + repeated("x\n", 700) + "*/\n#define SG02 2\n",
     "k.h (4) : De compiler leest /* anders dan de conversie\n", "2 signaalgroepen, 1 detector",
     "TS514"},
    {"a header name where the compiler evaluates __has_include: read whole, and flagged",
     // Both compilers read <...> whole after __has_include( in a condition
     // they evaluate, so the /* after it opens a comment and the one in it
     // does not; but a build may define __has_include otherwise.
     kFine + "#if __has_include(<a\"b>) /*\n#endif\n#define SG02 2\n#if 0 */\n#endif\n"
             "#define SG03 3\n#if __has_include(<a/*>)\n#endif\n#undef SG03\n#if 0\n*/\n#endif\n",
     "k.h (4) : De compiler leest __has_include anders dan de conversie\n"
     "k.h (6) : Deze define staat in commentaar (vanaf regel 4): de compiler leest hem niet\n"
     "k.h (10) : De compiler leest __has_include anders dan de conversie\n"
     "k.h (12) : #undef SG03: de compiler vergeet de define van regel 9, de conversie niet\n",
     "3 signaalgroepen, 1 detector", "TS514 TS501 TS514 TS505"},
    {"NAME( in a condition may be __has_include; a backslash or quote in a header name",
     // HI stands for __has_include; in a macro's argument the compilers read
     // tokens; GCC ends <c\> at the first '>' and "d\" at the next quote,
     // Clang takes the backslash as an escape.
     kFine + "#define HI __has_include\n#define SG02 2\n#if HI(<a/*>)\n#endif\n#undef SG02\n#if 0\n"
             "*/\n#endif\n#define G(x) x\n#if G(__has_include(<b/*>))\n#endif\n"
             "#if __has_include(<c\\>/*>) */\n#endif\n#if __has_include(\"d\\\" /*\") */\n#endif\n"
             "#if 0\n#include \"e\\\" /*\"\n#endif\n",
     "k.h (6) : De compiler leest __has_include anders dan de conversie\n"
     "k.h (8) : #undef SG02: de compiler vergeet de define van regel 5, de conversie niet\n"
     "k.h (13) : De compiler leest __has_include anders dan de conversie\n"
     "k.h (15) : De compiler leest __has_include anders dan de conversie\n"
     "k.h (17) : De compiler leest __has_include anders dan de conversie\n"
     "k.h (20) : De compiler leest #include anders dan de conversie\n",
     "2 signaalgroepen, 1 detector", "TS514 TS505 TS514 TS514 TS514 TS514"},
    {"a header name in a condition the compiler passes over is tokens: /* in it is a comment",
     // In a group left out, and after a branch taken.
     kFine + "#if 0\n#if __has_include(<a/*>)\n#endif\n#define SG02 2\n*/\n#endif\n#endif\n"
             "#if 1\n#elif __has_include(<b/*>)\n#endif\n#define SG03 3\n*/\n#endif\n",
     "k.h (7) : Deze define staat in commentaar (vanaf regel 5): de compiler leest hem niet\n"
     "k.h (14) : Deze define staat in commentaar (vanaf regel 12): de compiler leest hem niet\n",
     "3 signaalgroepen, 1 detector", "TS501 TS501"},
    {"a header name that the compiler may read either way",
     // GCC reads the <...> of an #include it passes over, Clang tokens; an
     // #elif is read only when no branch before it was taken; a header name
     // without its '>' is tokens; // in one is a comment to tokens, which
     // would hide a /* after the '>'.
     kFine + "#if 0\n#include <a/*>\n*/\n#endif\n#ifdef OPTIE\n#elif __has_include(<a'b>)\n"
             "#endif\n#if __has_include_next(<a\"b)\n#endif\n#ifdef OPTIE\n#include <c//d>\n#endif\n",
     "k.h (5) : De compiler leest #include anders dan de conversie\n"
     "k.h (9) : De compiler leest __has_include anders dan de conversie\n"
     "k.h (11) : De compiler leest __has_include anders dan de conversie\n"
     "k.h (14) : De compiler leest #include anders dan de conversie\n",
     "1 signaalgroep, 1 detector", "TS514 TS514 TS514 TS514"},
    {"a header name within an include guard",
     "#ifndef KRUISDEF_H\n#define KRUISDEF_H\n" + kFine + "#if __has_include(<a/*>)\n#endif\n#endif\n",
     "k.h (6) : De compiler leest __has_include anders dan de conversie\n",
     "1 signaalgroep, 1 detector", "TS514"},
    {"push_macro and pop_macro under a condition the header does not decide",
     // Pushed only when OPTIE is given; popped only when it is given; and
     // once uncertain, every later pop of the name is too.
     kFine + "#define V\n#ifdef OPTIE\n#pragma push_macro(\"V\")\n#endif\n#undef V\n"
             "#pragma pop_macro(\"V\")\n#ifdef V\n#define SG02 2\n#endif\n"
             "#define W\n#pragma push_macro(\"W\")\n#undef W\n#pragma push_macro(\"W\")\n"
             "#ifdef OPTIE\n#pragma pop_macro(\"W\")\n#endif\n#pragma pop_macro(\"W\")\n"
             "#ifdef W\n#define SG03 3\n#endif\n",
     "k.h (11) : Deze define hangt af van de voorwaarde op regel 10, die de header niet zelf "
     "beslist\n"
     "k.h (22) : Deze define hangt af van de voorwaarde op regel 21, die de header niet zelf "
     "beslist\n",
     "3 signaalgroepen, 1 detector", "TS503 TS503"},
    {"push_macro in the group of an include guard that closes before the header ends",
     "#ifndef G\n#define G\n#define V 1\n#pragma push_macro(\"V\")\n#endif\n"
     "#pragma pop_macro(\"V\")\n" + kFine + "#ifdef V\n#define SG02 2\n#endif\n",
     "k.h (11) : Deze define hangt af van de voorwaarde op regel 10, die de header niet zelf "
     "beslist\n",
     "2 signaalgroepen, 1 detector", "TS503"},
    {"a condition on a name whose definition pop_macro gives back",
     kFine + "#define N 1\n#pragma push_macro(\"N\")\n#undef N\n#pragma pop_macro(\"N\")\n"
             "#ifndef N\n#define SG02 2\n#endif\n",
     "k.h (9) : Deze define valt weg door de voorwaarde op regel 8: de compiler leest hem niet\n",
     "2 signaalgroepen, 1 detector", "TS502"},
    {"pop_macro gives back what the latest push_macro of the name saved, also nothing",
     kFine + "#pragma push_macro(\"N\")\n#define N 1\n#pragma push_macro(\"N\")\n#undef N\n"
             "#pragma pop_macro(\"N\")\n#if N == 1\n#define SG02 2\n#endif\n"
             "#pragma pop_macro(\"N\")\n#ifdef N\n#define SG03 3\n#endif\n",
     "k.h (14) : Deze define hangt af van de voorwaarde op regel 13, die de header niet zelf "
     "beslist\n",
     "3 signaalgroepen, 1 detector", "TS503"},
    {"pop_macro gives back what the push of its own name saved, not a later push of another",
     kFine + "#define A 1\n#pragma push_macro(\"A\")\n#pragma push_macro(\"B\")\n#undef A\n"
             "#pragma pop_macro(\"A\")\n#ifndef A\n#define SG02 2\n#endif\n",
     "k.h (10) : Deze define valt weg door de voorwaarde op regel 9: de compiler leest hem niet\n",
     "2 signaalgroepen, 1 detector", "TS502"},
    {"a condition on an SG name that the header undefined",
     kFine + "#undef SG09\n#ifdef SG09\n#define SG02 2\n#endif\n",
     "k.h (6) : Deze define valt weg door de voorwaarde op regel 5: de compiler leest hem niet\n",
     "2 signaalgroepen, 1 detector", "TS502"},
    {"a condition on an SG name redefined as something other than a number",
     kFine + "#define SG02 2\n%:define SG02 X\n#if SG02 == 2\n#define SG03 3\n#endif\n",
     "k.h (7) : Deze define hangt af van de voorwaarde op regel 6, die de header niet zelf "
     "beslist\n"
     "k.h (5) : De compiler leest SG02 anders dan de conversie\n",
     "3 signaalgroepen, 1 detector", "TS503 TS514"},
    {"a condition on an SG name redefined with a suffix, which makes it unsigned",
     // 5u - 6 < 0 is false to the compiler, 5 - 6 < 0 true.
     kFine + "#define SG05 5\n#define SG05 5u\n#if SG05 - 6 < 0\n#define SG02 2\n#endif\n",
     "k.h (5) : Signaalgroep index moet een decimaal getal zijn (vb. SG03   7)\n"
     "k.h (7) : Deze define hangt af van de voorwaarde op regel 6, die de header niet zelf "
     "beslist\n",
     "3 signaalgroepen, 1 detector", "TS103 TS503"},
    {"a name defined under a condition the header does not decide is not decided either",
     kFine + "#ifdef OPTIE\n#define A 1\n#endif\n#ifdef A\n#define SG02 2\n#endif\n",
     "k.h (8) : Deze define hangt af van de voorwaarde op regel 7, die de header niet zelf "
     "beslist\n",
     "2 signaalgroepen, 1 detector", "TS503"},
    {"a name with a universal character name is another name",
     kFine + "#define N\\u00e9 1\n#ifdef N\n#define SG02 2\n#endif\n",
     "k.h (6) : Deze define hangt af van de voorwaarde op regel 5, die de header niet zelf "
     "beslist\n",
     "2 signaalgroepen, 1 detector", "TS503"},
    {"no include guard on a name that is the compiler's own",
     "#ifndef __FILE__\n#define __FILE__\n#define SG01 1\n#define SG01_1 2\n#endif\n",
     "k.h (3) : Deze define hangt af van de voorwaarde op regel 1, die de header niet zelf "
     "beslist\n"
     "k.h (4) : Deze define hangt af van de voorwaarde op regel 1, die de header niet zelf "
     "beslist\n",
     "1 signaalgroep, 1 detector", "TS503 TS503"},
    {"a Unicode blank, a blank to Clang and none to GCC", kFine + "#define\xc2\xa0SG02 2\n",
     "k.h (4) : De compiler leest U+00A0 anders dan de conversie\n", "1 signaalgroep, 1 detector", "TS514"},
    {"a raw string, which compilers read differently, also with a splice in it",
     kFine + "const char* s = R\"x(\n#define SG02 2\n)x\";\nt = R\\\n\"(\n#define SG03 3\n)\";\n",
     "k.h (4) : De compiler leest R\" anders dan de conversie\n"
     "k.h (5) : Deze define staat niet vooraan op de regel: de compiler leest hem niet\n"
     "k.h (8) : De compiler leest R\" anders dan de conversie\n"
     "k.h (9) : Deze define staat niet vooraan op de regel: de compiler leest hem niet\n",
     "3 signaalgroepen, 1 detector", "TS514 TS504 TS514 TS504"},
    // Comments, raw strings and Unicode blanks, exactly.
    {"a '*' earlier in a block comment does not end it at a later '/'",
     kFine + "/*\n * a * b / c\n#define SG02 2\n*/\n",
     "k.h (6) : Deze define staat in commentaar (vanaf regel 4): de compiler leest hem niet\n",
     "2 signaalgroepen, 1 detector", "TS501"},
    {"/*/ opens a comment and does not close it", kFine + "/*/\n#define SG02 2\n*/\n",
     "k.h (5) : Deze define staat in commentaar (vanaf regel 4): de compiler leest hem niet\n",
     "2 signaalgroepen, 1 detector", "TS501"},
    {"a raw string ends at its terminator, also after an earlier ')'",
     kFine + "const char* s = R\"(a))\";\n#define SG02 2\n",
     "k.h (4) : De compiler leest R\" anders dan de conversie\n", "2 signaalgroepen, 1 detector",
     "TS514"},
    {"a raw string with the prefixes u8R and LR",
     kFine + "a = u8R\"(\n#define SG02 2\n)\";\nb = LR\"(\n#define SG03 3\n)\";\n",
     "k.h (4) : De compiler leest R\" anders dan de conversie\n"
     "k.h (5) : Deze define staat niet vooraan op de regel: de compiler leest hem niet\n"
     "k.h (7) : De compiler leest R\" anders dan de conversie\n"
     "k.h (8) : Deze define staat niet vooraan op de regel: de compiler leest hem niet\n",
     "3 signaalgroepen, 1 detector", "TS514 TS504 TS514 TS504"},
    {"a NUL among the blanks between a backslash and the line end, a blank to GCC only",
     kFine + "#define A 1 \\ " + std::string(1, '\0') + "\n",
     "k.h (4) : De compiler leest \\ anders dan de conversie\n", "1 signaalgroep, 1 detector",
     "TS514"},
    {"the first and the last of the range of Unicode blanks",
     kFine + "#define\xe2\x80\x80SG02 2\n#define\xe2\x80\x8aSG03 3\n",
     "k.h (4) : De compiler leest U+2000 anders dan de conversie\n"
     "k.h (5) : De compiler leest U+200A anders dan de conversie\n",
     "1 signaalgroep, 1 detector", "TS514 TS514"},
    {"each Unicode blank outside that range, of two and of three bytes",
     kFine + "#define\xc2\x85SG02 2\n" "#define\xc2\xa0SG03 3\n" "#define\xe1\x9a\x80SG04 4\n" "#define\xe1\xa0\x8eSG05 5\n" "#define\xe2\x80\xa8SG06 6\n" "#define\xe2\x80\xa9SG07 7\n" "#define\xe2\x80\xafSG08 8\n" "#define\xe2\x81\x9fSG09 9\n" "#define\xe3\x80\x80SG10 10\n",
     "k.h (4) : De compiler leest U+0085 anders dan de conversie\n"
     "k.h (5) : De compiler leest U+00A0 anders dan de conversie\n"
     "k.h (6) : De compiler leest U+1680 anders dan de conversie\n"
     "k.h (7) : De compiler leest U+180E anders dan de conversie\n"
     "k.h (8) : De compiler leest U+2028 anders dan de conversie\n"
     "k.h (9) : De compiler leest U+2029 anders dan de conversie\n"
     "k.h (10) : De compiler leest U+202F anders dan de conversie\n"
     "k.h (11) : De compiler leest U+205F anders dan de conversie\n"
     "k.h (12) : De compiler leest U+3000 anders dan de conversie\n",
     "1 signaalgroep, 1 detector", "TS514 TS514 TS514 TS514 TS514 TS514 TS514 TS514 TS514"},
    {"a conditional inside an undecided one is undecided too, also deeper down",
     kFine + "#ifdef OPTIE\n#if 1\n#define SG02 2\n#endif\n#endif\n"
             "#if 1\n#if 1\n#ifdef OPTIE\n#else\n#if 1\n#define SG03 3\n#endif\n#endif\n#endif\n#endif\n",
     "k.h (6) : Deze define hangt af van de voorwaarde op regel 4, die de header niet zelf beslist\n"
     "k.h (14) : Deze define hangt af van de voorwaarde op regel 11, die de header niet zelf beslist\n",
     "3 signaalgroepen, 1 detector", "TS503 TS503"},
    {"past the characters kept from the very first character after them",
     kFine + std::string(65535, ' ') + "#define SG02 2\n",
     "k.h (4) : Deze define wordt niet gelezen: hij begint na teken 65535\n",
     "1 signaalgroep, 1 detector", "TS511"},
    // Include guards and conditions, exactly.
    {"no include guard on a name reserved to the compiler (_K...)",
     "#ifndef _KRUISDEF_H\n#define _KRUISDEF_H\n" + kFine + "#endif\n",
     "k.h (4) : Deze define hangt af van de voorwaarde op regel 1, die de header niet zelf "
     "beslist\n"
     "k.h (5) : Deze define hangt af van de voorwaarde op regel 1, die de header niet zelf "
     "beslist\n",
     "1 signaalgroep, 1 detector", "TS503 TS503"},
    {"no include guard when the #define names another name",
     "#ifndef KRUISDEF_H\n#define KRUISDEF\n" + kFine + "#endif\n",
     "k.h (4) : Deze define hangt af van de voorwaarde op regel 1, die de header niet zelf "
     "beslist\n"
     "k.h (5) : Deze define hangt af van de voorwaarde op regel 1, die de header niet zelf "
     "beslist\n",
     "1 signaalgroep, 1 detector", "TS503 TS503"},
    {"no include guard that closes before the header ends: a default the build may override",
     "#ifndef VERSIE\n#define VERSIE 1\n#define SG03 3\n#undef SG04\n#endif\n/* k */\n"
     "#if VERSIE == 1\n#define SG02 2\n#endif\n#define SG01 1\n#define SG01_1 1\n",
     "k.h (8) : Deze define hangt af van de voorwaarde op regel 7, die de header niet zelf "
     "beslist\n"
     "k.h (3) : De compiler leest SG03 anders dan de conversie\n"
     "k.h (4) : De compiler leest SG04 anders dan de conversie\n",
     "3 signaalgroepen, 1 detector", "TS503 TS514 TS514"},
    {"no include guard after the first directive",
     kFine + "#ifndef OPTIE\n#define SG02 2\n#endif\n",
     "k.h (5) : Deze define hangt af van de voorwaarde op regel 4, die de header niet zelf "
     "beslist\n",
     "2 signaalgroepen, 1 detector", "TS503"},
    {"256 groups deep are decided",
     kFine + repeated("#if 1\n", 255) + "#if 0\n#define SG02 2\n#endif\n" +
         repeated("#endif\n", 255),
     "k.h (260) : Deze define valt weg door de voorwaarde op regel 259: de compiler leest hem "
     "niet\n",
     "2 signaalgroepen, 1 detector", "TS502"},
    {"a group deeper than 256 is not decided",
     kFine + repeated("#if 1\n", 256) + "#if 0\n#define SG02 2\n#endif\n" +
         repeated("#endif\n", 256),
     "k.h (261) : Deze define hangt af van de voorwaarde op regel 260, die de header niet zelf "
     "beslist\n",
     "2 signaalgroepen, 1 detector", "TS503"},
    {"3072 names are remembered for conditions, the next is not",
     kFine + numberedDefines(3071) + "#define LAST 1\n#define PAST 1\n#ifdef LAST\n#define SG02 2\n"
             "#endif\n#ifdef PAST\n#define SG03 3\n#endif\n",
     "k.h (3081) : Deze define hangt af van de voorwaarde op regel 3080, die de header niet "
     "zelf beslist\n",
     "3 signaalgroepen, 1 detector", "TS503"},
    {"a name of 63 characters is remembered for conditions, one of 64 is not",
     kFine + "#define " + std::string(63, 'A') + " 1\n#ifdef " + std::string(63, 'A') +
         "\n#define SG02 2\n#endif\n#define " + std::string(64, 'A') + " 1\n#ifdef " +
         std::string(64, 'A') + "\n#define SG03 3\n#endif\n",
     "k.h (10) : Deze define hangt af van de voorwaarde op regel 9, die de header niet zelf "
     "beslist\n",
     "3 signaalgroepen, 1 detector", "TS503"},
    {"#elifndef of a name the header defined",
     kFine + "#define A 1\n#if 0\n#elifndef A\n#define SG02 2\n#endif\n",
     "k.h (7) : Deze define valt weg door de voorwaarde op regel 6: de compiler leest hem niet\n",
     "2 signaalgroepen, 1 detector", "TS502"},
    {"a branch after an undecided one depends on the first undecided condition",
     kFine + "#ifdef OPTIE\n#elif 1\n#define SG02 2\n#endif\n",
     "k.h (6) : Deze define hangt af van de voorwaarde op regel 4, die de header niet zelf "
     "beslist\n",
     "2 signaalgroepen, 1 detector", "TS503"},
    {"a define the conversion does not read, which the compiler may",
     kFine + "#ifdef OPTIE\n# define SG02 2\n#endif\n",
     "k.h (5) : Deze define wordt niet gelezen: '#' en 'define' moeten aaneen staan\n",
     "1 signaalgroep, 1 detector", "TS405"},
    {"the final comparison spells each name as it is written",
     kFine + "%:define SG000 3\n%:define SG01_00 4\n%:define SG1000 5\n",
     "k.h (6) : De compiler leest SG1000 anders dan de conversie\n"
     "k.h (4) : De compiler leest SG000 anders dan de conversie\n"
     "k.h (5) : De compiler leest SG01_00 anders dan de conversie\n",
     "1 signaalgroep, 1 detector", "TS514 TS514 TS514"},
    {"the final comparison names the line where the compiler last made the name",
     kFine + "#define SG02 2\n%:define SG02 3\n",
     "k.h (5) : De compiler leest SG02 anders dan de conversie\n", "2 signaalgroepen, 1 detector",
     "TS514"},
    {"an #undef on the converted define's own line is left to the final comparison",
     kFine + "#define SG02 2\r#undef SG02\n",
     "k.h (4) : De compiler leest SG02 anders dan de conversie\n", "2 signaalgroepen, 1 detector",
     "TS514"},
    {"what a line 1024 lines before found is not found again",
     kFine + "#define CAT(a, b) a##b\n" + std::string(1023, '\n') + "#undef SG09\n",
     "k.h (4) : De compiler leest ## anders dan de conversie\n", "1 signaalgroep, 1 detector",
     "TS514"},
    // Waiting for a directive's end: 511 lines, then judged as it stands.
    {"a define continued over 511 lines is judged when it ends",
     kFine + continuedDefine(511),
     "k.h (4) : Na de index staat nog tekst: de compiler leest de waarde '2 " +
         repeated("0 ", 39) + "...'\n",
     "2 signaalgroepen, 1 detector", "TS507"},
    {"a define continued over 512 lines is judged as it stands", kFine + continuedDefine(512),
     "k.h (4) : De compiler leest SG02 anders dan de conversie\n", "2 signaalgroepen, 1 detector",
     "TS514"},
    // Text after a directive's operands: the directive takes effect.
    {"text after the operands of #ifdef, #else, #endif, #undef and #ifndef",
     kFine + "#define A 1\n#ifdef A junk\n#define SG02 2\n#else x\n#define SG03 3\n"
             "#endif /* c */ z\n#undef A;\n#ifndef A ()\n#define SG04 4\n#endif\n",
     "k.h (5) : Na #ifdef staat nog tekst: de compiler slaat die over\n"
     "k.h (7) : Na #else staat nog tekst: de compiler slaat die over\n"
     "k.h (8) : Deze define valt weg door de voorwaarde op regel 5: de compiler leest hem niet\n"
     "k.h (9) : Na #endif staat nog tekst: de compiler slaat die over\n"
     "k.h (10) : Na #undef staat nog tekst: de compiler slaat die over\n"
     "k.h (11) : Na #ifndef staat nog tekst: de compiler slaat die over\n",
     "4 signaalgroepen, 1 detector", "TS515 TS515 TS502 TS515 TS515 TS515"},
    {"text after push_macro and pop_macro, #elifdef and %:endif",
     kFine + "#define N 1\n#pragma push_macro(\"N\") x\n#undef N\n#pragma pop_macro(\"N\") y\n"
             "#ifdef N\n#define SG02 2\n#endif\n#if 0\n#elifdef N z\n%:endif w\n",
     "k.h (5) : Na #pragma push_macro staat nog tekst: de compiler slaat die over\n"
     "k.h (7) : Na #pragma pop_macro staat nog tekst: de compiler slaat die over\n"
     "k.h (12) : Na #elifdef staat nog tekst: de compiler slaat die over\n"
     "k.h (13) : Na %:endif staat nog tekst: de compiler slaat die over\n",
     "2 signaalgroepen, 1 detector", "TS515 TS515 TS515 TS515"},
    {"an #undef with more than the characters kept after its name",
     kFine + "#define N 1\n#undef N " + std::string(300, 'x') + "\n#if N\n#define SG02 2\n#endif\n",
     "k.h (5) : Na #undef staat nog tekst: de compiler slaat die over\n"
     "k.h (7) : Deze define valt weg door de voorwaarde op regel 6: de compiler leest hem niet\n",
     "2 signaalgroepen, 1 detector", "TS515 TS502"},
    {"#undef of a converted name with text after it", kFine + "#define SG02 3\n#undef SG02;\n",
     "k.h (5) : #undef SG02: de compiler vergeet de define van regel 4, de conversie niet\n",
     "2 signaalgroepen, 1 detector", "TS505"},
    // Names however they are spelled.
    {"a letter written in UTF-8 or as a universal character name is one letter",
     kFine + "#define OPT\\u00C0 1\n#undef OPT\\u00c0\n#ifdef OPT\xc3\x80\n#define SG02 2\n#endif\n"
             "#ifndef OPT\\U000000C0\n#define SG03 3\n#endif\n",
     "k.h (7) : Deze define valt weg door de voorwaarde op regel 6: de compiler leest hem niet\n",
     "3 signaalgroepen, 1 detector", "TS502"},
    {"a name that the compilers refuse or read differently",
     kFine + "#define OPT\\u0041 1\n#define OPT\xe9 1\n#ifdef \\u0301OPT\n#endif\n"
             "#undef X\xc3\x97Y\n",
     "k.h (4) : De compiler leest OPT\\u0041 anders dan de conversie\n"
     "k.h (5) : De compiler leest OPT\xe9 anders dan de conversie\n"
     "k.h (6) : De compiler leest \\u0301OPT anders dan de conversie\n"
     "k.h (8) : De compiler leest X\xc3\x97Y anders dan de conversie\n",
     "1 signaalgroep, 1 detector", "TS514 TS514 TS514 TS514"},
    {"a name in UTF-8 that the compilers refuse: a combining mark first, an overlong form",
     kFine + "#undef \xcc\x81OPT\n#undef X\xe0\x83\x80Y\n",
     "k.h (4) : De compiler leest \xcc\x81OPT anders dan de conversie\n"
     "k.h (5) : De compiler leest X\xe0\x83\x80Y anders dan de conversie\n",
     "1 signaalgroep, 1 detector", "TS514 TS514"},
    {"any character C11 lets stand in a name is one character however written",
     kFine + "#define M\\u00b5 1\n#define \xce\xb1\\u0301 1\n#define \xe5\xad\x97 1\n"
             "#if defined M\xc2\xb5 && defined \\u03b1\xcc\x81 && !defined \\U00005B57\n"
             "#define SG02 2\n#endif\n",
     "k.h (8) : Deze define valt weg door de voorwaarde op regel 7: de compiler leest hem niet\n",
     "2 signaalgroepen, 1 detector", "TS502"},
    {"an include guard with text after its name is a guard",
     "#ifndef KRUISDEF_H;\n#define KRUISDEF_H\n" + kFine + "#endif\n",
     "k.h (1) : Na #ifndef staat nog tekst: de compiler slaat die over\n",
     "1 signaalgroep, 1 detector", "TS515"},
    {"an #undef that pop_macro undoes is left to the final comparison",
     kFine + "#define SG02 3\n#pragma push_macro(\"SG02\")\n#undef SG02\n"
             "#pragma pop_macro(\"SG02\")\n",
     "k.h (5) : De compiler leest SG02 anders dan de conversie\n"
     "k.h (7) : De compiler leest SG02 anders dan de conversie\n",
     "2 signaalgroepen, 1 detector", "TS514 TS514"},
    {"a backslash and a CR as the file's last bytes: a splice, which ends the directive",
     kFine + "#if 1\n#endif #\\\r", "k.h (5) : Na #endif staat nog tekst: de compiler slaat die over\n",
     "1 signaalgroep, 1 detector", "TS515"},
    // One reading of a directive, whichever path reads it.
    {"pasting with the digraph %:%:, on a plain line as on any other",
     kFine + "#define A 1\n#define CAT(a, b) a %:%: b\n#define CAT2(a, b) a %:%: b /**/\n",
     "k.h (5) : De compiler leest ## anders dan de conversie\n"
     "k.h (6) : De compiler leest ## anders dan de conversie\n",
     "1 signaalgroep, 1 detector", "TS514 TS514"},
    {"a value cut at the characters kept decides nothing, on a plain line as on any other",
     kFine + "#define X 0" + std::string(300, '0') + "1\n#if X == 1\n#define SG02 2\n#endif\n" +
         "#define Y 0" + std::string(300, '0') + "1 /**/\n#if Y == 1\n#define SG03 3\n#endif\n",
     "k.h (6) : Deze define hangt af van de voorwaarde op regel 5, die de header niet zelf "
     "beslist\n"
     "k.h (10) : Deze define hangt af van de voorwaarde op regel 9, die de header niet zelf "
     "beslist\n",
     "3 signaalgroepen, 1 detector", "TS503 TS503"},
};

// Words the last figure of the summary: 1 gives '1 melding', and any other number, 0 among them,
// takes the plural.
std::string countOf(long long count) {
    return std::to_string(count) + (count == 1 ? " melding" : " meldingen");
}

// Every finding line ends in a line feed, so this gives the number of finding lines, and the empty
// string gives 0.
long long linesIn(const std::string& text) {
    return static_cast<long long>(std::count(text.begin(), text.end(), '\n'));
}

// What one run of the check leaves: everything it wrote, and the count and outcome from its
// PassResult.
struct CheckRun {
    // The findings and then the summary, exactly as written in whichever message form was set at
    // the time.
    std::string messages;
    // The number of findings the check counted, which its summary line also gives in words.
    long long count;
    // Expected to be passed for every table case; readFailed when the input breaks partway.
    PassOutcome outcome;
};

// MemoryInput hands the header to the reader chunkSize bytes at a time. The MessageCapture lives
// only for this call, so the text taken holds the findings and summary of this run and nothing
// from an earlier one.
CheckRun runCheck(const std::string& header, size_t chunkSize) {
    MemoryInput input(header, chunkSize);
    MessageCapture messages;
    // Every expected message starts with the file name 'k.h' passed here.
    const PassResult result = checkWholeHeader(input.text, "k.h");
    return CheckRun{messages.take(), result.count, result.outcome};
}

// The header with blanks put at the start of its first line (after a byte
// order mark), so that line `line` stands across the end of the first block
// of input; the header itself when it is longer than a block already, or
// when no line of at least 3 characters after the first can be chosen.
std::string acrossBlockBoundary(const std::string& header, long long line) {
    if (header.size() > kTextBlockSize || line < 2) return header;
    // start ends as the offset just past the (line - 1)th line feed, which is the first byte of
    // the chosen line.
    size_t start = 0;
    // If the header has fewer line feeds than line - 1, start turns npos and the loop stops early.
    for (long long at = 1; at < line && start != std::string::npos; ++at)
        start = header.find('\n', start) == std::string::npos ? std::string::npos
                                                              : header.find('\n', start) + 1;
    // end is the line feed that closes the chosen line; a last line without one gives npos.
    const size_t end = start == std::string::npos ? start : header.find('\n', start);
    // A chosen line with fewer than 2 characters before its line feed, or with no line feed at
    // all, leaves the header unchanged.
    if (end == std::string::npos || end - start < 2) return header;
    // length counts the line feed, so '#define SG02 2\n' gives 15.
    const size_t length = end - start + 1;
    // After padding, the line begins at start + padding, which is the block size less half the
    // line's length, so the block ends in the line's middle. Take a block of B bytes and the
    // 22-byte 'int x; #define SG02 2\n' starting at byte 40, right after kFine: padding is B - 11
    // - 40, the line begins at B - 11, and 'int x; #def' closes the block.
    const size_t padding = kTextBlockSize - length / 2 - start;
    // The blanks go after a UTF-8 byte order mark, so the mark still opens the file. start already
    // counts the mark's 3 bytes, so the sum above holds either way.
    const size_t firstLine = header.compare(0, 3, "\xef\xbb\xbf") == 0 ? 3 : 0;
    return header.substr(0, firstLine) + std::string(padding, ' ') + header.substr(firstLine);
}

// The line of the first finding after line 1, or 2.
long long firstFindingLine(const std::string& findings) {
    // Takes each 'k.h (' in the order the findings are written and reads the number after it;
    // std::stoll stops at the ')'. For findings listed '(5)' and then '(3)', this returns 5, not
    // the lower 3.
    for (size_t at = findings.find("k.h ("); at != std::string::npos;
         at = findings.find("k.h (", at + 1)) {
        // at + 5 skips the five characters of 'k.h (' to the first digit.
        const long long line = std::stoll(findings.substr(at + 5));
        if (line > 1) return line;
    }
    // Findings with no line number above 1, such as those of an empty header or of a kSilent case,
    // make the second line the one chosen.
    return 2;
}

// The codes of every message but the summary, as --format=msvc writes them.
std::string codesOf(const std::string& header) {
    // The message form holds for every later message until it is set again.
    setMessageForm(MessageForm::msvc);
    // One block is used here, because the four layouts in expectCheck have already held the
    // messages to be the same however the input is read.
    const std::string messages = runCheck(header, kTextBlockSize).messages;
    // Put back to classic at once, since every other run in this file expects the classic 'k.h (n)
    // : ' form.
    setMessageForm(MessageForm::classic);
    std::string codes;
    // Each ' TS' starts a code of five characters, such as TS401, taken after its blank. kSilent
    // cases expect no codes at all, which holds only if the summary line carries no ' TS'.
    for (size_t at = messages.find(" TS"); at != std::string::npos; at = messages.find(" TS", at + 1))
        codes += (codes.empty() ? "" : " ") + messages.substr(at + 1, 5);
    return codes;
}

// Runs c read in one block, in blocks of 1 and of 3 bytes, and in blocks of
// 64 KiB with the line of its first finding across the end of the first;
// each must write exactly what c says, and the codes c gives.
void expectCheck(const CheckCase& c) {
    // Every finding line counts except a warning. Only whether a Waarschuwing line is present
    // matters, so at most one is taken off: 'Signaalgroepen ontbreken in k.h' with 'Waarschuwing:
    // detectoren ontbreken in k.h' gives 2 - 1 = 1.
    const long long expected =
        linesIn(c.findings) - (c.findings.find("Waarschuwing") != std::string::npos);
    // The check ends with one summary line; for kFine with no findings it is 'k.h : 1
    // signaalgroep, 1 detector, 0 meldingen'.
    const std::string all = c.findings + "k.h : " + c.summary + ", " + countOf(expected) + "\n";
    // For a case with no line number above 1 in its findings, firstFindingLine gives 2, so the
    // header's second line is put across the block's end.
    const std::string acrossBoundary = acrossBlockBoundary(c.header, firstFindingLine(c.findings));
    // Each layout holds a reference to its header; both c.header and acrossBoundary outlive the
    // loop.
    const struct {
        const char* how;
        const std::string& header;
        size_t chunkSize;
    } layouts[] = {{"in one block", c.header, kTextBlockSize},
                   {"in blocks of 1 byte", c.header, 1},
                   {"in blocks of 3 bytes", c.header, 3},
                   {"across the end of a block", acrossBoundary, kTextBlockSize}};
    for (const auto& layout : layouts) {
        SCOPED_TRACE(std::string(c.name) + ", " + layout.how);
        // Every layout gets its own run and its own capture.
        const CheckRun run = runCheck(layout.header, layout.chunkSize);
        // The outcome is passed even for a header full of findings; only the read error test below
        // expects another outcome.
        EXPECT_EQ(run.outcome, PassOutcome::passed);
        EXPECT_EQ(run.count, expected);  // every line but a warning counts
        // Messages must match in full, order included, so a finding written twice or out of its
        // expected order fails.
        EXPECT_EQ(run.messages, all);
    }
    SCOPED_TRACE(c.name);
    // The codes are checked once per case, from a single run in one block, after the layouts.
    EXPECT_EQ(codesOf(c.header), c.codes);
}

// Each entry of kFindings goes through all four layouts and the code check, and a failure carries
// its case name and layout in the trace.
TEST(HeaderCheck, ReportsEachKindOfFindingOnceAndCountsIt) {
    for (const CheckCase& c : kFindings) expectCheck(c);
}

// Headers where the two readings agree whatever the build around them
// defines: nothing to report.
const CheckCase kSilent[] = {
    {"include guard", "#ifndef KRUISDEF_H\n#define KRUISDEF_H\n" + kFine + "#endif\n", "",
     "1 signaalgroep, 1 detector", ""},
    {"include guard with defined",
     "#if !defined(KRUISDEF_H)\n#define KRUISDEF_H\n" + kFine + "#endif\n", "",
     "1 signaalgroep, 1 detector", ""},
    {"include guard with a value, after #pragma once",
     "#pragma once\n#ifndef KRUISDEF_H\n#define KRUISDEF_H 1\n" + kFine + "#endif\n", "",
     "1 signaalgroep, 1 detector", ""},
    {"#if 1", "/* k */\n#if 1\n#define SG01 1\n#define SG01_1 1\n#endif\n", "",
     "1 signaalgroep, 1 detector", ""},
    {"comments after a value and on lines of their own",
     "/* k */\n#define SG01 1 /* een */\n// los\n#define SG01_1 1 // twee\n#define SG02 2/**/\n",
     "", "2 signaalgroepen, 1 detector", ""},
    {"a define neither reading takes, in a comment or #if 0",
     kFine + "/* # define SG05 5 */\n#if 0\n# define SG06 6\n#endif\n", "",
     "1 signaalgroep, 1 detector", ""},
    {"#else of #if 0", kFine + "#if 0\n#else\n#define SG02 2\n#endif\n", "",
     "2 signaalgroepen, 1 detector", ""},
    {"an octal index that reads the same", kFine + "#define SG02 07\n#define SG03 00\n", "",
     "3 signaalgroepen, 1 detector", ""},
    {"a UTF-8 byte order mark", "\xef\xbb\xbf" + kFine, "", "1 signaalgroep, 1 detector", ""},
    {"#elifdef of a name the header defined",
     kFine + "#define A 1\n#if 0\n#elifdef A\n#define SG02 2\n#endif\n", "",
     "2 signaalgroepen, 1 detector", ""},
    {"an #undef in a group left out forgets nothing", kFine + "#if 0\n#undef SG01\n#endif\n", "",
     "1 signaalgroep, 1 detector", ""},
    {"a define that ends with the last character kept",
     kFine + std::string(65521, ' ') + "#define SG02 2\n", "", "2 signaalgroepen, 1 detector", ""},
    {"'##' in a literal and '# #' paste nothing",
     kFine + "#define S \"a##b\"\n#define T '#' # '#'\n", "", "1 signaalgroep, 1 detector", ""},
    {"a paste in a group left out", kFine + "#if 0\n#define CAT(a, b) a##b\n#endif\n", "",
     "1 signaalgroep, 1 detector", ""},
    {"an include guard whose name is spelled two ways",
     "#ifndef KRUISDEF\\u00C0_H\n#define KRUISDEF\\U000000c0_H\n" + kFine + "#endif\n", "",
     "1 signaalgroep, 1 detector", ""},
    {"a universal character name in a condition",
     kFine + "#define OPT\\u00C0 2\n#if OPT\\u00c0 == 2 && defined(OPT\xc3\x80)\n#define SG02 3\n#endif\n",
     "", "2 signaalgroepen, 1 detector", ""},
    {"a letter of each length of UTF-8 is one letter however written",
     kFine + "#define A\\u07FF\\u0800\\uFFFD\\U00010000 1\n"
             "#ifdef A\xdf\xbf\xe0\xa0\x80\xef\xbf\xbd\xf0\x90\x80\x80\n#define SG02 2\n#endif\n",
     "", "2 signaalgroepen, 1 detector", ""},
    {"a forgotten name reads as 0 in a condition",
     kFine + "#define N 1\n#undef N\n#if N == 0\n#define SG02 2\n#endif\n", "",
     "2 signaalgroepen, 1 detector", ""},
    {"strings and characters holding comment marks and '#'",
     kFine + "char* s = \"/* # */\";\nchar c = '\"'; /* x */\n#define SG02 2\n", "",
     "2 signaalgroepen, 1 detector", ""},
    {"an escaped quote does not end a string", kFine + "char* s = \"\\\"/*\";\n#define SG02 2\n",
     "", "2 signaalgroepen, 1 detector", ""},
    {"comments of an #error or #warning that both compilers read, a header name of a path",
     // An #error or #warning whose comment closes on its line, or that
     // stands in a group left out, where both read comments; a header name
     // of a path.
     kFine + "#if 0\n#error /*\n*/\n#endif\n"
             "#warning let op /* x */\n#ifdef OPTIE\n#include <sys/types.h> // x\n#endif\n"
             "#define SG02 2\n",
     "", "2 signaalgroepen, 1 detector", ""},
};

// Each silent case must write only its summary line, ending in '0 meldingen', in every layout, and
// must yield no codes.
TEST(HeaderCheck, HeadersWhereBothReadingsAgreeAreSilent) {
    for (const CheckCase& c : kSilent) expectCheck(c);
}

// The header reaches the check one byte per read, and failAt is the offset where its third line
// begins. The expected output shows that only the first two lines are read.
TEST(HeaderCheck, ReadErrorEndsTheReadingAndTheFindingsFollow) {
    const std::string header = "#define SG01 1\n#define SG02_1 1\n#define SG02 2\n";
    MemoryInput input(header, 1);
    input.memory.failAt = header.find("#define SG02 2");
    MessageCapture messages;
    // The outcome is readFailed rather than passed, yet the findings from the lines read still
    // follow: the detector SG02_1 has no group, since SG02 stood on the unread line.
    const PassResult result = checkWholeHeader(input.text, "k.h");
    EXPECT_EQ(result.outcome, PassOutcome::readFailed);
    // The count is 2: the read error and that one finding, as the last line's '2 meldingen' says.
    EXPECT_EQ(result.count, 2);
    // The read error comes first, although the detector line was read before the failure, so
    // findings of this kind are written only after reading ends.
    EXPECT_EQ(messages.take(),
              "Het bestand k.h kon niet worden gelezen.\n"
              "k.h (2) : Signaalgroep 2 van detector 1 is niet gedefinieerd\n"
              "k.h : 1 signaalgroep, 1 detector, 2 meldingen\n");
}

}  // namespace
