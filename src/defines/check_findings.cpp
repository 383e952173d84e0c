/*
 * Builds the diagnostics that the header checks report. Each function fills a fixed Dutch message
 * with formatMessage and passes it to lineDiagnostic together with the input's name, the line
 * number and a code of its own. Codes 401 to 404 report a signal group, detector or index defined
 * twice and end with whereGiven, so that the earlier definition can be found. Codes 405, 406, 509,
 * 510 and 511 share the wording of notReadFinding. The other 5xx codes report where the compiler's
 * reading of a define differs from the conversion's. No state is kept, so the functions can be
 * called in any order.
 */
#include "defines/check_findings.h"

#include "io/text_input.h"

#include <string>

namespace {

// The findings of a define that the conversion leaves unread, and why.
Diagnostic notReadFinding(const char* inputName, long long line, int code, const char* why) {
    // The reason follows a colon: code 406, for example, gives "Deze define wordt niet gelezen: de
    // naam is geen SGnn of SGnn_d".
    return lineDiagnostic(inputName, line, code,
                          formatMessage("Deze define wordt niet gelezen: %s", why));
}

// Where an earlier define stood: "op regel 3", or on the command line for
// a build option's (-D, line 0).
std::string whereGiven(long long firstLine) {
    if (firstLine == 0) return "op de opdrachtregel";
    return formatMessage("op regel %lld", firstLine);
}

}  // namespace

Diagnostic signalGroupTwiceFinding(const char* inputName, long long line, int sgn,
                                   long long firstLine) {
    return lineDiagnostic(
        inputName, line, 401,
        formatMessage("Signaalgroep %d is al gedefinieerd %s", sgn, whereGiven(firstLine).c_str()));
}

Diagnostic signalGroupIndexTwiceFinding(const char* inputName, long long line, int index,
                                        int firstSgn, long long firstLine) {
    return lineDiagnostic(inputName, line, 402,
                          formatMessage("Index %d is al gegeven aan signaalgroep %d %s", index,
                                        firstSgn, whereGiven(firstLine).c_str()));
}

Diagnostic detectorTwiceFinding(const char* inputName, long long line, int dtn, int sgn,
                                long long firstLine) {
    return lineDiagnostic(
        inputName, line, 403,
        formatMessage("Detector %d van signaalgroep %d is al gedefinieerd %s", dtn, sgn,
                      whereGiven(firstLine).c_str()));
}

// The order is the index, then the first detector, then its signal group, then the first line, and
// the message prints them in that order.
Diagnostic detectorIndexTwiceFinding(const char* inputName, long long line, int index, int firstDtn,
                                     int firstSgn, long long firstLine) {
    return lineDiagnostic(
        inputName, line, 404,
        formatMessage("Index %d is al gegeven aan detector %d van signaalgroep %d %s", index,
                      firstDtn, firstSgn, whereGiven(firstLine).c_str()));
}

Diagnostic hashApartFromDefineFinding(const char* inputName, long long line) {
    return notReadFinding(inputName, line, 405, "'#' en 'define' moeten aaneen staan");
}

Diagnostic nameNotReadFinding(const char* inputName, long long line) {
    return notReadFinding(inputName, line, 406, "de naam is geen SGnn of SGnn_d");
}

// The parameters come as sgn then dtn, and the text also names the signal group first and the
// detector after it.
Diagnostic groupOfDetectorMissingFinding(const char* inputName, long long line, int sgn, int dtn) {
    return lineDiagnostic(
        inputName, line, 407,
        formatMessage("Signaalgroep %d van detector %d is niet gedefinieerd", sgn, dtn));
}

// commentLine is the line where the enclosing comment opened, which can lie before the define's
// own line.
Diagnostic defineInCommentFinding(const char* inputName, long long line, long long commentLine) {
    return lineDiagnostic(inputName, line, 501,
                          formatMessage("Deze define staat in commentaar (vanaf regel %lld): de "
                                        "compiler leest hem niet",
                                        commentLine));
}

