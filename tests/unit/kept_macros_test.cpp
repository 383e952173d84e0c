/*
 * Tests that readKeptMacros reads a kruisdef.h the way the compiler would under the given -D and
 * -U build options, keeps the SG macros it defines at the end, and reports the rest by line. Each
 * row of kCases is read at several chunk sizes, so the result must not depend on how the input is
 * split. A second test runs checkKeptMacros, which reports names or indexes given twice and
 * detectors whose group is missing, counting options as coming before the header's first line. A
 * third checks how readBuildOption takes the text that follows -D or -U.
 */
#include "defines/kept_macros.h"

#include "memory_streams.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A kruisdef.h that is fine, for a case to add lines to.
const std::string kFine = "/* k */\n#define SG01 1\n#define SG01_1 1\n";

// One row of kCases. The options are turned into BuildOptions by buildOptionsOf, the header is
// read through a MemoryInput, and the kept list is compared in the text form that keptText writes.
struct KeptCase {
    const char* name;
    // Each text must begin with a two-character prefix. buildOptionsOf skips it and treats only a
    // second character 'D' as a define; any other character is an undefine.
    std::vector<std::string> options;  // "-DNAME=VALUE", "-UNAME"
    std::string header;
    // For example "#define SG06_2 12L" is kept as "D6.2=12" and "#define SG03 0x1F" as "G3=31"; an
    // empty string means nothing is kept.
    std::string kept;      // "G1=1 D1.1=1": each macro kept, in order
    // The unfit messages are reported by the test after readKeptMacros returns, so they always
    // follow everything the pass itself reported.
    std::string messages;  // the findings, then the messages of unfit macros
    // Compared with the outcome of the PassResult; a refused header still has its kept and
    // messages checked.
    PassOutcome outcome;
};

// Short names for the two outcomes, used in the last field of each row.
const PassOutcome kPassed = PassOutcome::passed;
const PassOutcome kRefused = PassOutcome::refused;

// Lines that a condition on build options decides.
const std::string kOptions = kFine +
                             "#ifdef PRIO\n#define SG01_2 2\n#define SG02_1 3\n#else\n"
                             "#define SG02_1 2\n#endif\n#if VERSIE == 2\n#define SG03 (3)\n#endif\n";

