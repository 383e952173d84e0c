#pragma once
// The findings of the check of the whole header (--check, --strict): one
// function for each, which makes its message about line of the header
// inputName. What converts wrongly without an error (TS4xx), and where the
// compiler reads the header otherwise than the conversion does (TS5xx).

#include "io/messages.h"

#include <cstddef>

// ---- What the conversion converts wrongly without an error ----

// TS401: signal group sgn was defined on firstLine already.
Diagnostic signalGroupTwiceFinding(const char* inputName, long long line, int sgn,
                                   long long firstLine);

// TS402: index was given to signal group firstSgn on firstLine.
Diagnostic signalGroupIndexTwiceFinding(const char* inputName, long long line, int index,
                                        int firstSgn, long long firstLine);

// TS403: detector dtn of signal group sgn was defined on firstLine already.
Diagnostic detectorTwiceFinding(const char* inputName, long long line, int dtn, int sgn,
                                long long firstLine);

// TS404: index was given to detector firstDtn of signal group firstSgn on
// firstLine.
Diagnostic detectorIndexTwiceFinding(const char* inputName, long long line, int index, int firstDtn,
                                     int firstSgn, long long firstLine);

// TS405: "# define SG..": the conversion does not read a '#' apart from
// "define".
Diagnostic hashApartFromDefineFinding(const char* inputName, long long line);

// TS406: "#define SG..." with a name that is not SGnn or SGnn_d.
Diagnostic nameNotReadFinding(const char* inputName, long long line);

// TS407: detector dtn names signal group sgn, which has no define.
Diagnostic groupOfDetectorMissingFinding(const char* inputName, long long line, int sgn, int dtn);

// ---- Where the compiler reads the header otherwise ----

// TS501: the define stands in a comment that begins on commentLine.
Diagnostic defineInCommentFinding(const char* inputName, long long line, long long commentLine);

// TS502: the condition on conditionLine leaves the define out.
Diagnostic defineLeftOutFinding(const char* inputName, long long line, long long conditionLine);

// TS503: the define depends on the condition on conditionLine, which the
// header does not decide itself.
Diagnostic defineUndecidedFinding(const char* inputName, long long line, long long conditionLine);

// TS504: something stands before the define's '#' on its line.
Diagnostic defineNotFirstFinding(const char* inputName, long long line);

// TS505: #undef of name, which the conversion converted on defineLine.
Diagnostic undefOfConvertedFinding(const char* inputName, long long line, const char* name,
                                   long long defineLine);

// TS506: the index, the first length characters of index, begins with a 0.
Diagnostic octalIndexFinding(const char* inputName, long long line, const char* index,
                             size_t length);

// TS507: text follows the index; the compiler reads the value value.
Diagnostic textAfterIndexFinding(const char* inputName, long long line, const char* value);

// TS508: the compiler reads the name compilerName where the conversion
// reads conversionName with index.
Diagnostic nameDiffersFinding(const char* inputName, long long line, const char* compilerName,
                              const char* conversionName, int index);

// TS509 to TS511: a define the conversion does not read, because an
// earlier '#' stands on its line, because it follows a lone CR, or because
// it begins after the characters that are kept of a line.
Diagnostic afterEarlierHashFinding(const char* inputName, long long line);
Diagnostic afterLoneCarriageReturnFinding(const char* inputName, long long line);
Diagnostic pastKeptCharactersFinding(const char* inputName, long long line);

// TS512: directive (#else, #elif, #endif) without its #if.
Diagnostic withoutIfFinding(const char* inputName, long long line, const char* directive);

// TS513: directive (#if, #ifdef, #ifndef) without its #endif.
Diagnostic withoutEndifFinding(const char* inputName, long long line, const char* directive);

// TS514: the compiler reads name (or "deze define") otherwise than the
// conversion, in a way none of the findings above names; or the compilers
// read it differently.
Diagnostic readsOtherwiseFinding(const char* inputName, long long line, const char* name);

// TS515: directive (as written: "#undef", "%:endif", "#pragma push_macro")
// has more text after its operands, which the compiler passes over.
Diagnostic textAfterOperandsFinding(const char* inputName, long long line, const char* directive);
