/*
 * Maps names of the form SG, two or three digits, and optionally an underscore with one or two
 * digits to table keys and back. It also hands out the state of each spelling from a table whose
 * group blocks are made on first use. Two-digit groups take keys 0 to 99 and three-digit groups
 * take 100 to 1099. Detectors take 0 to 9 for one digit and 10 to 109 for two. So SG7 spelled SG07
 * and SG007 get different keys. spellingState makes what it is asked for, while findSpellingState
 * never does.
 */
#include "defines/spelling_table.h"

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The key of the digits at p (length 2 or 3), within the group spellings.
int groupKeyOf(const char* p, size_t length) {
    const int value = (p[0] - '0') * 10 + (p[1] - '0');
    // Worked keys: "07" gives 7, "007" gives 100 + 0 + 7 = 107, and "123" gives 100 + 120 + 3 =
    // 223.
    return length == 2 ? value : 100 + value * 10 + (p[2] - '0');
}

}  // namespace

bool spellingKeyOf(const char* name, size_t length, SpellingKey& key) {
    // Fewer than 4 characters cannot hold SG and two digits.
    if (length < 4 || name[0] != 'S' || name[1] != 'G') return false;
    size_t digits = 0;
    while (2 + digits < length && isDigit(name[2 + digits])) ++digits;
    // The digits are counted greedily, so "SG1234" has 4 and is rejected, not read as SG123 and a
    // rest.
    if (digits < 2 || digits > 3) return false;
    key.group = groupKeyOf(name + 2, digits);
    key.detector = -1;
    const size_t rest = 2 + digits;
    if (rest == length) return true;
    // rest is below length here, so this cannot underflow; "SG12_" gives 0 detector digits and is
    // rejected.
    const size_t detectorDigits = length - rest - 1;
    if (name[rest] != '_' || detectorDigits < 1 || detectorDigits > 2) return false;
    const char* const d = name + rest + 1;
    if (!isDigit(d[0]) || (detectorDigits == 2 && !isDigit(d[1]))) return false;
    // "_5" gives 5, while "_05" gives 10 + 0 + 5 = 15.
    key.detector = detectorDigits == 1 ? d[0] - '0' : 10 + (d[0] - '0') * 10 + (d[1] - '0');
    return true;
}

int groupNumberOf(const SpellingKey& key) { return key.group < 100 ? key.group : key.group - 100; }

int detectorNumberOf(const SpellingKey& key) {
    return key.detector < 10 ? key.detector : key.detector - 10;
}

void spellKey(const SpellingKey& key, char* out) {
    *out++ = 'S';
    *out++ = 'G';
    const int group = groupNumberOf(key);
    // A three-digit key writes its hundreds digit even when it is 0: key 107 gives group 7 and is
    // spelled "SG007".
    if (key.group >= 100) *out++ = static_cast<char>('0' + group / 100);
    *out++ = static_cast<char>('0' + group / 10 % 10);
    *out++ = static_cast<char>('0' + group % 10);
    if (key.detector >= 0) {
        const int detector = detectorNumberOf(key);
        *out++ = '_';
        if (key.detector >= 10) *out++ = static_cast<char>('0' + detector / 10);
        *out++ = static_cast<char>('0' + detector % 10);
    }
    *out = '\0';
}

void initSpellingTable(SpellingTable& table, DirectiveOrder order) {
    // Every block pointer starts null. The directive arrays exist only when the order is kept.
    table.blocks.reset(new std::unique_ptr<SpellingBlock>[kGroupSpellings]);
    table.directives.reset(order == DirectiveOrder::kept
                               ? new std::unique_ptr<long long[]>[kGroupSpellings]
                               : nullptr);
}

namespace {

// The block of key's group, made when it is first asked for.
SpellingBlock& groupBlock(SpellingTable& table, const SpellingKey& key) {
    const size_t group = static_cast<size_t>(key.group);
    std::unique_ptr<SpellingBlock>& block = table.blocks[group];
    // All zero is every state's start: nothing known, nothing converted.
    if (!block) {
        block.reset(new SpellingBlock());
        // The array is zeroed and has kDetectorSpellings + 1 entries: index 0 is the group's
        // spelling.
        if (table.directives) table.directives[group].reset(new long long[kDetectorSpellings + 1]());
    }
    return *block;
}

}  // namespace

long long* spellingDirective(SpellingTable& table, const SpellingKey& key) {
    if (!table.directives) return nullptr;
    groupBlock(table, key);
    // Adding 1 puts the group's own key (detector -1) at index 0.
    return &table.directives[static_cast<size_t>(key.group)][static_cast<size_t>(key.detector + 1)];
}

SpellingState& spellingState(SpellingTable& table, const SpellingKey& key) {
    SpellingBlock& block = groupBlock(table, key);
    if (key.detector < 0) return block.group;
    // The detector is marked as touched, so that iteration and findSpellingState see it; a group's
    // own state counts once its block exists.
    block.detectorTouched[key.detector] = true;
    return block.detectors[key.detector];
}

const SpellingState* findSpellingState(const SpellingTable& table, const SpellingKey& key) {
    const SpellingBlock* block = table.blocks[static_cast<size_t>(key.group)].get();
    if (block == nullptr) return nullptr;
    if (key.detector < 0) return &block->group;
    return block->detectorTouched[key.detector] ? &block->detectors[key.detector] : nullptr;
}
