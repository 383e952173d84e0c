/*
 * Checks how each diagnostic is composed in the classic, gnu and msvc forms, that each message
 * keeps its own code, that the gnu and msvc lines parse under the editor and build-tool regexes
 * kept here, that reporting uses the chosen form, that long messages come out whole, and that the
 * documented codes match the codes made. The message form is process-wide state set through
 * setMessageForm, so the MessageForms fixture restores classic after each test. The kMessages
 * table drives three of these tests and is the only list of codes the documentation check compares
 * against.
 */
#include "defines/check_findings.h"
#include "defines/define_grammar.h"
#include "defines/header_reader.h"
#include "defines/kept_macros.h"
#include "defines/pre_check.h"
#include "driver/run.h"
#include "io/messages.h"
#include "tables/table_fill.h"

#include "memory_streams.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace {

// ---- The three forms, for each placement of a message ----

struct PlacementCase {
    // One Diagnostic built by lineDiagnostic, fileDiagnostic or sentenceDiagnostic, and its
    // expected line in each form without the newline that composition adds; the tests append "\n"
    // before comparing.
    Diagnostic diagnostic;
    // Classic shows "file (line) : text" for a line, "file : text" for a file and the text alone
    // for a sentence, with "Waarschuwing: " before the text of a warning; gnu and msvc always name
    // the file and the severity, and msvc also the code.
    const char* classic;
    const char* gnu;
    const char* msvc;
};

// Names and texts with printf directives in them: they must stand as they are.
const PlacementCase kPlacements[] = {
    {lineDiagnostic("kruis%s.h", 4, 401, "Tekst %n"), "kruis%s.h (4) : Tekst %n",
     "kruis%s.h:4: error: Tekst %n", "kruis%s.h(4): error TS401: Tekst %n"},
    {lineDiagnostic("kruis%s.h", 4, 401, "Tekst %n", Severity::warning),
     "kruis%s.h (4) : Waarschuwing: Tekst %n", "kruis%s.h:4: warning: Tekst %n",
     "kruis%s.h(4): warning TS401: Tekst %n"},
    {fileDiagnostic("CONV%d.C", 304, "Tekst %n"), "CONV%d.C : Tekst %n",
     "CONV%d.C: error: Tekst %n", "CONV%d.C : error TS304: Tekst %n"},
    {fileDiagnostic("CONV%d.C", 304, "Tekst %n", Severity::warning),
     "CONV%d.C : Waarschuwing: Tekst %n", "CONV%d.C: warning: Tekst %n",
     "CONV%d.C : warning TS304: Tekst %n"},
    {sentenceDiagnostic("kruis%s.h", 202, "Tekst %n"), "Tekst %n", "kruis%s.h: error: Tekst %n",
     "kruis%s.h : error TS202: Tekst %n"},
    {sentenceDiagnostic("kruis%s.h", 203, "Tekst %n", Severity::warning), "Waarschuwing: Tekst %n",
     "kruis%s.h: warning: Tekst %n", "kruis%s.h : warning TS203: Tekst %n"},
};

// ---- Every message about a file, made by the function that makes it ----

struct MessageCase {
    // A captureless lambda converts to this plain function pointer, so the table can stay a const
    // array and each test builds its Diagnostic anew by calling make.
    Diagnostic (*make)();
    const char* classic;  // as documented, in the manual page's examples
    const char* msvc;     // which shows the code and the severity too
};

