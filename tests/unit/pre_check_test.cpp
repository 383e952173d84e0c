/*
 * Runs preCheckInput over in-memory headers to check that it stops reading once it has seen both a
 * signal-group and a detector define, turns a read error, an empty input or a failed rewind into
 * the right outcome and message, and returns the input to its start. Every run goes through
 * preCheck, which captures the messages and checks that a pre-check never touches conv.c.
 */
#include "defines/pre_check.h"

#include "defines/line_reader.h"
#include "memory_streams.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A comment line, a signal-group define, a detector define and then the malformed SG3; the
// pre-check is expected to stop before it reaches that line.
const char kHeader[] = "/* kruisdef.h */\n#define SG01 1\n#define SG01_1 2\n#define SG3 9\n";

struct PreCheckRun {
    PassOutcome outcome;
    long long errorCount;
    std::string messages;
};

PreCheckRun preCheck(MemoryInput& input) {
    MessageCapture messages;
    PreCheckRun run;
    const PassResult result = preCheckInput(input.text, "kruisdef.h");
    // Whatever the outcome, a pre-check must leave conv.c untouched.
    EXPECT_EQ(result.conv, ConvFate::untouched);
    run.outcome = result.outcome;
    run.errorCount = result.count;
    run.messages = messages.take();
    return run;
}

// The first line that the input delivers after the pre-check.
std::string firstLineAfter(MemoryInput& input) {
    // Large enough for kHeader's first line, which is 17 bytes with its line feed.
    char buffer[64];
    size_t length = 0;
    bool cut = false;
    return readLine(input.text, sizeof buffer, buffer, length, cut) == ReadStatus::ok ? buffer
                                                                                      : "<none>";
}

// The read fails at the byte where "#define SG3" begins, so a pass with no message shows that
// reading stopped after the detector define, and the first line read afterwards shows the input
// was rewound.
TEST(PreCheck, StopsOnceBothKindsAreSeenAndRewinds) {
    MemoryInput input(kHeader, 1);
    input.memory.failAt = std::string(kHeader).find("#define SG3");  // never reached
    const PreCheckRun run = preCheck(input);
    EXPECT_EQ(run.outcome, PassOutcome::passed);
    EXPECT_EQ(run.errorCount, 0);
    EXPECT_EQ(run.messages, "");
    EXPECT_EQ(firstLineAfter(input), "/* kruisdef.h */\n");
}

TEST(PreCheck, ReadErrorRefusesTheInput) {
    // Offset 0 fails on the first byte; kHeader's first line is 17 bytes, so 20 falls inside
    // "#define SG01 1".
    for (size_t failAt : {size_t{0}, size_t{20}}) {
        SCOPED_TRACE(failAt);
        MemoryInput input(kHeader, 1);
        input.memory.failAt = failAt;
        const PreCheckRun run = preCheck(input);
        EXPECT_EQ(run.outcome, PassOutcome::readFailed);
        EXPECT_EQ(run.errorCount, 1);
        EXPECT_EQ(run.messages, "Het bestand kruisdef.h kon niet worden gelezen.\n");
        // Clears the failure so the next read shows that even a failed pre-check leaves the input
        // rewound.
        input.memory.failAt = std::string::npos;
        EXPECT_EQ(firstLineAfter(input), "/* kruisdef.h */\n");
    }
}

// The header reads fine, but failing to rewind refuses it as a read failure with one counted
// error.
TEST(PreCheck, InputThatCannotBeReadAgainIsRefusedBeforeConversion) {
    MemoryInput input(kHeader);
    input.memory.rewindFails = true;
    const PreCheckRun run = preCheck(input);
    EXPECT_EQ(run.outcome, PassOutcome::readFailed);
    EXPECT_EQ(run.errorCount, 1);
    EXPECT_EQ(run.messages,
              "Het bestand kruisdef.h kan niet opnieuw vanaf het begin worden gelezen.\n");
}

// Empty input is refused as empty with no counted error, and the failed rewind adds no second
// message.
TEST(PreCheck, RefusedInputThatCannotBeRewoundGetsNoSecondMessage) {
    MemoryInput input("");
    input.memory.rewindFails = true;
    const PreCheckRun run = preCheck(input);
    EXPECT_EQ(run.outcome, PassOutcome::refused);
    EXPECT_EQ(run.errorCount, 0);
    EXPECT_EQ(run.messages, "Het bestand kruisdef.h is leeg.\n");
}

}  // namespace
