#include "defines/header_check.h"

#include "defines/check_findings.h"
#include "defines/compiler_reading.h"
#include "defines/define_register.h"
#include "defines/header_reader.h"
#include "defines/pre_check.h"
#include "defines/spelling_table.h"
#include "io/messages.h"
#include "io/text_input.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace {

// A line of the conversion, read and judged on its own, that waits for the
// compiler's reading of it.
struct ConversionLine {
    long long number;
    DefineKind kind;
    DefineEntry entry;
    Malformation malformation;
    UnreadDefine unread;
    char name[12];  // the name as the conversion takes it: SG03, SG003_12
    std::size_t nameLength;
    char index[24];  // the index as written, cut short when longer
    std::size_t indexLength;
    Twice twice;
    FirstDefine first;  // the earlier define of the name or index
};

struct CheckState {
    const char* inputName;
    DefineRegister defines;
    long long findingCount;
    PreCheckState preCheck;
    SpellingTable spellings;
    std::deque<ConversionLine> waiting;  // for the compiler's reading of them
    long long nextLine;                  // the first line not yet judged
};

void initCheckState(CheckState& state, const char* inputName) {
    state.inputName = inputName;
    initDefineRegister(state.defines);
    state.findingCount = 0;
    initPreCheckState(state.preCheck);
    initSpellingTable(state.spellings);
    state.waiting.clear();
    state.nextLine = 1;
}

void report(CheckState& state, const Diagnostic& diagnostic) {
    reportDiagnostic(diagnostic);
    ++state.findingCount;
}

// ---- What the conversion reads ----

// What the conversion converts on line goes into the table of spellings.
void recordConversion(CheckState& state, const ConversionLine& line) {
    SpellingKey key{};
    if (!spellingKeyOf(line.name, line.nameLength, key)) return;
    SpellingState& spelling = spellingState(state.spellings, key);
    spelling.convLine = line.number;
    spelling.convIndex = static_cast<std::int16_t>(line.entry.index);
}

// Judges line as the conversion reads it, without a word yet: false when
// the conversion makes nothing of it (no define, nor one it leaves unread).
bool readConversionLine(CheckState& state, const HeaderLine& header, ConversionLine& line) {
    if (header.number > 1) takePreCheckLine(state.preCheck, header.kind);
    UnreadDefine unread = UnreadDefine::none;
    if (header.kind == DefineKind::ignored &&
        (unread = findUnreadDefine(header.text)) == UnreadDefine::none)
        return false;
    line = ConversionLine{};
    line.number = header.number;
    line.kind = header.kind;
    line.entry = header.entry;
    line.malformation = header.malformation;
    line.unread = unread;
    if (header.kind == DefineKind::ignored) return true;
    DefineSpelling spelling{};
    if (header.kind == DefineKind::error || !spellDefine(header.text, spelling)) return true;
    line.nameLength = std::min(spelling.nameLength, sizeof line.name - 1);
    std::memcpy(line.name, spelling.name, line.nameLength);
    line.indexLength = std::min(spelling.indexLength, sizeof line.index - 1);
    std::memcpy(line.index, spelling.index, line.indexLength);
    line.twice = registerDefine(state.defines, line.kind, line.entry, line.number, line.first);
    recordConversion(state, line);
    return true;
}

// ---- The two readings of a line, together ----

void markReported(CheckState& state, const char* name, std::size_t length) {
    SpellingKey key{};
    if (spellingKeyOf(name, length, key)) spellingState(state.spellings, key).flags |= kReported;
}

bool sameName(const ReadName& read, const char* name, std::size_t length) {
    return read.length == length && std::memcmp(read.text, name, length) == 0;
}

Diagnostic twiceFinding(const CheckState& state, const ConversionLine& line) {
    const char* const file = state.inputName;
    const long long at = line.number;
    const FirstDefine& first = line.first;
    const DefineEntry& entry = line.entry;
    switch (line.twice) {
    case Twice::signalGroup: return signalGroupTwiceFinding(file, at, entry.sgn, first.line);
    case Twice::signalGroupIndex:
        return signalGroupIndexTwiceFinding(file, at, entry.index, first.sgn, first.line);
    case Twice::detector: return detectorTwiceFinding(file, at, entry.dtn, entry.sgn, first.line);
    case Twice::detectorIndex:
    case Twice::nothing: break;
    }
    return detectorIndexTwiceFinding(file, at, entry.index, first.dtn, first.sgn, first.line);
}