const MessageCase kMessages[] = {
    {[] { return malformationDiagnostic("kruisdef.h", 14, Malformation::groupDigits); },
     "kruisdef.h (14) : Signaalgroep bestaande uit twee digits verwacht (vb. SG03)",
     "kruisdef.h(14): error TS101: Signaalgroep bestaande uit twee digits verwacht (vb. SG03)"},
    {[] { return malformationDiagnostic("kruisdef.h", 14, Malformation::groupIndexMissing); },
     "kruisdef.h (14) : Signaalgroepnr index minimaal een digit (vb. SG03   7)",
     "kruisdef.h(14): error TS102: Signaalgroepnr index minimaal een digit (vb. SG03   7)"},
    {[] { return malformationDiagnostic("kruisdef.h", 14, Malformation::groupIndexNotDecimal); },
     "kruisdef.h (14) : Signaalgroep index moet een decimaal getal zijn (vb. SG03   7)",
     "kruisdef.h(14): error TS103: Signaalgroep index moet een decimaal getal zijn (vb. SG03   7)"},
    {[] { return malformationDiagnostic("kruisdef.h", 14, Malformation::groupIndexTooLarge); },
     "kruisdef.h (14) : signaal index is maximaal 999",
     "kruisdef.h(14): error TS104: signaal index is maximaal 999"},
    {[] { return malformationDiagnostic("kruisdef.h", 15, Malformation::detectorGroupDigits); },
     "kruisdef.h (15) : Signaalnr van detector moet minimaal twee digits bevatten (vb. SG03_3)",
     "kruisdef.h(15): error TS105: Signaalnr van detector moet minimaal twee digits bevatten (vb. "
     "SG03_3)"},
    {[] { return malformationDiagnostic("kruisdef.h", 15, Malformation::detectorNumberTooLong); },
     "kruisdef.h (15) : Detector volgnummer maximaal twee digits (vb. SG03_12)",
     "kruisdef.h(15): error TS106: Detector volgnummer maximaal twee digits (vb. SG03_12)"},
    {[] { return malformationDiagnostic("kruisdef.h", 15, Malformation::detectorIndexMissing); },
     "kruisdef.h (15) : Detector index minimaal een digit (vb. SG03_34   7)",
     "kruisdef.h(15): error TS107: Detector index minimaal een digit (vb. SG03_34   7)"},
    {[] { return malformationDiagnostic("kruisdef.h", 15, Malformation::detectorIndexNotDecimal); },
     "kruisdef.h (15) : Detector index moet een decimaal getal zijn (vb. SG03_34   7)",
     "kruisdef.h(15): error TS108: Detector index moet een decimaal getal zijn (vb. SG03_34   7)"},
    {[] { return malformationDiagnostic("kruisdef.h", 15, Malformation::detectorIndexTooLarge); },
     "kruisdef.h (15) : Detector index is maximaal 256",
     "kruisdef.h(15): error TS109: Detector index is maximaal 256"},
    {[] { return malformationDiagnostic("kruisdef.h", 16, Malformation::cutByLineLimit); },
     "kruisdef.h (16) : Define afgebroken: regel langer dan 65535 tekens",
     "kruisdef.h(16): error TS110: Define afgebroken: regel langer dan 65535 tekens"},
    {[] { return headerEmptyDiagnostic("kruisdef.h"); }, "Het bestand kruisdef.h is leeg.",
     "kruisdef.h : error TS201: Het bestand kruisdef.h is leeg."},
    {[] { return signalGroupsMissingDiagnostic("kruisdef.h"); },
     "Signaalgroepen ontbreken in kruisdef.h",
     "kruisdef.h : error TS202: Signaalgroepen ontbreken in kruisdef.h"},
    {[] { return detectorsMissingDiagnostic("kruisdef.h"); },
     "Waarschuwing: detectoren ontbreken in kruisdef.h",
     "kruisdef.h : warning TS203: detectoren ontbreken in kruisdef.h"},
    {[] { return openFailureDiagnostic("kruisdef.h"); },
     "Het bestand 'kruisdef.h' kon niet worden geopend.",
     "kruisdef.h : error TS204: Het bestand 'kruisdef.h' kon niet worden geopend."},
    {[] { return readFailedDiagnostic("kruisdef.h"); },
     "Het bestand kruisdef.h kon niet worden gelezen.",
     "kruisdef.h : error TS205: Het bestand kruisdef.h kon niet worden gelezen."},
    {[] { return copyNotWrittenDiagnostic("kruisdef.h"); },
     "De tijdelijke kopie van kruisdef.h kon niet worden geschreven.",
     "kruisdef.h : error TS206: De tijdelijke kopie van kruisdef.h kon niet worden geschreven."},
    {[] { return cannotReadAgainDiagnostic("kruisdef.h"); },
     "Het bestand kruisdef.h kan niet opnieuw vanaf het begin worden gelezen.",
     "kruisdef.h : error TS207: Het bestand kruisdef.h kan niet opnieuw vanaf het begin worden "
     "gelezen."},
    {[] { return signalGroupHeaderNotWrittenDiagnostic("CONV.C"); },
     "De header van signaalgroepen kan niet worden geschreven",
     "CONV.C : error TS301: De header van signaalgroepen kan niet worden geschreven"},
    {[] { return detectorHeaderNotWrittenDiagnostic("CONV.C"); },
     "De header van detectoren kan niet worden geschreven",
     "CONV.C : error TS302: De header van detectoren kan niet worden geschreven"},
    {[] { return lineNotWrittenDiagnostic("CONV.C", "   convSGItoSGN[7] = 3;\r\n", 22); },
     "CONV.C : De regel '   convSGItoSGN[7] = 3' kon niet worden geschreven",
     "CONV.C : error TS303: De regel '   convSGItoSGN[7] = 3' kon niet worden geschreven"},
    {[] { return convNotWrittenWholeDiagnostic("CONV.C"); },
     "CONV.C : Het bestand conv.c kon niet volledig worden geschreven",
     "CONV.C : error TS304: Het bestand conv.c kon niet volledig worden geschreven"},
    {[] { return signalGroupTwiceFinding("kruisdef.h", 4, 2, 3); },
     "kruisdef.h (4) : Signaalgroep 2 is al gedefinieerd op regel 3",
     "kruisdef.h(4): error TS401: Signaalgroep 2 is al gedefinieerd op regel 3"},
    {[] { return signalGroupIndexTwiceFinding("kruisdef.h", 5, 2, 2, 3); },
     "kruisdef.h (5) : Index 2 is al gegeven aan signaalgroep 2 op regel 3",
     "kruisdef.h(5): error TS402: Index 2 is al gegeven aan signaalgroep 2 op regel 3"},
    {[] { return detectorTwiceFinding("kruisdef.h", 7, 1, 1, 6); },
     "kruisdef.h (7) : Detector 1 van signaalgroep 1 is al gedefinieerd op regel 6",
     "kruisdef.h(7): error TS403: Detector 1 van signaalgroep 1 is al gedefinieerd op regel 6"},
    {[] { return detectorIndexTwiceFinding("kruisdef.h", 8, 9, 1, 1, 6); },
     "kruisdef.h (8) : Index 9 is al gegeven aan detector 1 van signaalgroep 1 op regel 6",
     "kruisdef.h(8): error TS404: Index 9 is al gegeven aan detector 1 van signaalgroep 1 op regel "
     "6"},
    {[] { return hashApartFromDefineFinding("kruisdef.h", 9); },
     "kruisdef.h (9) : Deze define wordt niet gelezen: '#' en 'define' moeten aaneen staan",
     "kruisdef.h(9): error TS405: Deze define wordt niet gelezen: '#' en 'define' moeten aaneen "
     "staan"},
    {[] { return nameNotReadFinding("kruisdef.h", 10); },
     "kruisdef.h (10) : Deze define wordt niet gelezen: de naam is geen SGnn of SGnn_d",
     "kruisdef.h(10): error TS406: Deze define wordt niet gelezen: de naam is geen SGnn of SGnn_d"},
    {[] { return groupOfDetectorMissingFinding("kruisdef.h", 8, 9, 1); },
     "kruisdef.h (8) : Signaalgroep 9 van detector 1 is niet gedefinieerd",
     "kruisdef.h(8): error TS407: Signaalgroep 9 van detector 1 is niet gedefinieerd"},
    {[] { return defineInCommentFinding("kruisdef.h", 21, 20); },
     "kruisdef.h (21) : Deze define staat in commentaar (vanaf regel 20): de compiler leest hem "
     "niet",
     "kruisdef.h(21): error TS501: Deze define staat in commentaar (vanaf regel 20): de compiler "
     "leest hem niet"},
    {[] { return defineLeftOutFinding("kruisdef.h", 23, 22); },
     "kruisdef.h (23) : Deze define valt weg door de voorwaarde op regel 22: de compiler leest hem "
     "niet",
     "kruisdef.h(23): error TS502: Deze define valt weg door de voorwaarde op regel 22: de "
     "compiler leest hem niet"},
    {[] { return defineUndecidedFinding("kruisdef.h", 26, 25); },
     "kruisdef.h (26) : Deze define hangt af van de voorwaarde op regel 25, die de header niet "
     "zelf beslist",
     "kruisdef.h(26): error TS503: Deze define hangt af van de voorwaarde op regel 25, die de "
     "header niet zelf beslist"},
    {[] { return defineNotFirstFinding("kruisdef.h", 28); },
     "kruisdef.h (28) : Deze define staat niet vooraan op de regel: de compiler leest hem niet",
     "kruisdef.h(28): error TS504: Deze define staat niet vooraan op de regel: de compiler leest "
     "hem niet"},
    {[] { return undefOfConvertedFinding("kruisdef.h", 29, "SG01", 2); },
     "kruisdef.h (29) : #undef SG01: de compiler vergeet de define van regel 2, de conversie niet",
     "kruisdef.h(29): error TS505: #undef SG01: de compiler vergeet de define van regel 2, de "
     "conversie niet"},
    {[] { return octalIndexFinding("kruisdef.h", 30, "014 /* */", 3); },
     "kruisdef.h (30) : Index 014 begint met een 0: de compiler leest hem octaal",
     "kruisdef.h(30): error TS506: Index 014 begint met een 0: de compiler leest hem octaal"},
    {[] { return textAfterIndexFinding("kruisdef.h", 31, "7 8"); },
     "kruisdef.h (31) : Na de index staat nog tekst: de compiler leest de waarde '7 8'",
     "kruisdef.h(31): error TS507: Na de index staat nog tekst: de compiler leest de waarde '7 8'"},
    {[] { return nameDiffersFinding("kruisdef.h", 32, "SG1000", "SG100", 0); },
     "kruisdef.h (32) : De compiler leest de naam SG1000, de conversie SG100 met index 0",
     "kruisdef.h(32): error TS508: De compiler leest de naam SG1000, de conversie SG100 met index "
     "0"},
    {[] { return afterEarlierHashFinding("kruisdef.h", 33); },
     "kruisdef.h (33) : Deze define wordt niet gelezen: er staat eerder een '#' op de regel",
     "kruisdef.h(33): error TS509: Deze define wordt niet gelezen: er staat eerder een '#' op de "
     "regel"},
    {[] { return afterLoneCarriageReturnFinding("kruisdef.h", 34); },
     "kruisdef.h (34) : Deze define wordt niet gelezen: hij volgt op een losse CR",
     "kruisdef.h(34): error TS510: Deze define wordt niet gelezen: hij volgt op een losse CR"},
    {[] { return pastKeptCharactersFinding("kruisdef.h", 35); },
     "kruisdef.h (35) : Deze define wordt niet gelezen: hij begint na teken 65535",
     "kruisdef.h(35): error TS511: Deze define wordt niet gelezen: hij begint na teken 65535"},
    {[] { return withoutIfFinding("kruisdef.h", 36, "#else"); },
     "kruisdef.h (36) : #else zonder #if", "kruisdef.h(36): error TS512: #else zonder #if"},
    {[] { return withoutEndifFinding("kruisdef.h", 37, "#ifdef"); },
     "kruisdef.h (37) : #ifdef zonder #endif", "kruisdef.h(37): error TS513: #ifdef zonder #endif"},
    {[] { return readsOtherwiseFinding("kruisdef.h", 38, "SG04"); },
     "kruisdef.h (38) : De compiler leest SG04 anders dan de conversie",
     "kruisdef.h(38): error TS514: De compiler leest SG04 anders dan de conversie"},
    {[] { return textAfterOperandsFinding("kruisdef.h", 39, "#undef"); },
     "kruisdef.h (39) : Na #undef staat nog tekst: de compiler slaat die over",
     "kruisdef.h(39): error TS515: Na #undef staat nog tekst: de compiler slaat die over"},
    {[] { return nameOfOtherFormFinding("kruisdef.h", 40, "SG1000"); },
     "kruisdef.h (40) : De naam SG1000 is geen SGnn, SGnnn of SGnn_d: de tabellen kunnen hem "
     "niet bevatten",
     "kruisdef.h(40): error TS601: De naam SG1000 is geen SGnn, SGnnn of SGnn_d: de tabellen "
     "kunnen hem niet bevatten"},
    {[] { return valueNotIntegerFinding("kruisdef.h", 41, "SG05"); },
     "kruisdef.h (41) : De waarde van SG05 is geen geheel getal: de tabellen kunnen hem niet "
     "bevatten",
     "kruisdef.h(41): error TS602: De waarde van SG05 is geen geheel getal: de tabellen kunnen "
     "hem niet bevatten"},
    {[] { return macroWithParametersFinding("kruisdef.h", 42, "SG04"); },
     "kruisdef.h (42) : SG04 heeft parameters: de tabellen kunnen hem niet bevatten",
     "kruisdef.h(42): error TS603: SG04 heeft parameters: de tabellen kunnen hem niet bevatten"},
    {[] { return cannotFollowFinding("kruisdef.h", 43, "##"); },
     "kruisdef.h (43) : Tabelsmid kan de compiler hier niet volgen: ##",
     "kruisdef.h(43): error TS604: Tabelsmid kan de compiler hier niet volgen: ##"},
};

