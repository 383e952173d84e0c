#include "defines/header_check.h"

#include "defines/check_findings.h"
#include "defines/compiler_reading.h"
#include "defines/header_reader.h"
#include "defines/pre_check.h"
#include "defines/spelling_table.h"
#include "io/messages.h"
#include "io/text_input.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace {

// ---- What the conversion reads ----

// Where a signal group, a detector or an index was first given: line 0 when
// it has not been.
struct FirstDefine {
    long long line;
    int sgn;
    int dtn;
};

// A finding of the conversion's own reading: a name or an index given twice.
enum class Twice { nothing, signalGroup, signalGroupIndex, detector, detectorIndex };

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

// The detectors of one signal group number, by detector number: the line
// of each one's first define.
using DetectorLines = std::array<long long, kDetectorNumbers>;

struct CheckState {
    const char* inputName;
    std::vector<long long> signalGroupLines;  // by signal group number
    // By signal group number; made when its first detector is met.
    std::vector<std::unique_ptr<DetectorLines>> detectorLines;
    std::vector<FirstDefine> signalGroupIndexes;
    std::vector<FirstDefine> detectorIndexes;
    long long signalGroups;  // distinct, as the conversion reads them
    long long detectors;
    long long findingCount;
    PreCheckState preCheck;
    SpellingTable spellings;
    std::deque<ConversionLine> waiting;  // for the compiler's reading of them
    bool conversionEnded;                // every line of the conversion has been read
};

void initCheckState(CheckState& state, const char* inputName) {
    state.inputName = inputName;
    state.signalGroupLines.assign(kSignalGroupNumbers, 0);
    state.detectorLines.clear();
    state.detectorLines.resize(kSignalGroupNumbers);
    state.signalGroupIndexes.assign(kLargestSignalGroupIndex + 1, FirstDefine{0, 0, 0});
    state.detectorIndexes.assign(kLargestDetectorIndex + 1, FirstDefine{0, 0, 0});
    state.signalGroups = state.detectors = state.findingCount = 0;
    initPreCheckState(state.preCheck);
    initSpellingTable(state.spellings);
    state.waiting.clear();
    state.conversionEnded = false;
}

void report(CheckState& state, const Diagnostic& diagnostic) {
    reportDiagnostic(diagnostic);
    ++state.findingCount;
}

// Gives index to the define on line, unless an earlier define has it.
// Returns the define that had it first (line 0 when none).
FirstDefine takeIndex(std::vector<FirstDefine>& indexes, const DefineEntry& entry, long long line) {
    FirstDefine& owner = indexes[static_cast<std::size_t>(entry.index)];
    const FirstDefine first = owner;
    if (first.line == 0) owner = FirstDefine{line, entry.sgn, entry.dtn};
    return first;
}

void checkSignalGroup(CheckState& state, ConversionLine& line) {
    const DefineEntry& entry = line.entry;
    long long& defined = state.signalGroupLines[static_cast<std::size_t>(entry.sgn)];
    const FirstDefine indexOwner = takeIndex(state.signalGroupIndexes, entry, line.number);
    if (defined != 0) {
        line.twice = Twice::signalGroup;
        line.first = FirstDefine{defined, entry.sgn, 0};
        return;
    }
    defined = line.number;
    ++state.signalGroups;
    if (indexOwner.line != 0) {
        line.twice = Twice::signalGroupIndex;
        line.first = indexOwner;
    }
}

void checkDetector(CheckState& state, ConversionLine& line) {
    const DefineEntry& entry = line.entry;
    std::unique_ptr<DetectorLines>& group =
        state.detectorLines[static_cast<std::size_t>(entry.sgn)];
    if (!group) group.reset(new DetectorLines());
    long long& defined = (*group)[static_cast<std::size_t>(entry.dtn)];
    const FirstDefine indexOwner = takeIndex(state.detectorIndexes, entry, line.number);
    if (defined != 0) {
        line.twice = Twice::detector;
        line.first = FirstDefine{defined, entry.sgn, entry.dtn};
        return;
    }
    defined = line.number;
    ++state.detectors;
    if (indexOwner.line != 0) {
        line.twice = Twice::detectorIndex;
        line.first = indexOwner;
    }
}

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
    if (header.kind == DefineKind::signalGroup)
        checkSignalGroup(state, line);
    else
        checkDetector(state, line);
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

