#include "io/messages.h"

#include "memory_streams.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace {

// How a message stands to its file.
enum Placement { kLine, kFile, kAlone, kWarning };

struct FormCase {
    MessageCode code;
    Placement placement;
    const char* file;
    long long line;
    const char* text;
    const char* classic;
    const char* gnu;
    const char* msvc;
};

// Every kind of message about a file, in the three forms.
const FormCase kForms[] = {
    {MessageCode::groupDigits, kLine, "kruisdef.h", 14,
     "Signaalgroep bestaande uit twee digits verwacht (vb. SG03)",
     "kruisdef.h (14) : Signaalgroep bestaande uit twee digits verwacht (vb. SG03)",
     "kruisdef.h:14: error: Signaalgroep bestaande uit twee digits verwacht (vb. SG03)",
     "kruisdef.h(14): error TS101: Signaalgroep bestaande uit twee digits verwacht (vb. SG03)"},
    {MessageCode::groupIndexMissing, kLine, "kruisdef.h", 14,
     "Signaalgroepnr index minimaal een digit (vb. SG03   7)",
     "kruisdef.h (14) : Signaalgroepnr index minimaal een digit (vb. SG03   7)",
     "kruisdef.h:14: error: Signaalgroepnr index minimaal een digit (vb. SG03   7)",
     "kruisdef.h(14): error TS102: Signaalgroepnr index minimaal een digit (vb. SG03   7)"},
    {MessageCode::groupIndexNotDecimal, kLine, "kruisdef.h", 14,
     "Signaalgroep index moet een decimaal getal zijn (vb. SG03   7)",
     "kruisdef.h (14) : Signaalgroep index moet een decimaal getal zijn (vb. SG03   7)",
     "kruisdef.h:14: error: Signaalgroep index moet een decimaal getal zijn (vb. SG03   7)",
     "kruisdef.h(14): error TS103: Signaalgroep index moet een decimaal getal zijn (vb. SG03   7)"},
    {MessageCode::groupIndexTooLarge, kLine, "kruisdef.h", 14, "signaal index is maximaal 999",
     "kruisdef.h (14) : signaal index is maximaal 999",
     "kruisdef.h:14: error: signaal index is maximaal 999",
     "kruisdef.h(14): error TS104: signaal index is maximaal 999"},
    {MessageCode::detectorGroupDigits, kLine, "kruisdef.h", 15,
     "Signaalnr van detector moet minimaal twee digits bevatten (vb. SG03_3)",
     "kruisdef.h (15) : Signaalnr van detector moet minimaal twee digits bevatten (vb. SG03_3)",
     "kruisdef.h:15: error: Signaalnr van detector moet minimaal twee digits bevatten (vb. SG03_3)",
     "kruisdef.h(15): error TS105: Signaalnr van detector moet minimaal twee digits bevatten (vb. "
     "SG03_3)"},
    {MessageCode::detectorNumberTooLong, kLine, "kruisdef.h", 15,
     "Detector volgnummer maximaal twee digits (vb. SG03_12)",
     "kruisdef.h (15) : Detector volgnummer maximaal twee digits (vb. SG03_12)",
     "kruisdef.h:15: error: Detector volgnummer maximaal twee digits (vb. SG03_12)",
     "kruisdef.h(15): error TS106: Detector volgnummer maximaal twee digits (vb. SG03_12)"},
    {MessageCode::detectorIndexMissing, kLine, "kruisdef.h", 15,
     "Detector index minimaal een digit (vb. SG03_34   7)",
     "kruisdef.h (15) : Detector index minimaal een digit (vb. SG03_34   7)",
     "kruisdef.h:15: error: Detector index minimaal een digit (vb. SG03_34   7)",
     "kruisdef.h(15): error TS107: Detector index minimaal een digit (vb. SG03_34   7)"},
    {MessageCode::detectorIndexNotDecimal, kLine, "kruisdef.h", 15,
     "Detector index moet een decimaal getal zijn (vb. SG03_34   7)",
     "kruisdef.h (15) : Detector index moet een decimaal getal zijn (vb. SG03_34   7)",
     "kruisdef.h:15: error: Detector index moet een decimaal getal zijn (vb. SG03_34   7)",
     "kruisdef.h(15): error TS108: Detector index moet een decimaal getal zijn (vb. SG03_34   7)"},
    {MessageCode::detectorIndexTooLarge, kLine, "kruisdef.h", 15, "Detector index is maximaal 256",
     "kruisdef.h (15) : Detector index is maximaal 256",
     "kruisdef.h:15: error: Detector index is maximaal 256",
     "kruisdef.h(15): error TS109: Detector index is maximaal 256"},
    {MessageCode::defineCut, kLine, "kruisdef.h", 16,
     "Define afgebroken: regel langer dan 65535 tekens",
     "kruisdef.h (16) : Define afgebroken: regel langer dan 65535 tekens",
     "kruisdef.h:16: error: Define afgebroken: regel langer dan 65535 tekens",
     "kruisdef.h(16): error TS110: Define afgebroken: regel langer dan 65535 tekens"},
    {MessageCode::headerEmpty, kAlone, "kruisdef.h", 0, "Het bestand kruisdef.h is leeg.",
     "Het bestand kruisdef.h is leeg.", "kruisdef.h: error: Het bestand kruisdef.h is leeg.",
     "kruisdef.h : error TS201: Het bestand kruisdef.h is leeg."},
    {MessageCode::signalGroupsMissing, kAlone, "kruisdef.h", 0,
     "Signaalgroepen ontbreken in kruisdef.h", "Signaalgroepen ontbreken in kruisdef.h",
     "kruisdef.h: error: Signaalgroepen ontbreken in kruisdef.h",
     "kruisdef.h : error TS202: Signaalgroepen ontbreken in kruisdef.h"},
    {MessageCode::detectorsMissing, kWarning, "kruisdef.h", 0, "detectoren ontbreken in kruisdef.h",
     "Waarschuwing: detectoren ontbreken in kruisdef.h",
     "kruisdef.h: warning: detectoren ontbreken in kruisdef.h",
     "kruisdef.h : warning TS203: detectoren ontbreken in kruisdef.h"},
    {MessageCode::cannotOpen, kAlone, "kruisdef.h", 0,
     "Het bestand 'kruisdef.h' kon niet worden geopend.",
     "Het bestand 'kruisdef.h' kon niet worden geopend.",
     "kruisdef.h: error: Het bestand 'kruisdef.h' kon niet worden geopend.",
     "kruisdef.h : error TS204: Het bestand 'kruisdef.h' kon niet worden geopend."},
    {MessageCode::cannotRead, kAlone, "kruisdef.h", 0,
     "Het bestand kruisdef.h kon niet worden gelezen.",
     "Het bestand kruisdef.h kon niet worden gelezen.",
     "kruisdef.h: error: Het bestand kruisdef.h kon niet worden gelezen.",
     "kruisdef.h : error TS205: Het bestand kruisdef.h kon niet worden gelezen."},
    {MessageCode::copyNotWritten, kAlone, "kruisdef.h", 0,
     "De tijdelijke kopie van kruisdef.h kon niet worden geschreven.",
     "De tijdelijke kopie van kruisdef.h kon niet worden geschreven.",
     "kruisdef.h: error: De tijdelijke kopie van kruisdef.h kon niet worden geschreven.",
     "kruisdef.h : error TS206: De tijdelijke kopie van kruisdef.h kon niet worden geschreven."},
    {MessageCode::cannotReadAgain, kAlone, "kruisdef.h", 0,
     "Het bestand kruisdef.h kan niet opnieuw vanaf het begin worden gelezen.",
     "Het bestand kruisdef.h kan niet opnieuw vanaf het begin worden gelezen.",
     "kruisdef.h: error: Het bestand kruisdef.h kan niet opnieuw vanaf het begin worden gelezen.",
     "kruisdef.h : error TS207: Het bestand kruisdef.h kan niet opnieuw vanaf het begin worden "
     "gelezen."},
    {MessageCode::signalGroupHeaderNotWritten, kAlone, "CONV.C", 0,
     "De header van signaalgroepen kan niet worden geschreven",
     "De header van signaalgroepen kan niet worden geschreven",
     "CONV.C: error: De header van signaalgroepen kan niet worden geschreven",
     "CONV.C : error TS301: De header van signaalgroepen kan niet worden geschreven"},
    {MessageCode::detectorHeaderNotWritten, kAlone, "CONV.C", 0,
     "De header van detectoren kan niet worden geschreven",
     "De header van detectoren kan niet worden geschreven",
     "CONV.C: error: De header van detectoren kan niet worden geschreven",
     "CONV.C : error TS302: De header van detectoren kan niet worden geschreven"},
    {MessageCode::statementNotWritten, kFile, "CONV.C", 0,
     "De regel '   convSGItoSGN[7] = 3' kon niet worden geschreven",
     "CONV.C : De regel '   convSGItoSGN[7] = 3' kon niet worden geschreven",
     "CONV.C: error: De regel '   convSGItoSGN[7] = 3' kon niet worden geschreven",
     "CONV.C : error TS303: De regel '   convSGItoSGN[7] = 3' kon niet worden geschreven"},
    {MessageCode::convNotWrittenWhole, kFile, "CONV.C", 0,
     "Het bestand conv.c kon niet volledig worden geschreven",
     "CONV.C : Het bestand conv.c kon niet volledig worden geschreven",
     "CONV.C: error: Het bestand conv.c kon niet volledig worden geschreven",
     "CONV.C : error TS304: Het bestand conv.c kon niet volledig worden geschreven"},
    {MessageCode::signalGroupTwice, kLine, "kruisdef.h", 4,
     "Signaalgroep 2 is al gedefinieerd op regel 3",
     "kruisdef.h (4) : Signaalgroep 2 is al gedefinieerd op regel 3",
     "kruisdef.h:4: error: Signaalgroep 2 is al gedefinieerd op regel 3",
     "kruisdef.h(4): error TS401: Signaalgroep 2 is al gedefinieerd op regel 3"},
    {MessageCode::signalGroupIndexTwice, kLine, "kruisdef.h", 5,
     "Index 2 is al gegeven aan signaalgroep 2 op regel 3",
     "kruisdef.h (5) : Index 2 is al gegeven aan signaalgroep 2 op regel 3",
     "kruisdef.h:5: error: Index 2 is al gegeven aan signaalgroep 2 op regel 3",
     "kruisdef.h(5): error TS402: Index 2 is al gegeven aan signaalgroep 2 op regel 3"},
    {MessageCode::detectorTwice, kLine, "kruisdef.h", 7,
     "Detector 1 van signaalgroep 1 is al gedefinieerd op regel 6",
     "kruisdef.h (7) : Detector 1 van signaalgroep 1 is al gedefinieerd op regel 6",
     "kruisdef.h:7: error: Detector 1 van signaalgroep 1 is al gedefinieerd op regel 6",
     "kruisdef.h(7): error TS403: Detector 1 van signaalgroep 1 is al gedefinieerd op regel 6"},
    {MessageCode::detectorIndexTwice, kLine, "kruisdef.h", 8,
     "Index 9 is al gegeven aan detector 1 van signaalgroep 1 op regel 6",
     "kruisdef.h (8) : Index 9 is al gegeven aan detector 1 van signaalgroep 1 op regel 6",
     "kruisdef.h:8: error: Index 9 is al gegeven aan detector 1 van signaalgroep 1 op regel 6",
     "kruisdef.h(8): error TS404: Index 9 is al gegeven aan detector 1 van signaalgroep 1 op regel "
     "6"},
    {MessageCode::hashApartFromDefine, kLine, "kruisdef.h", 9,
     "Deze define wordt niet gelezen: '#' en 'define' moeten aaneen staan",
     "kruisdef.h (9) : Deze define wordt niet gelezen: '#' en 'define' moeten aaneen staan",
     "kruisdef.h:9: error: Deze define wordt niet gelezen: '#' en 'define' moeten aaneen staan",
     "kruisdef.h(9): error TS405: Deze define wordt niet gelezen: '#' en 'define' moeten aaneen "
     "staan"},
    {MessageCode::nameNotRead, kLine, "kruisdef.h", 10,
     "Deze define wordt niet gelezen: de naam is geen SGnn of SGnn_d",
     "kruisdef.h (10) : Deze define wordt niet gelezen: de naam is geen SGnn of SGnn_d",
     "kruisdef.h:10: error: Deze define wordt niet gelezen: de naam is geen SGnn of SGnn_d",
     "kruisdef.h(10): error TS406: Deze define wordt niet gelezen: de naam is geen SGnn of SGnn_d"},
    {MessageCode::groupOfDetectorMissing, kLine, "kruisdef.h", 8,
     "Signaalgroep 9 van detector 1 is niet gedefinieerd",
     "kruisdef.h (8) : Signaalgroep 9 van detector 1 is niet gedefinieerd",
     "kruisdef.h:8: error: Signaalgroep 9 van detector 1 is niet gedefinieerd",
     "kruisdef.h(8): error TS407: Signaalgroep 9 van detector 1 is niet gedefinieerd"},
    {MessageCode::defineInComment, kLine, "kruisdef.h", 21,
     "Deze define staat in commentaar (vanaf regel 20): de compiler leest hem niet",
     "kruisdef.h (21) : Deze define staat in commentaar (vanaf regel 20): de compiler leest hem "
     "niet",
     "kruisdef.h:21: error: Deze define staat in commentaar (vanaf regel 20): de compiler leest "
     "hem niet",
     "kruisdef.h(21): error TS501: Deze define staat in commentaar (vanaf regel 20): de compiler "
     "leest hem niet"},
    {MessageCode::defineLeftOut, kLine, "kruisdef.h", 23,
     "Deze define valt weg door de voorwaarde op regel 22: de compiler leest hem niet",
     "kruisdef.h (23) : Deze define valt weg door de voorwaarde op regel 22: de compiler leest hem "
     "niet",
     "kruisdef.h:23: error: Deze define valt weg door de voorwaarde op regel 22: de compiler leest "
     "hem niet",
     "kruisdef.h(23): error TS502: Deze define valt weg door de voorwaarde op regel 22: de "
     "compiler leest hem niet"},
    {MessageCode::defineUndecided, kLine, "kruisdef.h", 26,
     "Deze define hangt af van de voorwaarde op regel 25, die de header niet zelf beslist",
     "kruisdef.h (26) : Deze define hangt af van de voorwaarde op regel 25, die de header niet "
     "zelf beslist",
     "kruisdef.h:26: error: Deze define hangt af van de voorwaarde op regel 25, die de header niet "
     "zelf beslist",
     "kruisdef.h(26): error TS503: Deze define hangt af van de voorwaarde op regel 25, die de "
     "header niet zelf beslist"},
    {MessageCode::defineNotFirst, kLine, "kruisdef.h", 28,
     "Deze define staat niet vooraan op de regel: de compiler leest hem niet",
     "kruisdef.h (28) : Deze define staat niet vooraan op de regel: de compiler leest hem niet",
     "kruisdef.h:28: error: Deze define staat niet vooraan op de regel: de compiler leest hem niet",
     "kruisdef.h(28): error TS504: Deze define staat niet vooraan op de regel: de compiler leest "
     "hem niet"},
    {MessageCode::undefOfConverted, kLine, "kruisdef.h", 29,
     "#undef SG01: de compiler vergeet de define van regel 2, de conversie niet",
     "kruisdef.h (29) : #undef SG01: de compiler vergeet de define van regel 2, de conversie niet",
     "kruisdef.h:29: error: #undef SG01: de compiler vergeet de define van regel 2, de conversie "
     "niet",
     "kruisdef.h(29): error TS505: #undef SG01: de compiler vergeet de define van regel 2, de "
     "conversie niet"},
    {MessageCode::octalIndex, kLine, "kruisdef.h", 30,
     "Index 014 begint met een 0: de compiler leest hem octaal",
     "kruisdef.h (30) : Index 014 begint met een 0: de compiler leest hem octaal",
     "kruisdef.h:30: error: Index 014 begint met een 0: de compiler leest hem octaal",
     "kruisdef.h(30): error TS506: Index 014 begint met een 0: de compiler leest hem octaal"},
    {MessageCode::textAfterIndex, kLine, "kruisdef.h", 31,
     "Na de index staat nog tekst: de compiler leest de waarde '7 8'",
     "kruisdef.h (31) : Na de index staat nog tekst: de compiler leest de waarde '7 8'",
     "kruisdef.h:31: error: Na de index staat nog tekst: de compiler leest de waarde '7 8'",
     "kruisdef.h(31): error TS507: Na de index staat nog tekst: de compiler leest de waarde '7 8'"},
    {MessageCode::nameDiffers, kLine, "kruisdef.h", 32,
     "De compiler leest de naam SG1000, de conversie SG100 met index 0",
     "kruisdef.h (32) : De compiler leest de naam SG1000, de conversie SG100 met index 0",
     "kruisdef.h:32: error: De compiler leest de naam SG1000, de conversie SG100 met index 0",
     "kruisdef.h(32): error TS508: De compiler leest de naam SG1000, de conversie SG100 met index "
     "0"},
    {MessageCode::afterEarlierHash, kLine, "kruisdef.h", 33,
     "Deze define wordt niet gelezen: er staat eerder een '#' op de regel",
     "kruisdef.h (33) : Deze define wordt niet gelezen: er staat eerder een '#' op de regel",
     "kruisdef.h:33: error: Deze define wordt niet gelezen: er staat eerder een '#' op de regel",
     "kruisdef.h(33): error TS509: Deze define wordt niet gelezen: er staat eerder een '#' op de "
     "regel"},
    {MessageCode::afterLoneCarriageReturn, kLine, "kruisdef.h", 34,
     "Deze define wordt niet gelezen: hij volgt op een losse CR",
     "kruisdef.h (34) : Deze define wordt niet gelezen: hij volgt op een losse CR",
     "kruisdef.h:34: error: Deze define wordt niet gelezen: hij volgt op een losse CR",
     "kruisdef.h(34): error TS510: Deze define wordt niet gelezen: hij volgt op een losse CR"},
    {MessageCode::pastKeptCharacters, kLine, "kruisdef.h", 35,
     "Deze define wordt niet gelezen: hij begint na teken 65535",
     "kruisdef.h (35) : Deze define wordt niet gelezen: hij begint na teken 65535",
     "kruisdef.h:35: error: Deze define wordt niet gelezen: hij begint na teken 65535",
     "kruisdef.h(35): error TS511: Deze define wordt niet gelezen: hij begint na teken 65535"},
    {MessageCode::withoutIf, kLine, "kruisdef.h", 36, "#else zonder #if",
     "kruisdef.h (36) : #else zonder #if", "kruisdef.h:36: error: #else zonder #if",
     "kruisdef.h(36): error TS512: #else zonder #if"},
    {MessageCode::withoutEndif, kLine, "kruisdef.h", 37, "#ifdef zonder #endif",
     "kruisdef.h (37) : #ifdef zonder #endif", "kruisdef.h:37: error: #ifdef zonder #endif",
     "kruisdef.h(37): error TS513: #ifdef zonder #endif"},
    {MessageCode::compilerReadsOtherwise, kLine, "kruisdef.h", 38,
     "De compiler leest SG04 anders dan de conversie",
     "kruisdef.h (38) : De compiler leest SG04 anders dan de conversie",
     "kruisdef.h:38: error: De compiler leest SG04 anders dan de conversie",
     "kruisdef.h(38): error TS514: De compiler leest SG04 anders dan de conversie"},
};

