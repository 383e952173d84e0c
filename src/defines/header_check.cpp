#include "defines/header_check.h"

#include "defines/header_reader.h"
#include "io/messages.h"

#include <algorithm>
#include <vector>

namespace {

// The ranges that the grammar lets through, and so the sizes of the tables
// of what has been defined.
const int kSignalGroupNumbers = 1000;
const int kDetectorNumbers = 100;

// Where a name or index was first given: line 0 when it has not been.
struct FirstDefine {
    long long line;
    int sgn;
    int dtn;
};

// A detector define whose signal group had no define when it was read: its
// line, signal group and detector number in one word, so that a header full
// of them costs 8 bytes a line, and sorting the words sorts them by line.
using WaitingDetector = unsigned long long;
const WaitingDetector kDetectorKeys = kSignalGroupNumbers * kDetectorNumbers;

WaitingDetector waitingDetector(long long line, int sgn, int dtn) {
    return static_cast<WaitingDetector>(line) * kDetectorKeys +
           static_cast<WaitingDetector>(sgn * kDetectorNumbers + dtn);
}

struct CheckState {
    const char* inputName;
    std::vector<long long> signalGroupLines;  // by signal group number
    std::vector<long long> detectorLines;     // by signal group and detector number
    std::vector<FirstDefine> signalGroupIndexes;
    std::vector<FirstDefine> detectorIndexes;
    // By signal group number, the detectors read before the group's define;
    // forgotten once it comes.
    std::vector<std::vector<WaitingDetector>> detectorsBeforeTheirGroup;
    long long signalGroups;
    long long detectors;
    long long messageCount;
};

void initCheckState(CheckState& state, const char* inputName) {
    state.inputName = inputName;
    state.signalGroupLines.assign(kSignalGroupNumbers, 0);
    state.detectorLines.assign(kSignalGroupNumbers * kDetectorNumbers, 0);
    state.signalGroupIndexes.assign(kLargestSignalGroupIndex + 1, FirstDefine{0, 0, 0});
    state.detectorIndexes.assign(kLargestDetectorIndex + 1, FirstDefine{0, 0, 0});
    state.detectorsBeforeTheirGroup.assign(kSignalGroupNumbers, {});
    state.signalGroups = state.detectors = state.messageCount = 0;
}

void report(CheckState& state, const std::string& message) {
    writeMessage(message);
    ++state.messageCount;
}

// Gives index to the define on line, unless an earlier define has it.
// Returns the define that had it first (line 0 when none).
FirstDefine takeIndex(std::vector<FirstDefine>& indexes, int index, const HeaderLine& line) {
    const FirstDefine first = indexes[static_cast<size_t>(index)];
    if (first.line == 0)
        indexes[static_cast<size_t>(index)] =
            FirstDefine{line.number, line.entry.sgn, line.entry.dtn};
    return first;
}

void checkSignalGroup(CheckState& state, const HeaderLine& line) {
    const DefineEntry& entry = line.entry;
    ++state.signalGroups;
    long long& defined = state.signalGroupLines[static_cast<size_t>(entry.sgn)];
    const FirstDefine indexOwner = takeIndex(state.signalGroupIndexes, entry.index, line);
    if (defined != 0) {
        report(state,
               formatMessage("%s (%lld) : Signaalgroep %d is al gedefinieerd op regel %lld\n",
                             state.inputName, line.number, entry.sgn, defined));
        return;
    }
    defined = line.number;
    std::vector<WaitingDetector>().swap(
        state.detectorsBeforeTheirGroup[static_cast<size_t>(entry.sgn)]);
    if (indexOwner.line != 0)
        report(state,
               formatMessage(
                   "%s (%lld) : Index %d is al gegeven aan signaalgroep %d op regel %lld\n",
                   state.inputName, line.number, entry.index, indexOwner.sgn, indexOwner.line));
}

void checkDetector(CheckState& state, const HeaderLine& line) {
    const DefineEntry& entry = line.entry;
    ++state.detectors;
    if (state.signalGroupLines[static_cast<size_t>(entry.sgn)] == 0)
        state.detectorsBeforeTheirGroup[static_cast<size_t>(entry.sgn)].push_back(
            waitingDetector(line.number, entry.sgn, entry.dtn));
    long long& defined =
        state.detectorLines[static_cast<size_t>(entry.sgn * kDetectorNumbers + entry.dtn)];
    const FirstDefine indexOwner = takeIndex(state.detectorIndexes, entry.index, line);
    if (defined != 0) {
        report(state, formatMessage("%s (%lld) : Detector %d van signaalgroep %d is al "
                                    "gedefinieerd op regel %lld\n",
                                    state.inputName, line.number, entry.dtn, entry.sgn, defined));
        return;
    }
    defined = line.number;
    if (indexOwner.line != 0)
        report(state, formatMessage("%s (%lld) : Index %d is al gegeven aan detector %d van "
                                    "signaalgroep %d op regel %lld\n",
                                    state.inputName, line.number, entry.index, indexOwner.dtn,
                                    indexOwner.sgn, indexOwner.line));
}

void checkIgnoredLine(CheckState& state, const HeaderLine& line) {
    const char* reason = nullptr;
    switch (findUnreadDefine(line.text)) {
    case UnreadDefine::none: return;
    case UnreadDefine::separatedHash: reason = "'#' en 'define' moeten aaneen staan"; break;
    case UnreadDefine::unreadName: reason = "de naam is geen SGnn of SGnn_d"; break;
    }
    report(state, formatMessage("%s (%lld) : Deze define wordt niet gelezen: %s\n", state.inputName,
                                line.number, reason));
}

// Reads every line of the header and checks it: returns how the reading
// ended.
ReadStatus checkLines(CheckState& state, HeaderReader& reader) {
    HeaderLine line;
    ReadStatus status;
    while ((status = readHeaderLine(reader, line)) == ReadStatus::ok) {
        switch (line.kind) {
        case DefineKind::signalGroup: checkSignalGroup(state, line); break;
        case DefineKind::detector: checkDetector(state, line); break;
        case DefineKind::error: ++state.messageCount; break;
        case DefineKind::ignored: checkIgnoredLine(state, line); break;
        }
    }
    if (status != ReadStatus::end) ++state.messageCount;
    return status;
}

// What can only be judged once the whole header has been read.
void reportWholeHeaderFindings(CheckState& state) {
    // Whatever still waits has a group that never came: in line order.
    std::vector<WaitingDetector> orphans;
    for (std::vector<WaitingDetector>& waiting : state.detectorsBeforeTheirGroup) {
        orphans.insert(orphans.end(), waiting.begin(), waiting.end());
        std::vector<WaitingDetector>().swap(waiting);
    }
    std::sort(orphans.begin(), orphans.end());
    for (const WaitingDetector orphan : orphans) {
        const int key = static_cast<int>(orphan % kDetectorKeys);
        report(state,
               formatMessage("%s (%lld) : Signaalgroep %d van detector %d is niet gedefinieerd\n",
                             state.inputName, static_cast<long long>(orphan / kDetectorKeys),
                             key / kDetectorNumbers, key % kDetectorNumbers));
    }
    if (state.signalGroups == 0)
        report(state, formatMessage("Signaalgroepen ontbreken in %s\n", state.inputName));
    if (state.detectors == 0)  // a warning: a crossing may have no detectors
        writeMessage(formatMessage("Waarschuwing: detectoren ontbreken in %s\n", state.inputName));
}

}  // namespace

PassResult checkWholeHeader(TextInput& input, const char* inputName) {
    CheckState state;
    initCheckState(state, inputName);
    HeaderReader reader;
    initHeaderReader(reader, input, inputName);
    const ReadStatus status = checkLines(state, reader);
    if (status == ReadStatus::end && reader.lineNumber == 0)
        report(state, formatMessage("Het bestand %s is leeg.\n", inputName));
    else
        reportWholeHeaderFindings(state);
    writeMessage(formatMessage("%s : %lld signaalgroepen, %lld detectoren, %lld meldingen\n",
                               inputName, state.signalGroups, state.detectors, state.messageCount));
    const PassOutcome outcome =
        status == ReadStatus::end ? PassOutcome::passed : outcomeOfFailedRead(status);
    return PassResult{outcome, state.messageCount, ConvFate::untouched};
}