// What reads each form, as the tools document it.
//
// Vim's default 'errorformat' takes "%f:%l:%m" (after "%f:%l:%c:%m", which
// needs a column); the C/C++ extension of VS Code has the matcher $gcc.
const std::regex kVimFileLine(R"(^(.+):(\d+):(.*)$)");
// The lazy file group stops at the first ":digits:", and the column group may be empty, so
// "kruisdef.h:14: error: text" matches with an empty column; group 4 is the severity and group 5
// the text.
const std::regex kGccMatcher(R"(^(.*?):(\d+):(\d*):?\s+(?:fatal\s+)?(warning|error):\s+(.*)$)");
// VS Code's $msCompile, which needs a code and a location.
const std::regex kMsCompile(
    R"(^(?:\s*\d+>)?(\S.*?)\((\d+|\d+,\d+|\d+,\d+,\d+,\d+)\)\s*:\s+(error|warning|info)\s+(\w+\d+)\s*:\s*(.*)$)");
// MSBuild's canonical error format: origin, category, code, text; an origin
// of file(line) names the line.
const std::regex kMsBuild(
    R"(^\s*((((\d+>)?[a-zA-Z]?:[^:]*)|([^:]*)):|())(()|([^:]*? ))(error|warning)( \s*([^: ]*))?\s*:(.*)$)");