Diagnostic diagnosticOf(const FormCase& c) {
    switch (c.placement) {
    case kLine: return lineDiagnostic(c.file, c.line, c.code, c.text);
    case kFile: return fileDiagnostic(c.file, c.code, c.text);
    case kAlone: return sentenceDiagnostic(c.file, c.code, c.text);
    case kWarning: break;
    }
    return sentenceDiagnostic(c.file, c.code, c.text, Severity::warning);
}

// What reads each form, as the tools document it.
//
// Vim's default 'errorformat' takes "%f:%l:%m" (after "%f:%l:%c:%m", which
// needs a column); the C/C++ extension of VS Code has the matcher $gcc.
const std::regex kVimFileLine(R"(^(.+):(\d+):(.*)$)");
const std::regex kGccMatcher(R"(^(.*?):(\d+):(\d*):?\s+(?:fatal\s+)?(warning|error):\s+(.*)$)");
// VS Code's $msCompile, which needs a code and a location.
const std::regex kMsCompile(
    R"(^(?:\s*\d+>)?(\S.*?)\((\d+|\d+,\d+|\d+,\d+,\d+,\d+)\)\s*:\s+(error|warning|info)\s+(\w+\d+)\s*:\s*(.*)$)");
// MSBuild's canonical error format: origin, category, code, text; an origin
// of file(line) names the line.
const std::regex kMsBuild(
    R"(^\s*((((\d+>)?[a-zA-Z]?:[^:]*)|([^:]*)):|())(()|([^:]*? ))(error|warning)( \s*([^: ]*))?\s*:(.*)$)");