// The existing findings of a line as the conversion reads it.
bool reportConversionFinding(CheckState& state, const ConversionLine& line, const HashFacts* hash) {
    const long long at = line.number;
    if (line.kind == DefineKind::error) {
        report(state, malformationDiagnostic(state.inputName, at, line.malformation));
        return true;
    }
    const FirstDefine& first = line.first;
    switch (line.twice) {
    case Twice::signalGroup:
        report(state, signalGroupTwiceFinding(state.inputName, at, line.entry.sgn, first.line));
        return true;
    case Twice::signalGroupIndex:
        report(state, signalGroupIndexTwiceFinding(state.inputName, at, line.entry.index, first.sgn,
                                                   first.line));
        return true;
    case Twice::detector:
        report(state, detectorTwiceFinding(state.inputName, at, line.entry.dtn, line.entry.sgn,
                                           first.line));
        return true;
    case Twice::detectorIndex:
        report(state, detectorIndexTwiceFinding(state.inputName, at, line.entry.index, first.dtn,
                                                first.sgn, first.line));
        return true;
    case Twice::nothing: break;
    }
    // A define that neither reading takes (in a comment, in a group left
    // out, not first on its line) is nothing to report.
    const bool compilerMayRead = hash == nullptr || hash->context == HashContext::directive ||
                                 hash->context == HashContext::undecided;
    if (line.unread == UnreadDefine::none || !compilerMayRead) return false;
    const bool apart = line.unread == UnreadDefine::separatedHash;
    report(state, apart ? hashApartFromDefineFinding(state.inputName, at)
                        : nameNotReadFinding(state.inputName, at));
    return true;
}

Diagnostic readsOtherwise(const CheckState& state, long long line, const char* name) {
    return readsOtherwiseFinding(state.inputName, line, name);
}

// Where the compiler does not read the define at the conversion's '#'.
bool reportHashContext(CheckState& state, const ConversionLine& line, const HashFacts* hash) {
    const long long at = line.number;
    std::string name(line.name, line.nameLength);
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
                            const ReadingEvent* define) {
    const long long at = line.number;
    const std::string name(line.name, line.nameLength);
    if (hash.directive != HashDirective::sgDefine || define == nullptr) {
        report(state, readsOtherwise(state, at, name.c_str()));
        return true;
    }
    if (readsOtherwiseInOctal(line)) {
        report(state, octalIndexFinding(state.inputName, at, line.index, line.indexLength));
        return true;
    }
    const std::size_t valueLength = std::strlen(define->value.text);
    if (valueLength > line.indexLength &&
        std::memcmp(define->value.text, line.index, line.indexLength) == 0) {
        report(state, textAfterIndexFinding(state.inputName, at, define->value.text));
        return true;
    }
    if (!sameName(define->name, line.name, line.nameLength)) {
        report(state, nameDiffersFinding(state.inputName, at, define->name.text, name.c_str(),
                                         line.entry.index));
        return true;
    }
    if (define->functionLike || !define->value.isInteger ||
        define->value.number != line.entry.index) {
        report(state, readsOtherwise(state, at, name.c_str()));
        return true;
    }
    return false;
}

// A define of the grammar's spelling that the conversion does not read,
// and why.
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

bool isGrammarSpelling(const ReadName& name) {
    SpellingKey key{};
    return name.length <= kNameKept && spellingKeyOf(name.text, name.length, key);
}

// The events of the compiler's reading that stand on one line.
struct LineEvents {
    const ReadingEvent* defineAtHash = nullptr;
    const ReadingEvent* missedDefine = nullptr;  // of a grammar spelling, with a reason
    const ReadingEvent* undefine = nullptr;
    const ReadingEvent* withoutIf = nullptr;
    const ReadingEvent* otherwise = nullptr;  // the safety net's: said at once
};

LineEvents sortEvents(const std::vector<const ReadingEvent*>& events) {
    LineEvents sorted;
    for (const ReadingEvent* event : events) {
        switch (event->kind) {
        case ReadingEventKind::defineAtHash:
            if (!sorted.defineAtHash) sorted.defineAtHash = event;
            if (!isGrammarSpelling(event->name) && !sorted.otherwise && event->name.length > 0)
                sorted.otherwise = event;
            break;
        case ReadingEventKind::defineElsewhere:
            if (isGrammarSpelling(event->name)) {
                if (event->missed != MissedBecause::nothing && !sorted.missedDefine)
                    sorted.missedDefine = event;
            } else if (!sorted.otherwise) {
                sorted.otherwise = event;
            }
            break;
        case ReadingEventKind::undefine:
            if (!sorted.undefine) sorted.undefine = event;
            break;
        case ReadingEventKind::withoutIf:
            if (!sorted.withoutIf) sorted.withoutIf = event;
            break;
        case ReadingEventKind::pragmaMacro:
        case ReadingEventKind::readOtherwise:
            if (!sorted.otherwise) sorted.otherwise = event;
            break;
        }
    }
    return sorted;
}