// Code 502 names the line of the condition that removes the define; code 503 below names a
// condition that the header alone does not decide.
Diagnostic defineLeftOutFinding(const char* inputName, long long line, long long conditionLine) {
    return lineDiagnostic(inputName, line, 502,
                          formatMessage("Deze define valt weg door de voorwaarde op regel %lld: "
                                        "de compiler leest hem niet",
                                        conditionLine));
}

Diagnostic defineUndecidedFinding(const char* inputName, long long line, long long conditionLine) {
    return lineDiagnostic(inputName, line, 503,
                          formatMessage("Deze define hangt af van de voorwaarde op regel %lld, "
                                        "die de header niet zelf beslist",
                                        conditionLine));
}

Diagnostic defineNotFirstFinding(const char* inputName, long long line) {
    return lineDiagnostic(inputName, line, 504,
                          "Deze define staat niet vooraan op de regel: de compiler leest hem niet");
}

Diagnostic undefOfConvertedFinding(const char* inputName, long long line, const char* name,
                                   long long defineLine) {
    return lineDiagnostic(inputName, line, 505,
                          formatMessage("#undef %s: de compiler vergeet de define van regel "
                                        "%lld, de conversie niet",
                                        name, defineLine));
}

Diagnostic octalIndexFinding(const char* inputName, long long line, const char* index,
                             size_t length) {
    // %.*s prints exactly length characters of index, so index need not end where the digits end;
    // the precision argument must be an int, hence the cast.
    return lineDiagnostic(inputName, line, 506,
                          formatMessage("Index %.*s begint met een 0: de compiler leest hem octaal",
                                        static_cast<int>(length), index));
}

// The value is printed with %s up to its terminating NUL, so the caller passes the whole text the
// compiler reads as the value.
Diagnostic textAfterIndexFinding(const char* inputName, long long line, const char* value) {
    return lineDiagnostic(
        inputName, line, 507,
        formatMessage("Na de index staat nog tekst: de compiler leest de waarde '%s'", value));
}

Diagnostic nameDiffersFinding(const char* inputName, long long line, const char* compilerName,
                              const char* conversionName, int index) {
    return lineDiagnostic(
        inputName, line, 508,
        formatMessage("De compiler leest de naam %s, de conversie %s met index %d", compilerName,
                      conversionName, index));
}

Diagnostic afterEarlierHashFinding(const char* inputName, long long line) {
    return notReadFinding(inputName, line, 509, "er staat eerder een '#' op de regel");
}

Diagnostic afterLoneCarriageReturnFinding(const char* inputName, long long line) {
    return notReadFinding(inputName, line, 510, "hij volgt op een losse CR");
}

// The limit is kKeptLineLength from text_input.h, cast to long long to match %lld. The message is
// held in a std::string so that its c_str stays valid while notReadFinding uses it.
Diagnostic pastKeptCharactersFinding(const char* inputName, long long line) {
    const std::string why =
        formatMessage("hij begint na teken %lld", static_cast<long long>(kKeptLineLength));
    return notReadFinding(inputName, line, 511, why.c_str());
}

// directive is printed as given, so a caller passing "#else" gets "#else zonder #if".
Diagnostic withoutIfFinding(const char* inputName, long long line, const char* directive) {
    return lineDiagnostic(inputName, line, 512, formatMessage("%s zonder #if", directive));
}

Diagnostic withoutEndifFinding(const char* inputName, long long line, const char* directive) {
    return lineDiagnostic(inputName, line, 513, formatMessage("%s zonder #endif", directive));
}

Diagnostic readsOtherwiseFinding(const char* inputName, long long line, const char* name) {
    return lineDiagnostic(inputName, line, 514,
                          formatMessage("De compiler leest %s anders dan de conversie", name));
}

// Code 515 is for text after a directive's operands, which the message says the compiler skips.
Diagnostic textAfterOperandsFinding(const char* inputName, long long line, const char* directive) {
    return lineDiagnostic(
        inputName, line, 515,
        formatMessage("Na %s staat nog tekst: de compiler slaat die over", directive));
}