// The order of kept macros follows the last definition of each. Options come first, so "-DSG04=4"
// on a plain header gives "G4=4 G1=1 D1.1=1". A redefinition moves the macro to its new place:
// defining SG02, SG03, then undefining SG02, redefining SG01 as 4 and SG02 as 5 yields "D1.1=1
// G3=3 G1=4 G2=5".
const KeptCase kCases[] = {
    {"without options, a name the header does not define is undefined", {}, kOptions,
     "G1=1 D1.1=1 D2.1=2", "", kPassed},
    {"the options decide the conditions on them", {"-DPRIO", "-DVERSIE=2"}, kOptions,
     "G1=1 D1.1=1 D1.2=2 D2.1=3 G3=3", "", kPassed},
    {"options in their order: -U after -D undoes it, and a value may be given again",
     {"-DPRIO", "-UPRIO", "-DVERSIE=1", "-DVERSIE=2"}, kOptions, "G1=1 D1.1=1 D2.1=2 G3=3", "",
     kPassed},
    {"a macro given as an option, and one the header undefines",
     {"-DSG04=4", "-DSG05=5"}, kFine + "#undef SG05\n", "G4=4 G1=1 D1.1=1", "", kPassed},
    {"the last definition counts, in its place; #undef forgets",
     {},
     kFine + "#define SG02 2\n#define SG03 3\n#undef SG02\n#define SG01 4\n#define SG02 5\n",
     "D1.1=1 G3=3 G1=4 G2=5", "", kPassed},
    {"integer constants of every form, and in parentheses", {},
     kFine + "#define SG02 010\n#define SG03 0x1F\n#define SG04 7u\n#define SG05 ( (9) )\n"
             "#define SG06_2 12L\n",
     "G1=1 D1.1=1 G2=8 G3=31 G4=7 G5=9 D6.2=12", "", kPassed},
    {"comments, continuations, digraphs and lone CRs, as the compiler reads them", {},
     kFine + "#define SG02 /* twee */ 2\n#define SG03 \\\n 3\n%:define SG04 4\n"
             "#define SG05 5\r#define SG06 6\n/* #define SG07 7 */\n#if 0\n#define SG08 8\n#endif\n",
     "G1=1 D1.1=1 G2=2 G3=3 G4=4 G5=5 G6=6", "", kPassed},
    {"past a Ctrl-Z, which ends only the conversion's reading", {},
     kFine + "\x1a\n#define SG02 2\n", "G1=1 D1.1=1 G2=2", "", kPassed},
    {"pop_macro gives back what push_macro saved", {},
     kFine + "#define SG02 2\n#pragma push_macro(\"SG02\")\n#undef SG02\n#define SG02 7\n"
             "#pragma pop_macro(\"SG02\")\n",
     "G1=1 D1.1=1 G2=2", "", kPassed},
    {"macros the tables cannot hold, in the order of their definitions", {},
     kFine + "#define SGMAX 1\n#define SG1000 5\n#define SG03_123 4\n#define SG04(x) x\n"
             "#define SG05 (3+1)\n#define SG06 1000\n#define SG01_5 300\n#define SG_X 1\n"
             "#define SG07 7\n#undef SG07\n#define SGOUD 1\n#undef SGOUD\n",
     "G1=1 D1.1=1",
     "k.h (4) : Signaalgroep bestaande uit twee digits verwacht (vb. SG03)\n"
     "k.h (5) : De naam SG1000 is geen SGnn, SGnnn of SGnn_d: de tabellen kunnen hem niet "
     "bevatten\n"
     "k.h (6) : Detector volgnummer maximaal twee digits (vb. SG03_12)\n"
     "k.h (7) : SG04 heeft parameters: de tabellen kunnen hem niet bevatten\n"
     "k.h (8) : De waarde van SG05 is geen geheel getal: de tabellen kunnen hem niet bevatten\n"
     "k.h (9) : signaal index is maximaal 999\n"
     "k.h (10) : Detector index is maximaal 256\n"
     "k.h (11) : Signaalnr van detector moet minimaal twee digits bevatten (vb. SG03_3)\n",
     kPassed},
    {"what the reading cannot follow refuses the header, at its line", {},
     kFine + "#if 1 / 0\n#define SG02 2\n#endif\n_Pragma(\"once\")\n"
             "#define CAT(a, b) a##b\n#if __has_include(<x.h>)\n#endif\n"
             "const char* r = R\"(x)\";\n",
     "",
     "k.h (4) : Tabelsmid kan de compiler hier niet volgen: de voorwaarde van #if\n"
     "k.h (7) : Tabelsmid kan de compiler hier niet volgen: _Pragma\n"
     "k.h (8) : Tabelsmid kan de compiler hier niet volgen: ##\n"
     "k.h (9) : Tabelsmid kan de compiler hier niet volgen: de voorwaarde van #if\n"
     "k.h (11) : Tabelsmid kan de compiler hier niet volgen: R\"\n",
     kRefused},
    {"an included file, which the reading does not follow, where the compiler reads it", {},
     kFine + "#include \"x.h\"\n#if 0\n#include_next <y.h>\n#endif\n%:import \"z.h\"\n", "",
     "k.h (4) : Tabelsmid kan de compiler hier niet volgen: #include\n"
     "k.h (8) : Tabelsmid kan de compiler hier niet volgen: %:import\n",
     kRefused},
    {"a condition beside a macro whose text holds an operator, however the other side decides",
     {"-DX=1?0:0"}, kFine + "#if X || 1\n#define SG02 2\n#endif\n", "",
     "k.h (4) : Tabelsmid kan de compiler hier niet volgen: de voorwaarde van #if\n", kRefused},
    {"an SG macro whose value stands past the characters kept", {},
     kFine + "#define SG03" + std::string(260, ' ') + "3\n#define OPTIE" + std::string(260, ' ') +
         "1\n",
     "", "k.h (4) : Tabelsmid kan de compiler hier niet volgen: meer dan 256 tekens\n", kRefused},
    {"a comment never closed, which the compiler refuses",
     {}, kFine + "#define SG02 2 /* fase 2\n#define SG03 3\n", "",
     "k.h (4) : Tabelsmid kan de compiler hier niet volgen: /*\n", kRefused},
    {"conditionals that the compiler refuses", {}, kFine + "#else\n#if 1\n",
     "", "k.h (4) : #else zonder #if\nk.h (5) : #if zonder #endif\n", kRefused},
    {"a condition on a name the build defines as something other than a number",
     {"-DVERSIE=twee"}, kFine + "#if VERSIE > 1\n#define SG02 2\n#endif\n", "",
     "k.h (4) : Tabelsmid kan de compiler hier niet volgen: de voorwaarde van #if\n", kRefused},
    {"a macro that stands for one integer counts as that number in a condition",
     {"-DMAX=(1u << 4)"},
     kFine + "#define MIN -1\n#define TEKEN 'A'\n#if MIN < 0 && MAX == 16 && -1 > MAX\n"
             "#define SG02 2\n#endif\n#define ZEVEN 7\n#if TEKEN == 65 && MIN * 2 == -2 && -1 < ZEVEN\n"
             "#define SG03 3\n#endif\n",
     "G1=1 D1.1=1 G2=2 G3=3", "", kPassed},
    {"an option's comments are blanks to the compiler, and // or a line end ends its value",
     {"-DSG03=/*c*/5", "-DSG04=4//x", "-DVERSIE=2/* x", "-DSG05=5\r", "-DSG06=6\n7"},
     kFine + "#if VERSIE == 2\n#define SG02 2\n#endif\n", "G3=5 G4=4 G5=5 G6=6 G1=1 D1.1=1 G2=2", "",
     kPassed},
    {"a condition on an SG macro whose number the table does not hold whole",
     {"-DSG05=2147483648"}, kFine + "#if SG05 == 0\n#define SG02 2\n#endif\n#undef SG05\n", "",
     "k.h (4) : Tabelsmid kan de compiler hier niet volgen: de voorwaarde van #if\n", kRefused},
    {"options in the order given, before the header", {"-DSG04=4", "-DSG03=3"}, kFine,
     "G4=4 G3=3 G1=1 D1.1=1", "", kPassed},
    {"a number with a suffix u is unsigned in a condition, one with l is not", {},
     kFine + "#define GROOT 7u\n#define KLEIN 7l\n#if -1 > GROOT && -1 < KLEIN\n#define SG02 2\n#endif\n",
     "G1=1 D1.1=1 G2=2", "", kPassed},
    {"a macro that names other macros, or is no one operand, is not followed",
     {},
     kFine + "#define FASEN (AANTAL + 1)\n#define SOM 1 + 2\n#if FASEN > 3\n#endif\n"
             "#if SOM * 3 == 7\n#endif\n",
     "",
     "k.h (6) : Tabelsmid kan de compiler hier niet volgen: de voorwaarde van #if\n"
     "k.h (8) : Tabelsmid kan de compiler hier niet volgen: de voorwaarde van #if\n",
     kRefused},
    {"the compiler's own names: C's, and those that options give",
     {"-D__STDC_VERSION__=201112L", "-U_WIN32"},
     kFine + "#ifdef __cplusplus\n#define SG02 2\n#endif\n"
             "#if defined __LINE__ && __STDC_VERSION__ >= 199901L && !defined _WIN32\n"
             "#define SG03 3\n#endif\n",
     "G1=1 D1.1=1 G3=3", "", kPassed},
    {"the compiler's own names that no option gives are up to the compiler", {},
     kFine + "#ifdef __STDC__\n#endif\n#ifndef _KRUISDEF_H\n#endif\n#if __STDC_HOSTED__\n#endif\n",
     "",
     "k.h (4) : Tabelsmid kan de compiler hier niet volgen: de voorwaarde van #ifdef\n"
     "k.h (6) : Tabelsmid kan de compiler hier niet volgen: de voorwaarde van #ifndef\n"
     "k.h (8) : Tabelsmid kan de compiler hier niet volgen: de voorwaarde van #if\n",
     kRefused},
    {"the compiler's own names that it defines again after the options stay its own",
     {"-U__STDC_ISO_10646__", "-D__STDC_IEC_559__=5", "-U__GCC_HAVE_DWARF2_CFI_ASM"},
     kFine + "#ifndef __STDC_ISO_10646__\n#endif\n#if __STDC_IEC_559__ == 5\n#endif\n"
             "#ifdef __GCC_HAVE_DWARF2_CFI_ASM\n#endif\n",
     "",
     "k.h (4) : Tabelsmid kan de compiler hier niet volgen: de voorwaarde van #ifndef\n"
     "k.h (6) : Tabelsmid kan de compiler hier niet volgen: de voorwaarde van #if\n"
     "k.h (8) : Tabelsmid kan de compiler hier niet volgen: de voorwaarde van #ifdef\n",
     kRefused},
    {"a name of 63 characters is remembered whole", {},
     kFine + "#define " + std::string(62, 'N') + "A 1\n#if " + std::string(62, 'N') +
         "A && !" + std::string(62, 'N') + "B\n#define SG02 2\n#endif\n",
     "G1=1 D1.1=1 G2=2", "", kPassed},
    {"a name of another form is named whole, up to the 63 characters remembered", {},
     kFine + "#define SG01__" + std::string(49, 'A') + "Z 5\n#define SG1000_" + std::string(56, 'B') +
         " 5\n",
     "G1=1 D1.1=1",
     "k.h (4) : De naam SG01__" + std::string(49, 'A') +
         "Z is geen SGnn, SGnnn of SGnn_d: de tabellen kunnen hem niet bevatten\n"
         "k.h (5) : De naam SG1000_" + std::string(56, 'B') +
         " is geen SGnn, SGnnn of SGnn_d: de tabellen kunnen hem niet bevatten\n",
     kPassed},
};