const std::regex kMsBuildOriginWithLine(R"(^(.*)\(([0-9,-]*)\)\s*$)");

class MessageForms : public testing::Test {
  protected:
    void TearDown() override { setMessageForm(MessageForm::classic); }

    static std::string composeIn(MessageForm form, const Diagnostic& diagnostic) {
        setMessageForm(form);
        return composeDiagnostic(diagnostic);
    }
};

TEST_F(MessageForms, EveryMessageInEveryForm) {
    for (const FormCase& c : kForms) {
        SCOPED_TRACE(c.classic);
        const Diagnostic diagnostic = diagnosticOf(c);
        EXPECT_EQ(composeIn(MessageForm::classic, diagnostic), std::string(c.classic) + "\n");
        EXPECT_EQ(composeIn(MessageForm::gnu, diagnostic), std::string(c.gnu) + "\n");
        EXPECT_EQ(composeIn(MessageForm::msvc, diagnostic), std::string(c.msvc) + "\n");
    }
}

TEST_F(MessageForms, EditorsFindTheFileTheLineAndTheSeverity) {
    for (const FormCase& c : kForms) {
        SCOPED_TRACE(c.classic);
        const std::string severity = c.placement == kWarning ? "warning" : "error";
        std::smatch match;
        const std::string gnu = c.gnu;
        const std::string msvc = c.msvc;
        ASSERT_TRUE(std::regex_match(msvc, match, kMsBuild));
        EXPECT_EQ(match[10].str(), severity);
        EXPECT_EQ(match[12].str(), "TS" + std::to_string(static_cast<int>(c.code)));
        EXPECT_EQ(match[13].str(), " " + std::string(c.text));
        const std::string origin = match[2].str();
        if (c.line == 0) {
            EXPECT_EQ(origin, std::string(c.file) + " ");
            continue;
        }
        std::smatch located;
        ASSERT_TRUE(std::regex_match(origin, located, kMsBuildOriginWithLine));
        EXPECT_EQ(located[1].str(), c.file);
        EXPECT_EQ(located[2].str(), std::to_string(c.line));
        ASSERT_TRUE(std::regex_match(msvc, match, kMsCompile));
        EXPECT_EQ(match[1].str(), c.file);
        EXPECT_EQ(match[2].str(), std::to_string(c.line));
        EXPECT_EQ(match[3].str(), severity);
        EXPECT_EQ(match[5].str(), c.text);
        ASSERT_TRUE(std::regex_match(gnu, match, kVimFileLine));
        EXPECT_EQ(match[1].str(), c.file);
        EXPECT_EQ(match[2].str(), std::to_string(c.line));
        ASSERT_TRUE(std::regex_match(gnu, match, kGccMatcher));
        EXPECT_EQ(match[1].str(), c.file);
        EXPECT_EQ(match[2].str(), std::to_string(c.line));
        EXPECT_EQ(match[4].str(), severity);
        EXPECT_EQ(match[5].str(), c.text);
    }
}

TEST_F(MessageForms, ReportedInTheFormChosen) {
    MessageCapture messages;
    setMessageForm(MessageForm::gnu);
    reportDiagnostic(lineDiagnostic("a%sb.h", 4294967297LL, MessageCode::groupDigits, "x%n"));
    EXPECT_EQ(messages.take(), "a%sb.h:4294967297: error: x%n\n");
}

}  // namespace