// #undef of a name that the conversion converted on an earlier line.
bool reportUndefine(CheckState& state, long long at, const ReadingEvent& undefine) {
    SpellingKey key{};
    if (!isGrammarSpelling(undefine.name) ||
        !spellingKeyOf(undefine.name.text, undefine.name.length, key))
        return false;
    const SpellingState* spelling = findSpellingState(state.spellings, key);
    if (spelling == nullptr || spelling->convLine == 0 || spelling->convLine >= at) return false;
    report(state,
           undefOfConvertedFinding(state.inputName, at, undefine.name.text, spelling->convLine));
    markReported(state, undefine.name.text, undefine.name.length);
    return true;
}

// The one finding of a line, the first that applies: where the compiler does
// not read the conversion's define, an #undef, where the compiler reads the
// define otherwise, a define the conversion skips, a conditional without its
// #if; else the conversion's own findings; else what the compiler reads of a
// name that only begins with SG.
void judgeLine(CheckState& state, const ConversionLine* line, long long at, const HashFacts* hash,
               const LineEvents& events) {
    const bool takesDefine = line != nullptr && line->kind != DefineKind::ignored;
    const bool converts = takesDefine && line->kind != DefineKind::error;
    const auto markLine = [&] {
        if (line != nullptr) markReported(state, line->name, line->nameLength);
        if (events.defineAtHash)
            markReported(state, events.defineAtHash->name.text, events.defineAtHash->name.length);
    };
    if (takesDefine && reportHashContext(state, *line, hash)) return markLine();
    if (events.undefine && reportUndefine(state, at, *events.undefine)) return;
    if (converts && reportDefineDifference(state, *line, *hash, events.defineAtHash))
        return markLine();
    if (const ReadingEvent* missed = events.missedDefine) {
        report(state, missedFinding(state, at, missed->missed));
        markReported(state, missed->name.text, missed->name.length);
        return;
    }
    if (events.withoutIf) {
        report(state, withoutIfFinding(state.inputName, at, events.withoutIf->name.text));
        return;
    }
    if (line != nullptr && reportConversionFinding(state, *line, hash)) return markLine();
    if (const ReadingEvent* otherwise = events.otherwise) {
        report(state, readsOtherwise(state, at, otherwise->name.text));
        markReported(state, otherwise->name.text, otherwise->name.length);
    }
}

// Judges the lines that both readings have done with, in line order: the
// conversion's lines that wait, and the compiler's events on lines after
// the conversion's last.
void judgeSettledLines(CheckState& state, CompilerReading& reading) {
    const long long settled = settledLine(reading);
    std::vector<const ReadingEvent*> onLine;
    for (;;) {
        const bool lineReady = !state.waiting.empty() && state.waiting.front().number <= settled;
        const bool eventReady = !reading.events.empty() && reading.events.front().line <= settled;
        if (!lineReady && !eventReady) return;
        // Events before the first line that waits stand on a line that has
        // been judged (past the budget), or past the conversion's last line.
        const ConversionLine* line = nullptr;
        long long at = 0;
        if (lineReady &&
            (!eventReady || state.waiting.front().number <= reading.events.front().line)) {
            line = &state.waiting.front();
            at = line->number;
        } else {
            at = reading.events.front().line;
        }
        onLine.clear();
        for (const ReadingEvent& event : reading.events) {
            if (event.line != at) break;
            onLine.push_back(&event);
        }
        judgeLine(state, line, at, line ? hashFactsOf(reading, at) : nullptr, sortEvents(onLine));
        while (!reading.events.empty() && reading.events.front().line == at)
            reading.events.pop_front();
        if (line != nullptr) state.waiting.pop_front();
    }
}

// A line whose define the compiler has not finished reading after so many
// lines is judged as it stands.
void judgeLinesPastBudget(CheckState& state, CompilerReading& reading) {
    while (state.waiting.size() > kHashFactsKept / 2) {
        const ConversionLine& line = state.waiting.front();
        const bool converts = line.kind != DefineKind::ignored && line.kind != DefineKind::error;
        if (converts)
            report(state, readsOtherwise(state, line.number,
                                         std::string(line.name, line.nameLength).c_str()));
        else
            reportConversionFinding(state, line, hashFactsOf(reading, line.number));
        markReported(state, line.name, line.nameLength);
        state.waiting.pop_front();
    }
}

// ---- What only the end can tell ----

