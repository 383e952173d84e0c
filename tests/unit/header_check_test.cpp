#include "defines/header_check.h"

#include "memory_streams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// A kruisdef.h that is fine, for a case to add one line to.
const std::string kFine = "/* k */\n#define SG01 1\n#define SG01_1 1\n";

struct CheckCase {
    const char* name;
    std::string header;
    std::string findings;  // every line --check writes but the summary
    std::string summary;   // the counts of signal groups and detectors
};

// One finding of each kind, with its text, as the check writes it.
const CheckCase kFindings[] = {
    // What the conversion converts wrongly by itself.
    {"signal group defined twice, also with three digits",
     "#define SG01 1\n#define SG02 2\n#define SG001 3\n#define SG01_1 1\n",
     "k.h (3) : Signaalgroep 1 is al gedefinieerd op regel 1\n", "2 signaalgroepen, 1 detector"},
    {"detector defined twice, in three spellings",
     "#define SG03 1\n#define SG03_1 1\n#define SG03_01 2\n#define SG003_1 3\n",
     "k.h (3) : Detector 1 van signaalgroep 3 is al gedefinieerd op regel 2\n"
     "k.h (4) : Detector 1 van signaalgroep 3 is al gedefinieerd op regel 2\n",
     "1 signaalgroep, 1 detector"},
    {"signal-group index given three times: the first owner is named",
     kFine + "#define SG02 1\n#define SG03 1\n",
     "k.h (4) : Index 1 is al gegeven aan signaalgroep 1 op regel 2\n"
     "k.h (5) : Index 1 is al gegeven aan signaalgroep 1 op regel 2\n",
     "3 signaalgroepen, 1 detector"},
    {"detector index given three times: the first owner is named",
     kFine + "#define SG01_2 1\n#define SG01_3 1\n",
     "k.h (4) : Index 1 is al gegeven aan detector 1 van signaalgroep 1 op regel 3\n"
     "k.h (5) : Index 1 is al gegeven aan detector 1 van signaalgroep 1 op regel 3\n",
     "1 signaalgroep, 3 detectoren"},
    {"a reported define still takes its index",
     "#define SG01 1\n#define SG01 2\n#define SG02 2\n#define SG01_1 1\n",
     "k.h (2) : Signaalgroep 1 is al gedefinieerd op regel 1\n"
     "k.h (3) : Index 2 is al gegeven aan signaalgroep 1 op regel 2\n",
     "2 signaalgroepen, 1 detector"},
    {"defines the conversion does not read, blanks around define as the grammar reads them",
     kFine + "# define SG05 5\n#\tdefine\tSG06 6\n#  defineSG07 7\n#\fdefine SG08 8\n"
             "#define SG03_ 7\n#define SG03x_1 7\n",
     "k.h (4) : Deze define wordt niet gelezen: '#' en 'define' moeten aaneen staan\n"
     "k.h (5) : Deze define wordt niet gelezen: '#' en 'define' moeten aaneen staan\n"
     "k.h (6) : Deze define wordt niet gelezen: '#' en 'define' moeten aaneen staan\n"
     "k.h (7) : Deze define wordt niet gelezen: '#' en 'define' moeten aaneen staan\n"
     "k.h (8) : Deze define wordt niet gelezen: de naam is geen SGnn of SGnn_d\n"
     "k.h (9) : Deze define wordt niet gelezen: de naam is geen SGnn of SGnn_d\n",
     "1 signaalgroep, 1 detector"},
    {"malformed define, on line 1 too",
     "#define SG1 1\n#define SG01 1000\n#define SG01 1\n#define SG01_1 1\n",
     "k.h (1) : Signaalgroep bestaande uit twee digits verwacht (vb. SG03)\n"
     "k.h (2) : signaal index is maximaal 999\n",
     "1 signaalgroep, 1 detector"},
    {"detectors without their group: once each, in line order, not by group",
     "/* k */\n#define SG01 1\n#define SG09_1 1\n#define SG05_1 2\n#define SG09_1 3\n",
     "k.h (5) : Detector 1 van signaalgroep 9 is al gedefinieerd op regel 3\n"
     "k.h (3) : Signaalgroep 9 van detector 1 is niet gedefinieerd\n"
     "k.h (4) : Signaalgroep 5 van detector 1 is niet gedefinieerd\n",
     "1 signaalgroep, 2 detectoren"},
    {"empty header", "", "Het bestand k.h is leeg.\n", "0 signaalgroepen, 0 detectoren"},
    {"header without defines", "/* k */\n",
     "Signaalgroepen ontbreken in k.h\nWaarschuwing: detectoren ontbreken in k.h\n",
     "0 signaalgroepen, 0 detectoren"},
    {"its only signal group on line 1, which the check before conversion skips",
     "#define SG01 1\n#define SG01_1 1\n", "Signaalgroepen ontbreken in k.h\n",
     "1 signaalgroep, 1 detector"},
    // Where the compiler does not read what the conversion converts.
    {"in a comment over lines", kFine + "/* oud:\n#define SG02 2\n*/\n",
     "k.h (5) : Deze define staat in commentaar (vanaf regel 4): de compiler leest hem niet\n",
     "2 signaalgroepen, 1 detector"},
    {"in a comment that a '*' at a line's end and a '/' after it do not end",
     kFine + "/* a *\n/ #define SG02 2\n*/\n",
     "k.h (5) : Deze define staat in commentaar (vanaf regel 4): de compiler leest hem niet\n",
     "2 signaalgroepen, 1 detector"},
    {"in a line comment", kFine + "// #define SG02 2\n",
     "k.h (4) : Deze define staat in commentaar (vanaf regel 4): de compiler leest hem niet\n",
     "2 signaalgroepen, 1 detector"},
    {"in #if 0", kFine + "#if 0\n#define SG02 2\n#endif\n",
     "k.h (5) : Deze define valt weg door de voorwaarde op regel 4: de compiler leest hem niet\n",
     "2 signaalgroepen, 1 detector"},
    {"in the #else of #if 1", kFine + "#if 1\n#else\n#define SG02 2\n#endif\n",
     "k.h (6) : Deze define valt weg door de voorwaarde op regel 4: de compiler leest hem niet\n",
     "2 signaalgroepen, 1 detector"},
    {"left out wins over undecided",
     kFine + "#ifdef OPTIE\n#if 0\n#define SG02 2\n#endif\n#endif\n",
     "k.h (6) : Deze define valt weg door de voorwaarde op regel 5: de compiler leest hem niet\n",
     "2 signaalgroepen, 1 detector"},
    {"an #elif that a name the header defined decides",
     kFine + "#define FASEN 2\n#if FASEN > 1 && defined(FASEN)\n#define SG02 2\n"
             "#elif FASEN == 1\n#define SG03 3\n#endif\n",
     "k.h (8) : Deze define valt weg door de voorwaarde op regel 5: de compiler leest hem niet\n",
     "3 signaalgroepen, 1 detector"},
    {"under a condition the header does not decide",
     kFine + "#ifdef OPTIE\n#define SG02 2\n#endif\n",
     "k.h (5) : Deze define hangt af van de voorwaarde op regel 4, die de header niet zelf "
     "beslist\n",
     "2 signaalgroepen, 1 detector"},
    {"#ifndef as the first directive without its #define: no include guard",
     "#ifndef KRUISDEF_H\n#define SG01 1\n#define SG01_1 1\n#endif\n",
     "k.h (2) : Deze define hangt af van de voorwaarde op regel 1, die de header niet zelf "
     "beslist\n"
     "k.h (3) : Deze define hangt af van de voorwaarde op regel 1, die de header niet zelf "
     "beslist\n",
     "1 signaalgroep, 1 detector"},
    {"not first on its line", kFine + "int x; #define SG02 2\n",
     "k.h (4) : Deze define staat niet vooraan op de regel: de compiler leest hem niet\n",
     "2 signaalgroepen, 1 detector"},
    {"#undef of a converted name", kFine + "#undef SG01\n",
     "k.h (4) : #undef SG01: de compiler vergeet de define van regel 2, de conversie niet\n",
     "1 signaalgroep, 1 detector"},
    // Where the compiler reads it otherwise.
    {"an index that the compiler reads in octal, or not at all",
     kFine + "#define SG02 014\n#define SG03 08\n#define SG04 07\n#define SG05 00\n",
     "k.h (4) : Index 014 begint met een 0: de compiler leest hem octaal\n"
     "k.h (5) : Index 08 begint met een 0: de compiler leest hem octaal\n",
     "5 signaalgroepen, 1 detector"},
    {"more after the index, also on a continuation line",
     kFine + "#define SG02 2 3\n#define SG03 3 \\ \n  + 1\n#define SG04 4\\\n0\n",
     "k.h (4) : Na de index staat nog tekst: de compiler leest de waarde '2 3'\n"
     "k.h (5) : Na de index staat nog tekst: de compiler leest de waarde '3 + 1'\n"
     "k.h (7) : Na de index staat nog tekst: de compiler leest de waarde '40'\n",
     "4 signaalgroepen, 1 detector"},
    {"a value of more than 80 characters is cut short",
     kFine + "#define SG02 2 " + std::string(100, 'x') + "\n",
     "k.h (4) : Na de index staat nog tekst: de compiler leest de waarde '2 " +
         std::string(78, 'x') + "...'\n",
     "2 signaalgroepen, 1 detector"},
    {"the compiler reads another name", kFine + "#define SG1000 5\n#define SG0377\n",
     "k.h (4) : De compiler leest de naam SG1000, de conversie SG100 met index 0\n"
     "k.h (5) : De compiler leest de naam SG0377, de conversie SG037 met index 7\n",
     "3 signaalgroepen, 1 detector"},
    // Where the compiler reads what the conversion skips.
    {"after an earlier '#' on the line", kFine + "/* fase #2 */ #define SG02 2\n",
     "k.h (4) : Deze define wordt niet gelezen: er staat eerder een '#' op de regel\n",
     "1 signaalgroep, 1 detector"},
    {"after a lone CR", kFine + "#define SG02 2\r#define SG03 3\n",
     "k.h (4) : Deze define wordt niet gelezen: hij volgt op een losse CR\n",
     "2 signaalgroepen, 1 detector"},
    {"past the characters kept of a line", kFine + std::string(70000, ' ') + "#define SG02 2\n",
     "k.h (4) : Deze define wordt niet gelezen: hij begint na teken 65535\n",
     "1 signaalgroep, 1 detector"},
    {"conditionals without their #if or #endif", kFine + "#else\n#endif\n#ifdef OPTIE\n%:if 1\n",
     "k.h (4) : #else zonder #if\nk.h (5) : #endif zonder #if\n"
     "k.h (6) : #ifdef zonder #endif\nk.h (7) : %:if zonder #endif\n",
     "1 signaalgroep, 1 detector"},
    // The safety net: whatever else differs.
    {"a name of neither form, at once", kFine + "%:define SGMAX 1\n#def\\\nine SG03_123 4\n",
     "k.h (4) : De compiler leest SGMAX anders dan de conversie\n"
     "k.h (5) : De compiler leest SG03_123 anders dan de conversie\n",
     "1 signaalgroep, 1 detector"},
    {"a digraph and a define after a Ctrl-Z, at the end",
     kFine + "%:define SG03 3\n\x1a\n#define SG02 2\n",
     "k.h (4) : De compiler leest SG03 anders dan de conversie\n"
     "k.h (6) : De compiler leest SG02 anders dan de conversie\n",
     "1 signaalgroep, 1 detector"},
    {"push_macro and pop_macro of a name, and _Pragma however it is spelled",
     kFine + "#pragma push_macro(\"SG01\")\n_Pragma /**/ (\"pop_macro(\\\"SG01\\\")\")\n"
             "#define POP _Pragma(\"pop_macro(\\\"SG02\\\")\")\n_Pra\\\ngma(\"once\")\n",
     "k.h (4) : De compiler leest SG01 anders dan de conversie\n"
     "k.h (5) : De compiler leest _Pragma anders dan de conversie\n"
     "k.h (6) : De compiler leest _Pragma anders dan de conversie\n"
     "k.h (7) : De compiler leest _Pragma anders dan de conversie\n",
     "1 signaalgroep, 1 detector"},
    {"pasting, which can make any name", kFine + "#define CAT(a, b) a##b\n",
     "k.h (4) : De compiler leest ## anders dan de conversie\n", "1 signaalgroep, 1 detector"},
    {"a condition on a name whose definition pop_macro gives back",
     kFine + "#define N 1\n#pragma push_macro(\"N\")\n#undef N\n#pragma pop_macro(\"N\")\n"
             "#ifndef N\n#define SG02 2\n#endif\n",
     "k.h (9) : Deze define hangt af van de voorwaarde op regel 8, die de header niet zelf "
     "beslist\n",
     "2 signaalgroepen, 1 detector"},
    {"a name with a universal character name is another name",
     kFine + "#define N\\u00e9 1\n#ifdef N\n#define SG02 2\n#endif\n",
     "k.h (6) : Deze define hangt af van de voorwaarde op regel 5, die de header niet zelf "
     "beslist\n",
     "2 signaalgroepen, 1 detector"},
    {"no include guard on a name that is the compiler's own",
     "#ifndef __FILE__\n#define __FILE__\n#define SG01 1\n#define SG01_1 2\n#endif\n",
     "k.h (3) : Deze define hangt af van de voorwaarde op regel 1, die de header niet zelf "
     "beslist\n"
     "k.h (4) : Deze define hangt af van de voorwaarde op regel 1, die de header niet zelf "
     "beslist\n",
     "1 signaalgroep, 1 detector"},
    {"a Unicode blank, a blank to Clang and none to GCC", kFine + "#define\xc2\xa0SG02 2\n",
     "k.h (4) : De compiler leest U+00A0 anders dan de conversie\n", "1 signaalgroep, 1 detector"},
    {"a raw string, which compilers read differently, also with a splice in it",
     kFine + "const char* s = R\"x(\n#define SG02 2\n)x\";\nt = R\\\n\"(\n#define SG03 3\n)\";\n",
     "k.h (4) : De compiler leest R\" anders dan de conversie\n"
     "k.h (5) : Deze define staat niet vooraan op de regel: de compiler leest hem niet\n"
     "k.h (8) : De compiler leest R\" anders dan de conversie\n"
     "k.h (9) : Deze define staat niet vooraan op de regel: de compiler leest hem niet\n",
     "3 signaalgroepen, 1 detector"},
};