// Splits an msvc origin such as "kruisdef.h(14)" into the file "kruisdef.h" and the location "14";
// the trailing \s* lets it also accept an origin that ends in spaces.
const std::regex kMsBuildOriginWithLine(R"(^(.*)\(([0-9,-]*)\)\s*$)");

// Each test here may switch the global message form; composeIn leaves whichever form it last set.
class MessageForms : public testing::Test {
  protected:
    // Restores the classic form so a test that ends in gnu or msvc does not change what later
    // reports produce; MessageLength expects classic output from reportDiagnostic.
    void TearDown() override { setMessageForm(MessageForm::classic); }

    // Sets the process-wide form and then composes, so the result depends on nothing a previous
    // call left behind.
    static std::string composeIn(MessageForm form, const Diagnostic& diagnostic) {
        setMessageForm(form);
        return composeDiagnostic(diagnostic);
    }
};

TEST_F(MessageForms, EachPlacementInEachForm) {
    for (const PlacementCase& c : kPlacements) {
        // Each msvc line in kPlacements is distinct because it carries the code and the severity,
        // so it names the failing case.
        SCOPED_TRACE(c.msvc);
        // The composed text ends in a single newline, which the table leaves out.
        EXPECT_EQ(composeIn(MessageForm::classic, c.diagnostic), std::string(c.classic) + "\n");
        EXPECT_EQ(composeIn(MessageForm::gnu, c.diagnostic), std::string(c.gnu) + "\n");
        EXPECT_EQ(composeIn(MessageForm::msvc, c.diagnostic), std::string(c.msvc) + "\n");
    }
}

