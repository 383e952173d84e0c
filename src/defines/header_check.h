#pragma once
// The check of a whole header (tabelsmid --check): the mistakes that make a
// controller map its signals wrongly without any error from the conversion.
// Two defines of one signal group or detector, or two signal groups (or two
// detectors) given the same internal index, leave one table entry holding
// whichever came last; a define the conversion does not read leaves an
// entry empty; a define that the controller's C compiler reads otherwise
// than the conversion (in a comment, in a group a condition leaves out, in
// octal) fills an entry that the controller does not have.
//
// What the check writes, in this order:
//   1. line by line, in line order, at most one finding a line, the first
//      that applies of:
//      - the compiler does not read the define that the conversion
//        converts (in a comment, a group left out or undecided, not first
//        on its line);
//      - an #undef of a name that the conversion converted on an earlier
//        line;
//      - the compiler reads the define otherwise (in octal, with more
//        after the index, under another name, another value);
//      - the compiler reads a define that the conversion skips (after an
//        earlier '#', a lone CR, past the characters kept);
//      - an #else, #elif or #endif without its #if;
//      - the conversion's own findings: a malformed define (the grammar's
//        diagnostic), a signal group, detector or index given twice, a
//        define that it does not read;
//      - text after a directive's operands, which the compiler passes over;
//      - anything else that the compiler reads otherwise, or that the
//        compilers read differently (a name of neither form that begins
//        with SG, push_macro and pop_macro of one, _Pragma, pasting, a raw
//        string, a Unicode blank, a name spelled in a way the compilers
//        differ on);
//   2. every #if, #ifdef or #ifndef without its #endif;
//   3. every detector whose signal group has no define, at its first define;
//   4. every name of a signal group or detector whose final define differs
//      between the two readings and that no finding has named yet;
//   5. the verdicts of the check before conversion, judged on the whole
//      header ("Signaalgroepen ontbreken", the warning about detectors);
//   6. the summary: signal groups, detectors, findings.

#include "defines/build_options.h"
#include "defines/pass_result.h"

struct TextInput;

// Reads input from its start to its end and writes the findings above; the
// compiler's reading takes the build's -D and -U options, so that a
// condition on a name they give is decided as the build decides it.
// Returns passed, or the failure that ended the reading, with the number of
// findings: all but the warning about missing detectors and the summary.
PassResult checkWholeHeader(TextInput& input, const char* inputName,
                            const BuildOptions& options = {});

// Writes the summary of a check: "kruisdef.h : 2 signaalgroepen, 1 detector,
// 0 meldingen".
void writeCheckSummary(const char* inputName, long long signalGroups, long long detectors,
                       long long findings);