// The findings of a line as the conversion reads it by itself.
bool reportConversionFinding(CheckState& state, const ConversionLine& line, const HashFacts* hash) {
    const long long at = line.number;
    if (line.kind == DefineKind::error) {
        report(state, malformationDiagnostic(state.inputName, at, line.malformation));
        return true;
    }
    if (line.twice != Twice::nothing) {
        report(state, twiceFinding(state, line));
        return true;
    }
    // A define that neither reading takes (in a comment, in a group left
    // out, not first on its line) is nothing to report.
    const bool compilerMayRead = hash == nullptr || hash->context == HashContext::directive ||
                                 hash->context == HashContext::undecided;
    if (line.unread == UnreadDefine::none || !compilerMayRead) return false;
    report(state, line.unread == UnreadDefine::separatedHash
                      ? hashApartFromDefineFinding(state.inputName, at)
                      : nameNotReadFinding(state.inputName, at));
    return true;
}

Diagnostic readsOtherwise(const CheckState& state, long long line, const char* name) {
    return readsOtherwiseFinding(state.inputName, line, name);
}

// Where the compiler does not read the define at the conversion's '#'.
bool reportHashContext(CheckState& state, const ConversionLine& line, const HashFacts* hash) {
    const long long at = line.number;
    const std::string name(line.name, line.nameLength);
    if (hash == nullptr || hash->context == HashContext::none) {
        report(state, readsOtherwise(state, at, name.empty() ? "deze define" : name.c_str()));
        return true;
    }
    switch (hash->context) {
    case HashContext::comment:
        report(state, defineInCommentFinding(state.inputName, at, hash->contextLine));
        return true;
    case HashContext::skipped:
        report(state, defineLeftOutFinding(state.inputName, at, hash->contextLine));
        return true;
    case HashContext::undecided:
        report(state, defineUndecidedFinding(state.inputName, at, hash->contextLine));
        return true;
    case HashContext::notFirst:
        report(state, defineNotFirstFinding(state.inputName, at));
        return true;
    case HashContext::none:
    case HashContext::directive: break;
    }
    return false;
}

// Whether the index, as written, reads otherwise (or not at all) as the
// octal number that the compiler takes it for.
bool readsOtherwiseInOctal(const ConversionLine& line) {
    if (line.indexLength < 2 || line.index[0] != '0') return false;
    long long octal = 0;
    for (std::size_t i = 1; i < line.indexLength; ++i) {
        if (line.index[i] > '7') return true;
        octal = octal * 8 + (line.index[i] - '0');
        if (octal > kLargestSignalGroupIndex) return true;
    }
    return octal != line.entry.index;
}

// Compares the define the conversion converts with the compiler's define
// at the same '#'.
bool reportDefineDifference(CheckState& state, const ConversionLine& line, const HashFacts& hash,
                            const LineEvents* events) {
    const long long at = line.number;
    const std::string name(line.name, line.nameLength);
    if (hash.directive != HashDirective::sgDefine || events == nullptr ||
        !events->hasDefineAtHash) {
        report(state, readsOtherwise(state, at, name.c_str()));
        return true;
    }
    if (readsOtherwiseInOctal(line)) {
        report(state, octalIndexFinding(state.inputName, at, line.index, line.indexLength));
        return true;
    }
    const ReadValue& value = events->defineValue;
    const std::size_t valueLength = std::strlen(value.text);
    if (valueLength > line.indexLength &&
        std::memcmp(value.text, line.index, line.indexLength) == 0) {
        report(state, textAfterIndexFinding(state.inputName, at, value.text));
        return true;
    }
    if (!sameName(events->defineName, line.name, line.nameLength)) {
        report(state, nameDiffersFinding(state.inputName, at, events->defineName.text, name.c_str(),
                                         line.entry.index));
        return true;
    }
    if (events->defineFunctionLike || !value.isInteger || value.number != line.entry.index) {
        report(state, readsOtherwise(state, at, name.c_str()));
        return true;
    }
    return false;
}