// The set collects the code of every message in kMessages, so that two makers sharing a code are
// caught.
TEST_F(MessageForms, EveryMessageHasItsDocumentedTextAndCode) {
    std::set<int> codes;
    for (const MessageCase& c : kMessages) {
        SCOPED_TRACE(c.msvc);
        // Built once so that both forms and the code check use the same Diagnostic.
        const Diagnostic diagnostic = c.make();
        EXPECT_EQ(composeIn(MessageForm::classic, diagnostic), std::string(c.classic) + "\n");
        EXPECT_EQ(composeIn(MessageForm::msvc, diagnostic), std::string(c.msvc) + "\n");
        // insert returns false in .second when the code is already in the set, that is, when a
        // second maker in the table uses it.
        EXPECT_TRUE(codes.insert(diagnostic.code).second) << "a second message with this code";
    }
}

// Every form is read as the editors and build tools read it: the file, the
// line, the severity, and in the msvc form the code.
TEST_F(MessageForms, EditorsFindTheFileTheLineAndTheSeverity) {
    for (const MessageCase& c : kMessages) {
        SCOPED_TRACE(c.msvc);
        const Diagnostic d = c.make();
        // Anything that is not a warning is expected to read as "error", the only other word
        // kMsBuild and kGccMatcher accept for these lines.
        const std::string severity = d.severity == Severity::warning ? "warning" : "error";
        std::smatch match;
        const std::string gnu = composeIn(MessageForm::gnu, d);
        const std::string msvc = composeIn(MessageForm::msvc, d);
        // The trailing newline is cut off because regex_match must cover the whole string and "."
        // does not match a line feed, so "(.*)$" would fail on it.
        const std::string gnuLine = gnu.substr(0, gnu.size() - 1);
        const std::string msvcLine = msvc.substr(0, msvc.size() - 1);
        // In kMsBuild, group 2 is the origin, group 10 the severity, group 12 the code and group
        // 13 the text; "kruisdef.h(14): error TS101: x" gives "kruisdef.h(14)", "error", "TS101"
        // and " x".
        ASSERT_TRUE(std::regex_match(msvcLine, match, kMsBuild));
        EXPECT_EQ(match[10].str(), severity);
        EXPECT_EQ(match[12].str(), "TS" + std::to_string(d.code));
        // Group 13 starts right after the colon, so it keeps the space before the text.
        EXPECT_EQ(match[13].str(), " " + d.text);
        const std::string origin = match[2].str();
        // A line of 0 is how whole-file and sentence messages carry no line: their msvc form is
        // "file : error TSnnn: text", so the origin is the file with the space before the colon,
        // and the regexes that need a line do not apply.
        if (d.line == 0) {
            EXPECT_EQ(origin, std::string(d.file) + " ");
            continue;
        }
        std::smatch located;
        // A message with a line must name file and line inside the origin as well, such as
        // "kruisdef.h(14)", split to "kruisdef.h" and "14".
        ASSERT_TRUE(std::regex_match(origin, located, kMsBuildOriginWithLine));
        EXPECT_EQ(located[1].str(), d.file);
        EXPECT_EQ(located[2].str(), std::to_string(d.line));
        // kMsCompile also accepts "line,column" and longer locations, but only the line is
        // written, so group 2 equals the line alone; its text group 5 comes without the leading
        // space.
        ASSERT_TRUE(std::regex_match(msvcLine, match, kMsCompile));
        EXPECT_EQ(match[1].str(), d.file);
        EXPECT_EQ(match[2].str(), std::to_string(d.line));
        EXPECT_EQ(match[3].str(), severity);
        EXPECT_EQ(match[5].str(), d.text);
        // Group 1 is greedy and so takes up to the last ":digits:" in the line; this holds only
        // while no message text in the table contains a colon, digits and a colon.
        ASSERT_TRUE(std::regex_match(gnuLine, match, kVimFileLine));
        EXPECT_EQ(match[1].str(), d.file);
        EXPECT_EQ(match[2].str(), std::to_string(d.line));
        // Group 3, the column, stays empty because the gnu form writes none.
        ASSERT_TRUE(std::regex_match(gnuLine, match, kGccMatcher));
        EXPECT_EQ(match[1].str(), d.file);
        EXPECT_EQ(match[2].str(), std::to_string(d.line));
        EXPECT_EQ(match[4].str(), severity);
        EXPECT_EQ(match[5].str(), d.text);
    }
}

