/*
 * Checks a header as the C compiler's preprocessor leaves it. A reading of every line with the
 * build's options records, for each grammar spelling, the macro the compiler ends with, and judges
 * lines as they settle for anything it cannot follow. readKeptMacros gathers the defined macros
 * into a kept list, for those the tables can hold, and an unfit list, both sorted by definition.
 * checkKeptMacros then registers the kept ones to find names and indexes given twice, interleaving
 * the unfit ones in definition order, and adds detectors without their group and the verdicts on
 * the whole header before the summary. A refusal stops the pass before anything is kept.
 */
#include "defines/kept_macros.h"

#include "defines/check_findings.h"
#include "defines/compiler_reading.h"
#include "defines/define_register.h"
#include "defines/header_check.h"
#include "defines/header_reader.h"
#include "defines/pre_check.h"
#include "defines/spelling_table.h"
#include "io/text_input.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// ---- Reading to the end, and what cannot be followed ----

struct Reading {
    SpellingTable spellings;
    CompilerReading compiler;
    long long nextLine;  // the first line not yet judged
    // Findings that stop the pass before anything is kept; each one also counts in the pass's
    // result.
    long long refusals;
};

// The finding of line, when the compiler reads something there that this
// reading cannot follow, or refuses it itself.
bool reportCannotFollow(const char* inputName, long long line, const LineEvents& events) {
    // At most one finding a line: something the compiler reads otherwise wins over an #else, #elif
    // or #endif without its #if.
    if (events.hasOtherwise) {
        reportDiagnostic(cannotFollowFinding(inputName, line, events.otherwise.text));
        return true;
    }
    if (events.withoutIf[0] != '\0') {
        reportDiagnostic(withoutIfFinding(inputName, line, events.withoutIf));
        return true;
    }
    return false;
}

// Judges, in line order, the lines that the reading is done with (or that
// have waited kLinesWaiting lines for the end of a directive).
void judgeReadyLines(Reading& reading, const char* inputName) {
    CompilerReading& compiler = reading.compiler;
    const long long last = lastLineRead(compiler);
    // A line is ready once the reading has settled it, but never more than kLinesWaiting behind
    // the last line read, so a long open directive cannot hold back the judging: with last at 100
    // and settled at 40, ready is 40 unless 100 minus kLinesWaiting is larger.
    const long long ready = std::max(std::min(settledLine(compiler), last),
                                     last - static_cast<long long>(kLinesWaiting));
    while (reading.nextLine <= ready) {
        // When no event lies at or after nextLine, every line up to ready is marked judged at once
        // rather than one by one.
        if (lastEventLine(compiler) < reading.nextLine) {  // nothing to judge up to there
            reading.nextLine = ready + 1;
            markJudged(compiler, ready);
            return;
        }
        if (const LineEvents* events = lineEventsOf(compiler, reading.nextLine))
            reading.refusals += reportCannotFollow(inputName, reading.nextLine, *events);
        markJudged(compiler, reading.nextLine++);
    }
}

// The compiler refuses a header with a conditional left open.
void reportOpenConditionals(Reading& reading, const char* inputName) {
    const ConditionalState& conditionals = reading.compiler.conditionals;
    // Every conditional still on the stack is one finding, at its own line and with its own
    // directive.
    for (std::size_t level = 0; level < conditionals.depth; ++level) {
        const Conditional& conditional = conditionals.stack[level];
        reportDiagnostic(withoutEndifFinding(inputName, conditional.line, conditional.directive));
        ++reading.refusals;
    }
    // Nesting deeper than the stack holds is not kept level by level: it gives one finding, at the
    // line recorded for it, named #if.
    if (conditionals.excessDepth > 0) {
        reportDiagnostic(withoutEndifFinding(inputName, conditionals.excessLine, "#if"));
        ++reading.refusals;
    }
}

// ---- What is kept ----

long long largestIndexOf(DefineKind kind) {
    return kind == DefineKind::signalGroup ? kLargestSignalGroupIndex : kLargestDetectorIndex;
}

