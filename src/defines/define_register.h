#pragma once
// The conversion's own bookkeeping of a whole header, for --check: which
// signal groups, detectors and indexes its defines have given out, and on
// which line first. Two defines of one signal group or detector, or two
// signal groups (or two detectors) given the same index, leave one table
// entry holding whichever came last, without an error.

#include "defines/define_grammar.h"

#include <array>
#include <memory>
#include <vector>

// The line of what has not been given. Line 0 is a build option's (-D), as
// everywhere in the reading: given before the header's first line.
constexpr long long kNotGiven = -1;

// Where a signal group, a detector or an index was first given (kNotGiven
// when it has not been).
struct FirstDefine {
    long long line;
    int sgn;
    int dtn;
};

// What a define repeats of an earlier one.
enum class Twice { nothing, signalGroup, signalGroupIndex, detector, detectorIndex };

// The detectors of one signal group number, by detector number: the line of
// each one's first define (kNotGiven for none).
using DetectorLines = std::array<long long, kDetectorNumbers>;

struct DefineRegister {
    std::vector<long long> signalGroupLines;  // by signal group number
    // By signal group number; made when its first detector is met.
    std::vector<std::unique_ptr<DetectorLines>> detectorLines;
    std::vector<FirstDefine> signalGroupIndexes;
    std::vector<FirstDefine> detectorIndexes;
    long long signalGroups;  // distinct
    long long detectors;
};

void initDefineRegister(DefineRegister& defines);

// Registers the define of kind (signalGroup or detector) with entry, on
// line. Returns what it repeats of an earlier define, with that define in
// first; nothing when its name and index are new. A define that repeats a
// name still takes its index when that is new, so that a later define of
// the index is said to repeat it.
Twice registerDefine(DefineRegister& defines, DefineKind kind, const DefineEntry& entry,
                     long long line, FirstDefine& first);

// Calls visit(line, sgn, dtn) for each detector whose signal group has no
// define, at its first define, by signal group and detector number.
template <typename Visit>
void forEachDetectorWithoutGroup(const DefineRegister& defines, Visit visit) {
    for (int sgn = 0; sgn < kSignalGroupNumbers; ++sgn) {
        const DetectorLines* group = defines.detectorLines[static_cast<size_t>(sgn)].get();
        if (group == nullptr || defines.signalGroupLines[static_cast<size_t>(sgn)] != kNotGiven)
            continue;
        for (int dtn = 0; dtn < kDetectorNumbers; ++dtn) {
            const long long line = (*group)[static_cast<size_t>(dtn)];
            if (line != kNotGiven) visit(line, sgn, dtn);
        }
    }
}
