/*
 * Records each signal-group or detector define in a DefineRegister. For each signal-group number,
 * each (signal group, detector) pair and each index, it keeps the line and numbers of the first
 * define that gave it. initDefineRegister must run first to size the tables. Entry numbers and
 * indexes index the vectors directly, so they must lie within the grammar's ranges. registerDefine
 * clears first, then hands off by kind to a helper that claims the index and then checks the name.
 */
#include "defines/define_register.h"

namespace {

// Gives index to the define on line, unless an earlier define has it.
// Returns the define that had it first (kNotGiven when none).
FirstDefine takeIndex(std::vector<FirstDefine>& indexes, const DefineEntry& entry, long long line) {
    FirstDefine& owner = indexes[static_cast<size_t>(entry.index)];
    const FirstDefine first = owner;
    if (first.line == kNotGiven) owner = FirstDefine{line, entry.sgn, entry.dtn};
    return first;
}

Twice registerSignalGroup(DefineRegister& defines, const DefineEntry& entry, long long line,
                          FirstDefine& first) {
    long long& defined = defines.signalGroupLines[static_cast<size_t>(entry.sgn)];
    // The index is taken before the name check, so a repeated name still claims an index that is
    // new.
    const FirstDefine indexOwner = takeIndex(defines.signalGroupIndexes, entry, line);
    if (defined != kNotGiven) {
        first = FirstDefine{defined, entry.sgn, 0};
        return Twice::signalGroup;
    }
    defined = line;
    ++defines.signalGroups;
    first = indexOwner;
    // A repeated name is reported before a repeated index; only one Twice comes back.
    return indexOwner.line != kNotGiven ? Twice::signalGroupIndex : Twice::nothing;
}

Twice registerDetector(DefineRegister& defines, const DefineEntry& entry, long long line,
                       FirstDefine& first) {
    std::unique_ptr<DetectorLines>& group = defines.detectorLines[static_cast<size_t>(entry.sgn)];
    if (!group) {
        group.reset(new DetectorLines());
        // The detector table is made on a group's first detector and filled with kNotGiven, so
        // unseen detectors count as not given.
        group->fill(kNotGiven);
    }
    long long& defined = (*group)[static_cast<size_t>(entry.dtn)];
    const FirstDefine indexOwner = takeIndex(defines.detectorIndexes, entry, line);
    if (defined != kNotGiven) {
        first = FirstDefine{defined, entry.sgn, entry.dtn};
        return Twice::detector;
    }
    defined = line;
    ++defines.detectors;
    first = indexOwner;
    return indexOwner.line != kNotGiven ? Twice::detectorIndex : Twice::nothing;
}

}  // namespace

void initDefineRegister(DefineRegister& defines) {
    defines.signalGroupLines.assign(kSignalGroupNumbers, kNotGiven);
    defines.detectorLines.clear();
    defines.detectorLines.resize(kSignalGroupNumbers);
    defines.signalGroupIndexes.assign(kLargestSignalGroupIndex + 1, FirstDefine{kNotGiven, 0, 0});
    defines.detectorIndexes.assign(kLargestDetectorIndex + 1, FirstDefine{kNotGiven, 0, 0});
    defines.signalGroups = defines.detectors = 0;
}

Twice registerDefine(DefineRegister& defines, DefineKind kind, const DefineEntry& entry,
                     long long line, FirstDefine& first) {
    first = FirstDefine{kNotGiven, 0, 0};
    if (kind == DefineKind::signalGroup) return registerSignalGroup(defines, entry, line, first);
    // Every kind other than signalGroup lands here, so kind must be signalGroup or detector.
    return registerDetector(defines, entry, line, first);
}