TEST_F(MessageForms, ReportedInTheFormChosen) {
    MessageCapture messages;
    setMessageForm(MessageForm::gnu);
    reportDiagnostic(lineDiagnostic("a%sb.h", 4294967297LL, 101, "x%n"));
    EXPECT_EQ(messages.take(), "a%sb.h:4294967297: error: x%n\n");
}

// A message is composed in full, whatever its length: around the buffer
// that holds most messages (256 characters, NUL included) and far beyond.
TEST(MessageLength, MessagesOfAnyLengthAreComposedWhole) {
    // Lengths 1 to 1100 cross the 256-byte buffer boundary and run well past it. Both a lone
    // string and a string followed by a number are tried, and ASSERT stops at the first length
    // that fails.
    for (size_t length = 1; length <= 1100; ++length) {
        SCOPED_TRACE(length);
        const std::string text(length, 'x');
        ASSERT_EQ(formatMessage("%s", text.c_str()), text);
        ASSERT_EQ(formatMessage("%s%d", text.c_str(), 7), text + "7");
    }
    // Exactly 256 characters: a missing header of 215 x's and ".h".
    const std::string name = std::string(215, 'x') + ".h";
    // The text is 13 characters of "Het bestand '", the 217-character name and 26 characters of "'
    // kon niet worden geopend.", 256 in all, so with its NUL it needs one byte more than the
    // buffer.
    const Diagnostic opened = openFailureDiagnostic(name.c_str());
    EXPECT_EQ(opened.text, "Het bestand '" + name + "' kon niet worden geopend.");
    EXPECT_EQ(opened.text.size(), 256u);
    // Created after the diagnostic is built and before it is reported, so only the report is
    // captured; in the classic form this message is its text alone.
    MessageCapture messages;
    reportDiagnostic(opened);
    EXPECT_EQ(messages.take(), opened.text + "\n");
}