std::string countOf(long long count) {
    return std::to_string(count) + (count == 1 ? " melding" : " meldingen");
}

long long linesIn(const std::string& text) {
    return static_cast<long long>(std::count(text.begin(), text.end(), '\n'));
}

TEST(HeaderCheck, ReportsEachKindOfFindingOnceAndCountsIt) {
    for (const CheckCase& c : kFindings) {
        for (size_t chunkSize : {size_t{1}, size_t{3}, kTextBlockSize}) {
            SCOPED_TRACE(std::string(c.name) + ", chunks of " + std::to_string(chunkSize));
            MemoryInput input(c.header, chunkSize);
            MessageCapture messages;
            const PassResult result = checkWholeHeader(input.text, "k.h");
            EXPECT_EQ(result.outcome, PassOutcome::passed);
            // Every line but a warning counts.
            const long long expected =
                linesIn(c.findings) - (c.findings.find("Waarschuwing") != std::string::npos);
            EXPECT_EQ(result.count, expected);
            EXPECT_EQ(messages.take(),
                      c.findings + "k.h : " + c.summary + ", " + countOf(expected) + "\n");
        }
    }
}

// Headers where the two readings agree whatever the build around them
// defines: nothing to report.
const CheckCase kSilent[] = {
    {"include guard", "#ifndef KRUISDEF_H\n#define KRUISDEF_H\n" + kFine + "#endif\n", "",
     "1 signaalgroep, 1 detector"},
    {"include guard with defined",
     "#if !defined(KRUISDEF_H)\n#define KRUISDEF_H\n" + kFine + "#endif\n", "",
     "1 signaalgroep, 1 detector"},
    {"include guard with a value, after #pragma once",
     "#pragma once\n#ifndef KRUISDEF_H\n#define KRUISDEF_H 1\n" + kFine + "#endif\n", "",
     "1 signaalgroep, 1 detector"},
    {"#if 1", "/* k */\n#if 1\n#define SG01 1\n#define SG01_1 1\n#endif\n", "",
     "1 signaalgroep, 1 detector"},
    {"comments after a value and on lines of their own",
     "/* k */\n#define SG01 1 /* een */\n// los\n#define SG01_1 1 // twee\n#define SG02 2/**/\n",
     "", "2 signaalgroepen, 1 detector"},
    {"a define neither reading takes, in a comment or #if 0",
     kFine + "/* # define SG05 5 */\n#if 0\n# define SG06 6\n#endif\n", "",
     "1 signaalgroep, 1 detector"},
    {"#else of #if 0", kFine + "#if 0\n#else\n#define SG02 2\n#endif\n", "",
     "2 signaalgroepen, 1 detector"},
    {"an octal index that reads the same", kFine + "#define SG02 07\n#define SG03 00\n", "",
     "3 signaalgroepen, 1 detector"},
    {"a UTF-8 byte order mark", "\xef\xbb\xbf" + kFine, "", "1 signaalgroep, 1 detector"},
    {"strings and characters holding comment marks and '#'",
     kFine + "char* s = \"/* # */\";\nchar c = '\"'; /* x */\n#define SG02 2\n", "",
     "2 signaalgroepen, 1 detector"},
};

