#include "defines/condition.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// What the header made of the names these conditions use.
NameFacts lookUp(void*, const char* name, size_t length) {
    const std::string text(name, length);
    if (text == "FASEN") return NameFacts{NameKnowledge::constant, 4};
    if (text == "GUARD") return NameFacts{NameKnowledge::definedOther, 0};
    if (text == "OUD") return NameFacts{NameKnowledge::undefined, 0};
    if (text == "LATER") return NameFacts{NameKnowledge::undecided, 0};
    return NameFacts{NameKnowledge::unknown, 0};  // up to the build
}

struct ConditionCase {
    const char* condition;
    ConditionValue value;
};

const ConditionValue T = ConditionValue::isTrue;
const ConditionValue F = ConditionValue::isFalse;
const ConditionValue U = ConditionValue::undecided;

const ConditionCase kConditions[] = {
    {"1", T},
    {"0", F},
    {"010 == 8", T},
    {"0x10 == 16", T},
    {"08", U},
    {"1u", T},
    {"FASEN > 3", T},
    {"FASEN - 4", F},
    {"-FASEN + 4 == 0", T},
    {"!(FASEN <= 4)", F},
    {"defined FASEN && defined(GUARD)", T},
    {"defined OUD", F},
    {"!defined ( OUD )", T},
    {"OUD == 0", T},  // a forgotten name reads as 0, whatever the build defined
    {"OUD(1)", U},
    {"1 || 0 && 0", T},
    {"(1 || 0) && 0", F},
    {"2 != 2 == 0", T},
    {"1 < 2 >= 1", T},
    {"1 < 2 == 1", T},  // < binds tighter than ==, and - tighter than ==
    {"2 == 2 - 2", F},
    // The preprocessor's arithmetic: every operator, by C's precedence.
    {"FASEN * 2 == 8 && 7 / 2 == 3 && -7 / 2 == -3 && 7 % 3 == 1 && -7 % 3 == -1", T},
    {"2 + 3 * 4 == 14 && (2 + 3) * 4 == 20 && 10 - 2 - 3 == 5", T},
    {"1 << 4 == 16 && -16 >> 2 == -4 && 1 << 2 + 1 == 8", T},
    {"(6 & 3) == 2 && (6 | 3) == 7 && (6 ^ 3) == 5 && ~0 == -1 && (1 | 2 ^ 3 & 4) == 3", T},
    {"1 ? 2 : 3", T},
    {"0 ? 1 : 0", F},
    {"1 ? 0 : 1 ? 1 : 1", F},
    // Unsigned as C converts: -1 compared with an unsigned value is its largest.
    {"-1 < 0", T},
    {"-1 < 0u", F},
    {"1u - 2 > 0", T},
    {"(0 ? 1u : -1) > 0", T},
    {"-1 >> 63 == -1 && 0xFFFFFFFFFFFFFFFFu >> 63 == 1", T},
    // Character constants below 128.
    {"'a' == 97 && '\\n' == 10 && '\\x41' == 65 && '\\101' == 65 && '\\'' == 39", T},
    {"'\\x' == 0", U},  // \x needs a hex digit: the compilers refuse it
    // A side that decides alone: the other is not evaluated.
    {"0 && 1 / 0", F},
    {"1 || 1 / 0", T},
    {"1 || defined OPTIE && defined LATER", T},
    // Not beside a name whose text is not known to be one number: it goes in
    // as it stands, and 0 ? 0 : 0 || 1 is 0.
    {"0 && OPTIE", U},
    {"OPTIE && 0", U},
    {"OPTIE || 1", U},
    {"1 || GUARD", U},
    {"!(LATER && 0)", U},
    {"0 && (1 ? OPTIE : 0)", U},
    {"1 || FASEN || OUD", T},
    // Whatever depends on the build, or on what a decided condition cannot hold.
    {"OPTIE", U},
    {"defined OPTIE", U},
    {"defined LATER", U},
    {"GUARD", U},
    {"OPTIE && 1", U},
    {"OPTIE ? 1 : 1", U},
    {"9223372036854775807 + 1", U},
    {"-9223372036854775807 - 2", U},
    {"4611686018427387904 * 2", U},
    {"-(-9223372036854775807 - 1)", U},
    {"1 / 0", U},
    {"1 % 0", U},
    {"(-9223372036854775807 - 1) / -1", U},
    {"1 << 64", U},
    {"1 << -1", U},
    {"-1 << 1", U},
    {"1 << 63", U},
    {"'ab'", U},
    {"'\\xff'", U},
    {"L'a'", U},
    {"1 ? 2", U},
    {"1 : 2", U},
    {"18446744073709551615", U},
    {"", U},
    {"(1", U},
    {"defined", U},
    {"defined(FASEN", U},
    {"1 2", U},
    // ++ and -- are tokens of their own, which the compiler refuses here.
    {"- -1 == 1", T},
    {"--1", U},
    {"++1", U},
};

TEST(Condition, DecidedOnlyWhereTheHeaderDecidesIt) {
    for (const ConditionCase& c : kConditions) {
        SCOPED_TRACE(c.condition);
        EXPECT_EQ(evaluateCondition(c.condition, std::strlen(c.condition), lookUp, nullptr),
                  c.value);
    }
}

TEST(Condition, IntegerConstantsAsCReadsThem) {
    struct Constant {
        const char* text;
        bool valid;
        long long value;
        bool suffix;
    };
    const Constant constants[] = {
        {"7", true, 7, false},
        {"014", true, 12, false},
        {"0x1F", true, 31, false},
        {"0", true, 0, false},
        {"7u", true, 7, true},
        {"7ULL", true, 7, true},
        {"7lu", true, 7, true},
        {"08", false, 0, false},
        {"7lL", false, 0, false},
        {"0x", false, 0, false},
        {"7abc", false, 0, false},
        {"1e3", false, 0, false},
        {"9223372036854775808", false, 0, false},
    };
    for (const Constant& c : constants) {
        SCOPED_TRACE(c.text);
        long long value = -1;
        bool suffix = false;
        EXPECT_EQ(readIntegerConstant(c.text, std::strlen(c.text), value, suffix), c.valid);
        if (c.valid) {
            EXPECT_EQ(value, c.value);
            EXPECT_EQ(suffix, c.suffix);
        }
    }
}

}  // namespace