void reportOpenConditionals(CheckState& state, const CompilerReading& reading) {
    for (std::size_t level = 0; level < reading.depth; ++level) {
        const Conditional& conditional = reading.conditionals[level];
        report(state,
               withoutEndifFinding(state.inputName, conditional.line, conditional.directive));
    }
    if (reading.excessDepth > 0)
        report(state, withoutEndifFinding(state.inputName, reading.excessLine, "#if"));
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
// first define.
void reportDetectorsWithoutGroup(CheckState& state) {
    std::vector<LateFinding> orphans;
    for (int sgn = 0; sgn < kSignalGroupNumbers; ++sgn) {
        const DetectorLines* group = state.detectorLines[static_cast<std::size_t>(sgn)].get();
        if (group == nullptr || state.signalGroupLines[static_cast<std::size_t>(sgn)] != 0)
            continue;
        for (int dtn = 0; dtn < kDetectorNumbers; ++dtn)
            if (const long long line = (*group)[static_cast<std::size_t>(dtn)])
                orphans.push_back(
                    lateFinding(line, static_cast<unsigned>(sgn * kDetectorNumbers + dtn)));
    }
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
        const unsigned spelled =
            static_cast<unsigned>(key.group * (kDetectorSpellings + 1) + key.detector + 1);
        differences.push_back(lateFinding(line, spelled));
    });
    std::sort(differences.begin(), differences.end());
    for (const LateFinding difference : differences) {
        const unsigned spelled = aboutOf(difference);
        char name[12];
        spellKey(SpellingKey{static_cast<int>(spelled / (kDetectorSpellings + 1)),
                             static_cast<int>(spelled % (kDetectorSpellings + 1)) - 1},
                 name);
        report(state, readsOtherwise(state, lineOf(difference), name));
    }
}

void reportWholeHeaderFindings(CheckState& state) {
    const bool preCheckRefuses =
        preCheckVerdict(state.preCheck) == PreCheckVerdict::refuseNoSignalGroups;
    // Also when the conversion would have its signal groups, the check before
    // it would refuse the header (its only group on line 1, which it skips).
    if (state.signalGroups == 0 || (preCheckRefuses && state.findingCount == 0))
        report(state, signalGroupsMissingDiagnostic(state.inputName));
    if (state.detectors == 0) reportDiagnostic(detectorsMissingDiagnostic(state.inputName));
}

const char* counted(long long count, const char* one, const char* many) {
    return count == 1 ? one : many;
}

void writeSummary(const CheckState& state) {
    writeMessage(
        formatMessage("%s : %lld %s, %lld %s, %lld %s\n", state.inputName, state.signalGroups,
                      counted(state.signalGroups, "signaalgroep", "signaalgroepen"),
                      state.detectors, counted(state.detectors, "detector", "detectoren"),
                      state.findingCount, counted(state.findingCount, "melding", "meldingen")));
}

// Reads the header through both readings, line by line.
ReadStatus checkLines(CheckState& state, HeaderReader& reader, CompilerReading& reading) {
    HeaderLine header;
    ConversionLine line;
    ReadStatus status;
    while ((status = readHeaderLine(reader, header)) == ReadStatus::ok) {
        if (readConversionLine(state, header, line)) state.waiting.push_back(line);
        advanceReading(reading, header.number);
        if (state.waiting.empty() && reading.events.empty()) continue;
        judgeSettledLines(state, reading);
        judgeLinesPastBudget(state, reading);
    }
    if (status != ReadStatus::end) ++state.findingCount;  // its message has been written
    state.conversionEnded = true;
    const ReadStatus rest = finishReading(reading);
    judgeSettledLines(state, reading);
    if (status == ReadStatus::end && rest != ReadStatus::end) {
        // The bytes after a Ctrl-Z, which only the compiler reads, failed.
        reportDiagnostic(readFailedDiagnostic(state.inputName));
        ++state.findingCount;
        status = rest;
    }
    return status;
}

}  // namespace

PassResult checkWholeHeader(TextInput& input, const char* inputName) {
    std::unique_ptr<CheckState> state(new CheckState());
    initCheckState(*state, inputName);
    // Not zeroed: initCompilerReading sets what is read before it is written.
    std::unique_ptr<CompilerReading> reading(new CompilerReading);
    initCompilerReading(*reading, input.source, state->spellings);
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
        reportWholeHeaderFindings(*state);
    }
    writeSummary(*state);
    const PassOutcome outcome =
        status == ReadStatus::end ? PassOutcome::passed : outcomeOfFailedRead(status);
    return PassResult{outcome, state->findingCount, ConvFate::untouched};
}