Diagnostic missedFinding(const CheckState& state, long long line, MissedBecause missed) {
    switch (missed) {
    case MissedBecause::earlierHash: return afterEarlierHashFinding(state.inputName, line);
    case MissedBecause::loneCarriageReturn:
        return afterLoneCarriageReturnFinding(state.inputName, line);
    case MissedBecause::pastKeptCharacters:
    case MissedBecause::nothing: break;
    }
    return pastKeptCharactersFinding(state.inputName, line);
}

// #undef of a name that the conversion converted on an earlier line.
bool reportUndefine(CheckState& state, long long at, const ReadName& undefined) {
    SpellingKey key{};
    if (undefined.length > kNameKept || !spellingKeyOf(undefined.text, undefined.length, key))
        return false;
    const SpellingState* spelling = findSpellingState(state.spellings, key);
    if (spelling == nullptr || spelling->convLine == 0 || spelling->convLine >= at) return false;
    report(state,
           undefOfConvertedFinding(state.inputName, at, undefined.text, spelling->convLine));
    markReported(state, undefined.text, undefined.length);
    return true;
}

// The one finding of a line: the first of the ladder in header_check.h
// that applies.
void judgeLine(CheckState& state, const ConversionLine* line, long long at, const HashFacts* hash,
               const LineEvents* events) {
    static const LineEvents kNone{};
    const LineEvents& found = events != nullptr ? *events : kNone;
    const bool takesDefine = line != nullptr && line->kind != DefineKind::ignored;
    const bool converts = takesDefine && line->kind != DefineKind::error;
    const auto markLine = [&] {
        if (line != nullptr) markReported(state, line->name, line->nameLength);
        if (found.hasDefineAtHash)
            markReported(state, found.defineName.text, found.defineName.length);
    };
    if (takesDefine && reportHashContext(state, *line, hash)) return markLine();
    if (found.hasUndefine && reportUndefine(state, at, found.undefinedName)) return;
    if (converts && reportDefineDifference(state, *line, *hash, events)) return markLine();
    if (found.hasMissedDefine) {
        report(state, missedFinding(state, at, found.missed));
        markReported(state, found.missedName.text, found.missedName.length);
        return;
    }
    if (found.withoutIf[0] != '\0') {
        report(state, withoutIfFinding(state.inputName, at, found.withoutIf));
        return;
    }
    if (line != nullptr && reportConversionFinding(state, *line, hash)) return markLine();
    if (found.tail[0] != '\0') {
        report(state, textAfterOperandsFinding(state.inputName, at, found.tail));
        return;
    }
    if (found.hasOtherwise) {
        report(state, readsOtherwise(state, at, found.otherwise.text));
        markReported(state, found.otherwise.text, found.otherwise.length);
    }
}

// Judges the next line: the conversion's line that waits, if it is this
// one, with the compiler's facts and events of it.
void judgeNextLine(CheckState& state, CompilerReading& reading) {
    const long long at = state.nextLine++;
    const ConversionLine* line =
        !state.waiting.empty() && state.waiting.front().number == at ? &state.waiting.front()
                                                                     : nullptr;
    const LineEvents* events = lineEventsOf(reading, at);
    if (line != nullptr || events != nullptr)
        judgeLine(state, line, at, line != nullptr ? hashFactsOf(reading, at) : nullptr, events);
    if (line != nullptr) state.waiting.pop_front();
    markJudged(reading, at);
}

// Judges, in line order, the lines that both readings are done with, and
// any line that has waited for the compiler's reading of it for
// kLinesWaiting lines (in a directive continued over so many): as it stands.
void judgeReadyLines(CheckState& state, CompilerReading& reading) {
    const long long last = lastLineRead(reading);
    const long long ready = std::max(std::min(settledLine(reading), last),
                                     last - static_cast<long long>(kLinesWaiting));
    while (state.nextLine <= ready) {
        // Lines without anything to judge, as most are, are passed at once.
        if (state.waiting.empty() && lastEventLine(reading) < state.nextLine) {
            state.nextLine = ready + 1;
            markJudged(reading, ready);
            return;
        }
        judgeNextLine(state, reading);
    }
}