// Whether the tables can hold the macro of key, which the compiler ends
// with defined; why not, when they cannot.
bool fitsTables(const SpellingKey& key, const SpellingState& state, Unfit& why) {
    // A negative detector number marks a signal group's spelling.
    const DefineKind kind = key.detector < 0 ? DefineKind::signalGroup : DefineKind::detector;
    const bool inRange = (state.flags & kNumberInRange) != 0 &&
                         state.compilerNumber <= largestIndexOf(kind);
    // The first reason that applies is given: parameters before a non-integer value before an
    // index past largestIndexOf, so a function-like macro with a huge index reports only its
    // parameters.
    if (state.flags & kFunctionLike)
        why = Unfit::parameters;
    else if (!(state.flags & kIntegerValue))
        why = Unfit::notInteger;
    else if (!inRange)
        why = Unfit::indexTooLarge;
    else
        return true;
    return false;
}

void takeSpelling(KeptHeader& header, const SpellingKey& key, const SpellingState& state,
                  long long directive) {
    // Macros the compiler does not end with defined take no place in either list.
    if (state.compilerState != CompilerState::defined) return;
    const DefineKind kind = key.detector < 0 ? DefineKind::signalGroup : DefineKind::detector;
    Unfit why = Unfit::name;
    if (fitsTables(key, state, why)) {
        // A signal group's entry has detector number 0; the index is the compiler's number, which
        // fitsTables has held to the largest index of the kind.
        const KeptEntry entry{static_cast<std::int16_t>(groupNumberOf(key)),
                              static_cast<std::int16_t>(key.detector < 0 ? 0 : detectorNumberOf(key)),
                              static_cast<std::int16_t>(state.compilerNumber)};
        header.kept.push_back(KeptMacro{directive, state.compilerLine, kind, entry});
        return;
    }
    // The name is stored as 1 plus the spelling's place, so it is positive, apart from the
    // negative numbers that takeOtherNames gives.
    header.unfit.push_back(UnfitMacro{directive, state.compilerLine, 1 + spellingPlace(key), why, kind});
}

// Takes what the compiler ends with from the table, which it empties group
// by group as it goes: the lists grow in the room it gives back.
void takeSpellings(KeptHeader& header, SpellingTable& spellings) {
    takeEachSpelling(spellings, [&](const SpellingKey& key, const SpellingState& state,
                                    long long directive) { takeSpelling(header, key, state, directive); });
}

// Names that begin with SG but are no grammar spelling, defined at the end.
void takeOtherNames(KeptHeader& header, const NameState& names) {
    forEachRememberedName(names, [&](const RememberedName& name) {
        if (!isDefinedOtherSgName(name)) return;
        // Other names are numbered -1, -2 and so on in the order they are taken, minus one minus
        // their place in otherNames, which unfitMacroDiagnostic turns back; no name is 0.
        const std::int32_t other = -1 - static_cast<std::int32_t>(header.otherNames.size());
        header.otherNames.emplace_back(name.text, name.length);
        header.unfit.push_back(UnfitMacro{name.number, name.line, other, Unfit::name,
                                          DefineKind::signalGroup});
    });
}

template <typename Macro>
void sortByDefinition(std::deque<Macro>& macros) {
    std::sort(macros.begin(), macros.end(), [](const Macro& a, const Macro& b) {
        // Definitions are ordered by directive, and by line for entries with the same directive.
        return a.directive != b.directive ? a.directive < b.directive : a.line < b.line;
    });
}

// ---- The check of what is kept ----

long long reportTwice(const char* inputName, const KeptMacro& macro, Twice twice,
                      const FirstDefine& first) {
    const DefineEntry entry = macro.entry;
    const long long line = macro.line;
    switch (twice) {
    case Twice::nothing: return 0;
    case Twice::signalGroup:
        reportDiagnostic(signalGroupTwiceFinding(inputName, line, entry.sgn, first.line));
        break;
    case Twice::signalGroupIndex:
        reportDiagnostic(
            signalGroupIndexTwiceFinding(inputName, line, entry.index, first.sgn, first.line));
        break;
    case Twice::detector:
        reportDiagnostic(detectorTwiceFinding(inputName, line, entry.dtn, entry.sgn, first.line));
        break;
    case Twice::detectorIndex:
        reportDiagnostic(detectorIndexTwiceFinding(inputName, line, entry.index, first.dtn,
                                                   first.sgn, first.line));
        break;
    }
    return 1;
}