// Writes a kept list in the format of KeptCase::kept, so an empty list gives an empty string.
std::string keptText(const KeptMacros& kept) {
    std::string text;
    for (const KeptMacro& macro : kept) {
        // A space goes only between entries, never before the first or after the last.
        if (!text.empty()) text += ' ';
        const DefineEntry& e = macro.entry;
        // Only signalGroup gets the "G" form with just its group number; every other kind is
        // written as "D" with group and detector numbers.
        text += macro.kind == DefineKind::signalGroup
                    ? "G" + std::to_string(e.sgn)
                    : "D" + std::to_string(e.sgn) + "." + std::to_string(e.dtn);
        text += "=" + std::to_string(e.index);
    }
    return text;
}

// Turns "-DNAME=VALUE" and "-UNAME" texts into BuildOptions in the order given, which matters
// because a later -U or -D of the same name overrides an earlier one.
BuildOptions buildOptionsOf(const std::vector<std::string>& texts) {
    BuildOptions options;
    for (const std::string& text : texts) {
        BuildOption option{};
        // EXPECT rather than ASSERT, so a text readBuildOption rejects is reported with the text
        // itself and the remaining options are still read.
        EXPECT_TRUE(readBuildOption(text.c_str() + 2, text[1] == 'D', option)) << text;
        options.push_back(option);
    }
    return options;
}