TEST(HeaderCheck, HeadersWhereBothReadingsAgreeAreSilent) {
    for (const CheckCase& c : kSilent) {
        SCOPED_TRACE(c.name);
        MemoryInput input(c.header, 3);
        MessageCapture messages;
        const PassResult result = checkWholeHeader(input.text, "k.h");
        EXPECT_EQ(result.count, 0);
        EXPECT_EQ(messages.take(), "k.h : " + c.summary + ", 0 meldingen\n");
    }
}

TEST(HeaderCheck, ReadErrorEndsTheReadingAndTheFindingsFollow) {
    const std::string header = "#define SG01 1\n#define SG02_1 1\n#define SG02 2\n";
    MemoryInput input(header, 1);
    input.memory.failAt = header.find("#define SG02 2");
    MessageCapture messages;
    const PassResult result = checkWholeHeader(input.text, "k.h");
    EXPECT_EQ(result.outcome, PassOutcome::readFailed);
    EXPECT_EQ(result.count, 2);
    EXPECT_EQ(messages.take(),
              "Het bestand k.h kon niet worden gelezen.\n"
              "k.h (2) : Signaalgroep 2 van detector 1 is niet gedefinieerd\n"
              "k.h : 1 signaalgroep, 1 detector, 2 meldingen\n");
}

}  // namespace