// ---- What only the end can tell ----

void reportOpenConditionals(CheckState& state, const CompilerReading& reading) {
    const ConditionalState& conditionals = reading.conditionals;
    for (std::size_t level = 0; level < conditionals.depth; ++level) {
        const Conditional& conditional = conditionals.stack[level];
        report(state, withoutEndifFinding(state.inputName, conditional.line, conditional.directive));
    }
    if (conditionals.excessDepth > 0)
        report(state, withoutEndifFinding(state.inputName, conditionals.excessLine, "#if"));
}

// A finding that waits for the end, sorted by line: its line and what it is
// about (below 2^17) in one word, so that a header full of them costs 8
// bytes each, and sorting the words sorts them by line.
using LateFinding = unsigned long long;
const unsigned kAboutBits = 17;

LateFinding lateFinding(long long line, unsigned about) {
    return static_cast<LateFinding>(line) << kAboutBits | about;
}
long long lineOf(LateFinding finding) { return static_cast<long long>(finding >> kAboutBits); }
unsigned aboutOf(LateFinding finding) { return finding & ((1u << kAboutBits) - 1); }

static_assert(kSignalGroupNumbers * kDetectorNumbers <= 1 << kAboutBits &&
                  kGroupSpellings * (kDetectorSpellings + 1) <= 1 << kAboutBits,
              "what a late finding is about fits its bits");

// Detectors whose signal group has no define anywhere: once each, at its
// first define, in line order.
void reportDetectorsWithoutGroup(CheckState& state) {
    std::vector<LateFinding> orphans;
    forEachDetectorWithoutGroup(state.defines, [&](long long line, int sgn, int dtn) {
        orphans.push_back(lateFinding(line, static_cast<unsigned>(sgn * kDetectorNumbers + dtn)));
    });
    std::sort(orphans.begin(), orphans.end());
    for (const LateFinding orphan : orphans) {
        const unsigned about = aboutOf(orphan);
        report(state, groupOfDetectorMissingFinding(state.inputName, lineOf(orphan),
                                                    static_cast<int>(about / kDetectorNumbers),
                                                    static_cast<int>(about % kDetectorNumbers)));
    }
}

// Whether the compiler ends with the very define that the conversion made.
bool readingsAgree(const SpellingState& spelling) {
    const bool converted = spelling.convLine != 0;
    if (spelling.compilerState == CompilerState::defined) {
        const std::uint8_t whole = kIntegerValue | kNumberInRange;
        return converted && (spelling.flags & whole) == whole &&
               spelling.compilerNumber == spelling.convIndex;
    }
    return !converted && (spelling.compilerState == CompilerState::none ||
                          spelling.compilerState == CompilerState::undefined);
}

// The safety net: every name of the grammar's forms that the compiler ends
// with must be what the conversion converted, and nothing else.
void compareFinalReadings(CheckState& state) {
    std::vector<LateFinding> differences;
    forEachSpelling(state.spellings, [&](const SpellingKey& key, const SpellingState& spelling) {
        if ((spelling.flags & kReported) || readingsAgree(spelling)) return;
        const long long line = spelling.compilerState != CompilerState::none ? spelling.compilerLine
                                                                             : spelling.convLine;
        differences.push_back(lateFinding(line, static_cast<unsigned>(spellingPlace(key))));
    });
    std::sort(differences.begin(), differences.end());
    for (const LateFinding difference : differences) {
        char name[12];
        spellKey(spellingAtPlace(static_cast<int>(aboutOf(difference))), name);
        report(state, readsOtherwise(state, lineOf(difference), name));
    }
}

// A build option that defines a name beginning with SG of neither form
// (-DSG5=12, -DSGMAX=32): the compiler ends with a macro that no table can
// hold, as a define of it in the header is the conversion's own error.
void reportOptionsOfOtherForms(CheckState& state, const CompilerReading& reading) {
    std::vector<const RememberedName*> options;
    forEachRememberedName(reading.names, [&](const RememberedName& name) {
        if (name.line == 0 && isDefinedOtherSgName(name)) options.push_back(&name);
    });
    std::sort(options.begin(), options.end(),
              [](const RememberedName* a, const RememberedName* b) { return a->number < b->number; });
    for (const RememberedName* name : options)
        report(state, readsOtherwise(state, 0, std::string(name->text, name->length).c_str()));
}