// The options are built once per case, while the header is read again for each chunk size: 1 and 3
// split lines, comments and continuations across reads, and kTextBlockSize reads whole blocks.
TEST(KeptMacros, WhatTheCompilerKeepsWithTheOptionsGiven) {
    for (const KeptCase& c : kCases) {
        const BuildOptions options = buildOptionsOf(c.options);
        for (size_t chunkSize : {size_t{1}, size_t{3}, kTextBlockSize}) {
            SCOPED_TRACE(std::string(c.name) + ", chunks of " + std::to_string(chunkSize));
            // The capture is created before the pass, so it takes both what readKeptMacros reports
            // and the unfit messages reported afterwards.
            MemoryInput input(c.header, chunkSize);
            MessageCapture messages;
            KeptHeader header;
            // Fills header.kept with the macros the tables hold and header.unfit with the others;
            // findings and refusals are reported during the call.
            const PassResult result = readKeptMacros(input.text, "k.h", options, header);
            // unfitMacroDiagnostic takes the whole header as well as the macro, and the reports
            // follow the order of header.unfit, which the expected messages give in the order of
            // definition.
            for (const UnfitMacro& macro : header.unfit)
                reportDiagnostic(unfitMacroDiagnostic("k.h", header, macro));
            EXPECT_EQ(result.outcome, c.outcome);
            EXPECT_EQ(keptText(header.kept), c.kept);
            EXPECT_EQ(messages.take(), c.messages);
        }
    }
}