// The macros the tables cannot hold and those that give a name or an
// index again, in the order of their definitions. Returns how many it
// reported.
long long reportKeptFindings(const char* inputName, const KeptHeader& header,
                             DefineRegister& defines) {
    long long count = 0;
    std::size_t unfit = 0;
    // Unfit macros are merged in by directive: those before the kept macro's directive are
    // reported first, and on an equal directive the kept macro goes first.
    for (const KeptMacro& macro : header.kept) {
        for (; unfit < header.unfit.size() && header.unfit[unfit].directive < macro.directive;
             ++unfit, ++count)
            reportDiagnostic(unfitMacroDiagnostic(inputName, header, header.unfit[unfit]));
        FirstDefine first{};
        // Registering in definition order makes the earlier define of a name or index the one that
        // a later one is reported against.
        const Twice twice = registerDefine(defines, macro.kind, macro.entry, macro.line, first);
        count += reportTwice(inputName, macro, twice, first);
    }
    for (; unfit < header.unfit.size(); ++unfit, ++count)
        reportDiagnostic(unfitMacroDiagnostic(inputName, header, header.unfit[unfit]));
    return count;
}

// The detectors kept without their signal group, in line order. Returns
// how many it reported.
long long reportDetectorsWithoutGroup(const char* inputName, const DefineRegister& defines) {
    struct Orphan {
        long long line;
        std::int16_t sgn;
        std::int16_t dtn;
    };
    std::vector<Orphan> orphans;
    forEachDetectorWithoutGroup(defines, [&](long long line, int sgn, int dtn) {
        orphans.push_back(Orphan{line, static_cast<std::int16_t>(sgn), static_cast<std::int16_t>(dtn)});
    });
    // stable_sort keeps the register's order among detectors on one line.
    std::stable_sort(orphans.begin(), orphans.end(),
                     [](const Orphan& a, const Orphan& b) { return a.line < b.line; });
    for (const Orphan& orphan : orphans)
        reportDiagnostic(groupOfDetectorMissingFinding(inputName, orphan.line, orphan.sgn, orphan.dtn));
    return static_cast<long long>(orphans.size());
}

}  // namespace

PassResult readKeptMacros(TextInput& input, const char* inputName, const BuildOptions& options,
                          KeptHeader& header) {
    // Reset first, so that a failed or refused reading leaves both lists empty.
    header = KeptHeader{};
    std::unique_ptr<Reading> reading(new Reading);
    initSpellingTable(reading->spellings, DirectiveOrder::kept);
    initCompilerReading(reading->compiler, input.source, reading->spellings,
                        ReadingMode::preprocess, options);
    reading->nextLine = 1;
    reading->refusals = 0;
    ReadStatus status = ReadStatus::ok;
    // Each line is read through the compiler's reading and then the lines it has settled are
    // judged, so findings come in line order while the reading goes on.
    for (long long line = 1; status == ReadStatus::ok; ++line) {
        status = readOnThrough(reading->compiler, line);
        judgeReadyLines(*reading, inputName);
    }
    if (status != ReadStatus::end) {
        reportDiagnostic(readFailedDiagnostic(inputName));
        // The read failure counts as one more finding on top of the refusals already reported.
        return PassResult{outcomeOfFailedRead(status), reading->refusals + 1, ConvFate::untouched};
    }
    // Open conditionals are known only at the end, so they follow every line's findings.
    reportOpenConditionals(*reading, inputName);
    // Any refusal ends the pass before the table is taken, so the kept lists stay empty.
    if (reading->refusals > 0)
        return PassResult{PassOutcome::refused, reading->refusals, ConvFate::untouched};
    const BlockState& block = reading->compiler.block;
    header.empty = block.start + static_cast<long long>(block.end) == 0;
    // Other names are taken before names.slots is freed, since they are read from it.
    takeOtherNames(header, reading->compiler.names);
    // The reading is done: what it kept for conditions and findings makes
    // room for what the table gives.
    reading->compiler.names.slots.reset();
    reading->compiler.findings.events.reset();
    takeSpellings(header, reading->spellings);
    // Sorting after taking puts both lists in definition order, which the merge in
    // reportKeptFindings relies on.
    sortByDefinition(header.kept);
    sortByDefinition(header.unfit);
    return PassResult{PassOutcome::passed, 0, ConvFate::untouched};
}