void reportWholeHeaderFindings(CheckState& state) {
    const bool preCheckRefuses =
        preCheckVerdict(state.preCheck) == PreCheckVerdict::refuseNoSignalGroups;
    // Also when the conversion would have its signal groups, the check before
    // it would refuse the header (its only group on line 1, which it skips).
    if (state.defines.signalGroups == 0 || (preCheckRefuses && state.findingCount == 0))
        report(state, signalGroupsMissingDiagnostic(state.inputName));
    if (state.defines.detectors == 0)
        reportDiagnostic(detectorsMissingDiagnostic(state.inputName));
}

const char* counted(long long count, const char* one, const char* many) {
    return count == 1 ? one : many;
}

// Reads the header through both readings, line by line: first as far as
// the conversion reads it, then on to the end of the file, which the
// compiler reads also after a Ctrl-Z.
ReadStatus checkLines(CheckState& state, HeaderReader& reader, CompilerReading& reading) {
    HeaderLine header;
    ConversionLine line;
    ReadStatus status;
    while ((status = readHeaderLine(reader, header)) == ReadStatus::ok) {
        if (readConversionLine(state, header, line)) state.waiting.push_back(line);
        advanceReading(reading, header.number);
        // Most lines leave nothing to judge: they are passed over together.
        if (!state.waiting.empty() || lastEventLine(reading) >= state.nextLine)
            judgeReadyLines(state, reading);
    }
    if (status != ReadStatus::end) ++state.findingCount;  // its message has been written
    ReadStatus rest = ReadStatus::ok;
    for (long long next = reader.lineNumber + 1; rest == ReadStatus::ok; ++next) {
        rest = readOnThrough(reading, next);
        judgeReadyLines(state, reading);
    }
    if (status == ReadStatus::end && rest != ReadStatus::end) {
        // The bytes after a Ctrl-Z, which only the compiler reads, failed.
        reportDiagnostic(readFailedDiagnostic(state.inputName));
        ++state.findingCount;
        status = rest;
    }
    return status;
}

}  // namespace

PassResult checkWholeHeader(TextInput& input, const char* inputName, const BuildOptions& options) {
    std::unique_ptr<CheckState> state(new CheckState());
    initCheckState(*state, inputName);
    // Not zeroed: initCompilerReading sets what is read before it is written.
    std::unique_ptr<CompilerReading> reading(new CompilerReading);
    initCompilerReading(*reading, input.source, state->spellings, ReadingMode::check, options);
    // The compiler's reading sees every block before it is decoded.
    const ByteSource original = input.source;
    input.source = readingSource(*reading);
    HeaderReader reader;
    initHeaderReader(reader, input, inputName);
    reader.holdsDiagnostics = true;
    const ReadStatus status = checkLines(*state, reader, *reading);
    input.source = original;
    if (status == ReadStatus::end && reader.lineNumber == 0) {
        report(*state, headerEmptyDiagnostic(inputName));
    } else {
        reportOpenConditionals(*state, *reading);
        reportDetectorsWithoutGroup(*state);
        compareFinalReadings(*state);
        reportOptionsOfOtherForms(*state, *reading);
        reportWholeHeaderFindings(*state);
    }
    writeCheckSummary(inputName, state->defines.signalGroups, state->defines.detectors,
                      state->findingCount);
    const PassOutcome outcome =
        status == ReadStatus::end ? PassOutcome::passed : outcomeOfFailedRead(status);
    return PassResult{outcome, state->findingCount, ConvFate::untouched};
}

void writeCheckSummary(const char* inputName, long long signalGroups, long long detectors,
                       long long findings) {
    writeMessage(formatMessage("%s : %lld %s, %lld %s, %lld %s\n", inputName, signalGroups,
                               counted(signalGroups, "signaalgroep", "signaalgroepen"), detectors,
                               counted(detectors, "detector", "detectoren"), findings,
                               counted(findings, "melding", "meldingen")));
}