// checkKeptMacros returns passed even when it reports findings; the findings end with a summary
// line of groups, detectors and findings.
TEST(KeptMacros, CheckReportsWhatIsKeptTwiceAndDetectorsWithoutTheirGroup) {
    struct {
        const char* name;
        std::string header;
        std::vector<std::string> options;
        // In both rows this equals the last number of the summary line, such as 4 for "4
        // meldingen".
        long long count;
        std::string messages;
    } cases[] = {
        {"in the header",
         kFine + "#define SG02 1\n#define SG001 3\n#define SG05_1 2\n"
                 "#ifdef OPTIE\n#define SG06 6\n#endif\n#define SG01_01 4\n",
         {}, 4,
         "k.h (4) : Index 1 is al gegeven aan signaalgroep 1 op regel 2\n"
         "k.h (5) : Signaalgroep 1 is al gedefinieerd op regel 2\n"
         "k.h (10) : Detector 1 van signaalgroep 1 is al gedefinieerd op regel 3\n"
         "k.h (6) : Signaalgroep 5 van detector 1 is niet gedefinieerd\n"
         "k.h : 2 signaalgroepen, 2 detectoren, 4 meldingen\n"},
        // What an option gives counts as given before the header's first
        // line: a name or an index given again, a group for the detectors.
        {"what the options give",
         kFine + "#define SG02 2\n#define SG05_1 7\n#define SG06_1 8\n",
         {"-DSG03=2", "-DSG07=9", "-DSG08=9", "-DSG01_2=1", "-DSG002=4", "-DSG09_1=5",
          "-DSG05=5"},
         5,
         "k.h : Index 9 is al gegeven aan signaalgroep 7 op de opdrachtregel\n"
         "k.h (3) : Index 1 is al gegeven aan detector 2 van signaalgroep 1 op de "
         "opdrachtregel\n"
         "k.h (4) : Signaalgroep 2 is al gedefinieerd op de opdrachtregel\n"
         "k.h : Signaalgroep 9 van detector 1 is niet gedefinieerd\n"
         "k.h (6) : Signaalgroep 6 van detector 1 is niet gedefinieerd\n"
         "k.h : 6 signaalgroepen, 5 detectoren, 5 meldingen\n"},
    };
    // Only chunks of 3 are read here; the chunk handling is covered by the first test.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryInput input(c.header, 3);
        MessageCapture messages;
        // A finding from an option has no line number, such as "k.h : Index 9 ...", while a
        // finding in the header gives the line and refers back to the line or the options where
        // the name or index was first given.
        const PassResult result = checkKeptMacros(input.text, "k.h", buildOptionsOf(c.options));
        EXPECT_EQ(result.outcome, PassOutcome::passed);
        EXPECT_EQ(result.count, c.count);
        EXPECT_EQ(messages.take(), c.messages);
    }
}

// Each row gives the text after the two-character prefix and whether it is a define. A name
// without "=" gets the value "1", as with "PRIO". An empty value after "=" is kept as empty. An
// undefine with a value is rejected, as is a name followed by "(" or a space.
TEST(KeptMacros, BuildOptionsAreReadAsTheCompilerTakesThem) {
    struct {
        const char* text;
        bool define;
        bool valid;
        std::string name;
        std::string value;
    } const rows[] = {
        {"PRIO", true, true, "PRIO", "1"},     {"N=2", true, true, "N", "2"},
        {"N=", true, true, "N", ""},           {"N=a b", true, true, "N", "a b"},
        {"OPT\\u00C0", true, true, "OPT\\u00C0", "1"},
        {"N", false, true, "N", "1"},          {"N=2", false, false, "", ""},
        {"", true, false, "", ""},             {"=1", true, false, "", ""},
        {"1X", true, false, "", ""},           {"N(", true, false, "", ""},
        {"N(x)=x", true, false, "", ""},       {"N x", true, false, "", ""},
        // Read differently by the compilers: a \u of an ASCII letter, a
        // combining mark first, bytes that are no UTF-8.
        {"OPT\\u0041", true, false, "", ""},  {"\xcc\x80X", true, false, "", ""},
        {"N\xff", false, false, "", ""},
    };
    // Each row is checked alone, with a fresh value-initialized option.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        BuildOption option{};
        ASSERT_EQ(readBuildOption(row.text, row.define, option), row.valid);
        // For a rejected text only the result is checked, not what was left in the option.
        if (!row.valid) continue;
        // The name and the value are read as a pointer and a length, so the comparison goes
        // through std::string over exactly that many characters.
        EXPECT_EQ(std::string(option.name, option.nameLength), row.name);
        EXPECT_EQ(std::string(option.value, option.valueLength), row.value);
    }
}

}  // namespace