Diagnostic unfitMacroDiagnostic(const char* inputName, const KeptHeader& header,
                                const UnfitMacro& macro) {
    char spelled[12];
    const char* name = spelled;
    // A positive name is a table spelling, written by spellKey into spelled; a negative one
    // indexes otherNames.
    if (macro.name > 0) {
        spellKey(spellingAtPlace(macro.name - 1), spelled);
    } else {
        name = header.otherNames[static_cast<std::size_t>(-1 - macro.name)].c_str();
    }
    switch (macro.why) {
    case Unfit::name: {
        // The grammar's own message where it finds the name malformed.
        char line[kRememberedNameLength + 16];
        // The name is set in a define with value 0, so the grammar judges only the name and gives
        // its own diagnostic when it finds it malformed; otherwise the name is of no grammar form.
        std::snprintf(line, sizeof line, "#define %s 0\n", name);
        DefineEntry entry{};
        Malformation malformation = Malformation::none;
        if (classifyDefine(line, entry, malformation) == DefineKind::error)
            return malformationDiagnostic(inputName, macro.line, malformation);
        return nameOfOtherFormFinding(inputName, macro.line, name);
    }
    case Unfit::notInteger: return valueNotIntegerFinding(inputName, macro.line, name);
    case Unfit::parameters: return macroWithParametersFinding(inputName, macro.line, name);
    // An index too large gives the grammar's malformation for the kind of the macro.
    case Unfit::indexTooLarge: break;
    }
    return malformationDiagnostic(inputName, macro.line,
                                  macro.kind == DefineKind::signalGroup
                                      ? Malformation::groupIndexTooLarge
                                      : Malformation::detectorIndexTooLarge);
}

PassResult checkKeptMacros(TextInput& input, const char* inputName, const BuildOptions& options) {
    KeptHeader header;
    const PassResult read = readKeptMacros(input, inputName, options, header);
    std::unique_ptr<DefineRegister> defines(new DefineRegister);
    initDefineRegister(*defines);
    long long count = read.count;
    // Only a passed reading has kept anything; after a refusal or failure only the summary
    // follows, with the count so far.
    if (read.outcome == PassOutcome::passed) {
        count += reportKeptFindings(inputName, header, *defines);
        // What was kept has been counted: its room goes to the detectors
        // without their group, which may be nearly as many.
        KeptMacros().swap(header.kept);
        count += reportDetectorsWithoutGroup(inputName, *defines);
        if (header.empty) {
            reportDiagnostic(headerEmptyDiagnostic(inputName));
            ++count;
        } else {
            if (defines->signalGroups == 0) {
                reportDiagnostic(signalGroupsMissingDiagnostic(inputName));
                ++count;
            }
            // Missing signal groups count as a finding; missing detectors give a warning that is
            // not counted.
            if (defines->detectors == 0) reportDiagnostic(detectorsMissingDiagnostic(inputName));
        }
    }
    writeCheckSummary(inputName, defines->signalGroups, defines->detectors, count);
    // A refusal is a result of the check, its findings already counted, so the pass reports
    // passed; a read failure keeps its own outcome.
    const PassOutcome outcome = read.outcome == PassOutcome::refused ? PassOutcome::passed
                                                                     : read.outcome;
    return PassResult{outcome, count, ConvFate::untouched};
}

// Codes 601 to 604 are this check's findings on what the compiler keeps and what it cannot follow.
Diagnostic nameOfOtherFormFinding(const char* inputName, long long line, const char* name) {
    return lineDiagnostic(
        inputName, line, 601,
        formatMessage("De naam %s is geen SGnn, SGnnn of SGnn_d: de tabellen kunnen hem niet "
                      "bevatten",
                      name));
}

Diagnostic valueNotIntegerFinding(const char* inputName, long long line, const char* name) {
    return lineDiagnostic(
        inputName, line, 602,
        formatMessage("De waarde van %s is geen geheel getal: de tabellen kunnen hem niet "
                      "bevatten",
                      name));
}

Diagnostic macroWithParametersFinding(const char* inputName, long long line, const char* name) {
    return lineDiagnostic(
        inputName, line, 603,
        formatMessage("%s heeft parameters: de tabellen kunnen hem niet bevatten", name));
}

// what is the reading's own text for the construct it cannot follow.
Diagnostic cannotFollowFinding(const char* inputName, long long line, const char* what) {
    return lineDiagnostic(inputName, line, 604,
                          formatMessage("Tabelsmid kan de compiler hier niet volgen: %s", what));
}