// The codes that the documentation lists (the README, the manual page and
// the other documents in doc/), in tables or examples, are the codes of the
// messages above, no more and no fewer.
TEST(MessageCodes, DocumentedCodesAreExactlyTheCodesTheToolHas) {
    namespace fs = std::filesystem;
    // The macro gives the root of the source tree at compile time. Only README.md, doc/tabelsmid.1
    // and the .md files directly in doc are read, because directory_iterator does not descend into
    // subfolders.
    const fs::path source = TABELSMID_SOURCE_DIR;
    std::vector<fs::path> documents{source / "README.md", source / "doc" / "tabelsmid.1"};
    for (const fs::directory_entry& entry : fs::directory_iterator(source / "doc"))
        if (entry.path().extension() == ".md") documents.push_back(entry.path());
    std::set<int> documented;
    // The word boundaries make "TS304" in "error TS304:" count as 304 but skip "TS3041" and
    // "XTS304", so only exactly three digits count.
    const std::regex code(R"(\bTS([0-9]{3})\b)");
    for (const fs::path& document : documents) {
        // Opened binary so the text is read byte for byte; a document that cannot be opened stops
        // the test.
        std::ifstream in(document, std::ios::binary);
        ASSERT_TRUE(in) << document << " cannot be read";
        const std::string text((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
        // Group 1 is always three digits, so stoi turns "101" into 101 and "010" into 10.
        for (std::sregex_iterator it(text.begin(), text.end(), code), end; it != end; ++it)
            documented.insert(std::stoi((*it)[1].str()));
    }
    std::set<int> made;
    // Only makers listed in kMessages count as codes the tool has, so a maker left out of the
    // table would show up as an unmade documented code.
    for (const MessageCase& c : kMessages) made.insert(c.make().code);
    // Each difference is spelled " TSnnn" and collected, so a failure lists every missing code at
    // once instead of just the first.
    std::string undocumented, unmade;
    for (const int c : made)
        if (documented.count(c) == 0) undocumented += " TS" + std::to_string(c);
    for (const int c : documented)
        if (made.count(c) == 0) unmade += " TS" + std::to_string(c);
    EXPECT_EQ(undocumented, "") << "codes that no document lists";
    EXPECT_EQ(unmade, "") << "codes documented that the tool has not";
}

}  // namespace
