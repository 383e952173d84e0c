/*
 * Checks writeTableFill, which reads SG defines and writes the header, rule and assignment
 * statements for each table plus a closing line through an OutputStream, and finishTableFill,
 * which decides what conv.c keeps. Most tests write into a RecordingOutput that records each write
 * and fails those whose 1-based numbers are listed, read from a MemoryInput, and capture messages.
 * The ScratchFolder test writes through a real TextOutput and checks that conv.c ends either
 * complete or as it was before the run.
 */
#include "tables/table_fill.h"

#include "io/files.h"
#include "io/text_output.h"
#include "memory_streams.h"
#include "scratch_folder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

// Written after all statements, followed by two line feeds, as the single last write of each run.
const std::string kClosingBody =
    "}                                                     /* convFillTables */";
// Each header is written just before the first statement of its kind and is followed by kRule in a
// separate write; the detector header has a space before its comment.
const std::string kSignalGroupHeader = "\n\n/* Vul signaalgroep conversie tabel */\n";
const std::string kDetectorHeader = "\n\n /* Vul detector conversie tabel */\n";
const std::string kRule = " /* ---------------------------- */\n\n";

struct FillRun {
    RecordingOutput output;
    std::string messages;
    long long errorCount;
};

// Converts bytes into a RecordingOutput whose writes in failing fail.
FillRun fill(const std::string& bytes, std::set<int> failing = {}) {
    // failing lists 1-based write numbers to fail. When it is non-empty the run is expected to end
    // with writeFailed; otherwise it ends complete with no counted error and incomplete with one.
    FillRun run;
    run.output.failing = std::move(failing);
    MemoryInput input(bytes);
    MessageCapture messages;
    const PassResult result =
        writeTableFill(input.text, run.output.stream(), "kruisdef.h", "CONV.C");
    EXPECT_EQ(result.outcome, PassOutcome::passed);
    const ConvFate expected = !run.output.failing.empty() ? ConvFate::writeFailed
                              : result.count == 0         ? ConvFate::complete
                                                          : ConvFate::incomplete;
    EXPECT_EQ(result.conv, expected);
    run.errorCount = result.count;
    run.messages = messages.take();
    return run;
}

TEST(TableFill, WritesHeadersStatementsAndClosingLineInInputOrder) {
    // "#define SG01_1 2" gives two statements, convDTItoSGN[2] = 1 and convDTItoDTN[2] = 1: the
    // value is the index, the signal group and detector numbers the contents. SG02 after it gets
    // no second header.
    const FillRun run = fill("/* kruispunt */\n#define SG01 1\n#define SG01_1 2\n#define SG02 3\n");
    EXPECT_EQ(run.output.writes,
              (std::vector<std::string>{kSignalGroupHeader, kRule, "   convSGItoSGN[1] = 1;\n",
                                        kDetectorHeader, kRule, "   convDTItoSGN[2] = 1;\n",
                                        "   convDTItoDTN[2] = 1;\n", "   convSGItoSGN[3] = 2;\n",
                                        kClosingBody + "\n\n"}));
    EXPECT_EQ(run.errorCount, 0);
    EXPECT_EQ(run.messages, "");
}

// Without defines no header is written, yet the closing line still is.
TEST(TableFill, InputWithoutDefinesStillGetsTheClosingLine) {
    const FillRun run = fill("");
    EXPECT_EQ(run.output.text, kClosingBody + "\n\n");
    EXPECT_EQ(run.errorCount, 0);
}

// Group 123, detector 45, index 256: only the detector header and its two statements are written.
TEST(TableFill, OnlyDetectorsGetNoSignalGroupHeader) {
    const FillRun run = fill("#define SG123_45 256\n");
    EXPECT_EQ(run.output.text, kDetectorHeader + kRule + "   convDTItoSGN[256] = 123;\n" +
                                   "   convDTItoDTN[256] = 45;\n" + kClosingBody + "\n\n");
}

// Leading zeros are dropped (SG09 gives 9), three-digit groups and index 0 are kept whole, and
// SG10_9 256 gives group 10 and detector 9.
TEST(TableFill, NumbersAtEachDigitCountAreWrittenWhole) {
    const FillRun run = fill(
        "#define SG00 9\n#define SG09 10\n#define SG10 99\n#define SG99 100\n"
        "#define SG100 999\n#define SG999 0\n#define SG10_9 256\n");
    EXPECT_EQ(run.output.text, kSignalGroupHeader + kRule + "   convSGItoSGN[9] = 0;\n" +
                                   "   convSGItoSGN[10] = 9;\n" + "   convSGItoSGN[99] = 10;\n" +
                                   "   convSGItoSGN[100] = 99;\n" +
                                   "   convSGItoSGN[999] = 100;\n" + "   convSGItoSGN[0] = 999;\n" +
                                   kDetectorHeader + kRule + "   convDTItoSGN[256] = 10;\n" +
                                   "   convDTItoDTN[256] = 9;\n" + kClosingBody + "\n\n");
}

// SG3 has one digit and SG03_1 has index 1000, over the limit of 256; each gets its own message
// with its line and adds to the count, and SG04 is still converted, with the signal-group header
// written just before it.
TEST(TableFill, MalformedDefineIsCountedAndTheNextOneStillConverted) {
    const FillRun run = fill("#define SG3 1\n#define SG03_1 1000\n#define SG04 4\n");
    EXPECT_EQ(run.errorCount, 2);
    EXPECT_EQ(run.messages,
              "kruisdef.h (1) : Signaalgroep bestaande uit twee digits verwacht (vb. SG03)\n"
              "kruisdef.h (2) : Detector index is maximaal 256\n");
    EXPECT_EQ(run.output.text,
              kSignalGroupHeader + kRule + "   convSGItoSGN[4] = 4;\n" + kClosingBody + "\n\n");
}

// 200000 bytes of 0xff after a define on one line do not keep the define before them from being
// converted, nor the last line, which has no line feed.
TEST(TableFill, LinesAfterALongLineAndALastLineWithoutLineFeedAreConverted) {
    const FillRun run =
        fill("#define SG01 1 /*" + std::string(200000, '\xff') + "*/\n#define SG02 2");
    EXPECT_EQ(run.output.text, kSignalGroupHeader + kRule + "   convSGItoSGN[1] = 1;\n" +
                                   "   convSGItoSGN[2] = 2;\n" + kClosingBody + "\n\n");
}

TEST(TableFill, ReadErrorIsReportedCountedAndTheFunctionStillClosed) {
    RecordingOutput output;
    MemoryInput input("#define SG01 1\n#define SG02 2\n", 1);
    // "#define SG01 1\n" is 15 bytes, so the failure falls inside the second define; the first is
    // converted, the read failure is counted once, and the closing line is still written.
    input.memory.failAt = 17;
    MessageCapture messages;
    const PassResult result = writeTableFill(input.text, output.stream(), "kruisdef.h", "CONV.C");
    EXPECT_EQ(result.outcome, PassOutcome::readFailed);
    EXPECT_EQ(result.count, 1);
    EXPECT_EQ(result.conv, ConvFate::incomplete);
    EXPECT_EQ(messages.take(), "Het bestand kruisdef.h kon niet worden gelezen.\n");
    EXPECT_EQ(output.text,
              kSignalGroupHeader + kRule + "   convSGItoSGN[1] = 1;\n" + kClosingBody + "\n\n");
}

// The writes of a run over a signal-group define and then a detector define:
// 1 and 2 the signal-group header, 3 its statement, 4 and 5 the detector
// header, 6 and 7 the detector statements, 8 the closing line.
const char kBothKinds[] = "#define SG01 1\n#define SG01_1 2\n";

// attempts counts every write tried, the failed one included.
struct WriteFailureCase {
    std::set<int> failing;
    long long errorCount;
    std::string messages;
    size_t attempts;
};

// A failed first header write skips its rule, so that run has 7 writes instead of 8; a failed
// rule, statement or closing line leaves the count at 8. Failing writes 6 and 7 gives two messages
// and a count of 2.
const WriteFailureCase kWriteFailures[] = {
    {{1}, 1, "De header van signaalgroepen kan niet worden geschreven\n", 7},
    {{2}, 1, "De header van signaalgroepen kan niet worden geschreven\n", 8},
    {{3}, 1, "CONV.C : De regel '   convSGItoSGN[1] = 1' kon niet worden geschreven\n", 8},
    {{4}, 1, "De header van detectoren kan niet worden geschreven\n", 7},
    {{5}, 1, "De header van detectoren kan niet worden geschreven\n", 8},
    {{6}, 1, "CONV.C : De regel '   convDTItoSGN[2] = 1' kon niet worden geschreven\n", 8},
    {{7}, 1, "CONV.C : De regel '   convDTItoDTN[2] = 1' kon niet worden geschreven\n", 8},
    {{6, 7},
     2,
     "CONV.C : De regel '   convDTItoSGN[2] = 1' kon niet worden geschreven\n"
     "CONV.C : De regel '   convDTItoDTN[2] = 1' kon niet worden geschreven\n",
     8},
    {{8}, 1, "CONV.C : De regel '" + kClosingBody + "' kon niet worden geschreven\n", 8},
};

TEST(TableFill, EachFailedWriteHasItsOwnMessageAndCount) {
    for (const WriteFailureCase& c : kWriteFailures) {
        // Every case has at least one failing write, so begin() is safe here and names the first.
        SCOPED_TRACE("failing write " + std::to_string(*c.failing.begin()));
        const FillRun run = fill(kBothKinds, c.failing);
        EXPECT_EQ(run.errorCount, c.errorCount);
        EXPECT_EQ(run.messages, c.messages);
        EXPECT_EQ(run.output.writes.size(), c.attempts);
    }
}

// conv.c's own writer, whose k-th write through the stream fails halfway,
// as a write on a full disk does: half the text reaches the buffer.
struct WriterFailingAt {
    // target receives what gets through; failAt is the 1-based number of the write to fail, so 0
    // never fails; writes counts calls.
    OutputStream target;
    int failAt;
    int writes = 0;

    // Passes this object as the stream's context so that the static write can find its state.
    OutputStream stream() { return OutputStream{this, write}; }

    static long write(void* context, const char* text, size_t length) {
        WriterFailingAt& self = *static_cast<WriterFailingAt*>(context);
        // The counter goes up before the comparison, so the first call is number 1.
        if (++self.writes != self.failAt) return writeText(self.target, text, length);
        // On the failing call, half the text, rounded down, still reaches the target before the
        // failure is returned.
        writeText(self.target, text, length / 2);
        return kWriteFailed;
    }
};

// Puts a CR before each LF, to give the bytes the file written through TextOutput is expected to
// hold.
std::string withCrLf(const std::string& text) {
    std::string stored;
    for (char c : text) {
        if (c == '\n') stored += '\r';
        stored += c;
    }
    return stored;
}

using TableFillIntoConvC = ScratchFolder;

// All or nothing: whichever write fails, conv.c ends as it was before the
// run (empty when the run created it), with the messages and count of that
// failure; when none fails, it holds the whole conversion.
TEST_F(TableFillIntoConvC, WriteFailingAtAnyPointLeavesConvCCompleteOrAsItWas) {
    // The whole conversion as the file should hold it when no write fails.
    const std::string whole = withCrLf(fill(kBothKinds).output.text);
    const std::string prologue = "void convFillTables(void)\r\n{\r\n";
    for (const bool existed : {true, false}) {
        // Writes are numbered 1 to 8, so k of 0 and 9 match no failure case and check the complete
        // path.
        for (int k = 0; k <= 9; ++k) {  // the run makes 8 writes: 0 and 9 never fail
            SCOPED_TRACE((existed ? "conv.c with its prologue, write " : "no conv.c, write ") +
                         std::to_string(k));
            const std::string name = (existed ? "kept-" : "new-") + std::to_string(k) + ".c";
            const std::string path = pathOf(name.c_str());
            const std::string before = existed ? prologue : "";
            // When conv.c exists beforehand it holds a prologue that a failed run must leave in
            // place.
            if (existed) writeFile(path, before);
            SystemError error = 0;
            FILE* file = openOutputFile(path.c_str(), error);
            ASSERT_NE(file, nullptr);
            std::unique_ptr<TextOutput> output(new TextOutput);
            initTextOutput(*output, file);
            WriterFailingAt writer{textOutputStream(*output), k};
            MemoryInput input(kBothKinds);
            MessageCapture messages;
            const PassResult fill =
                writeTableFill(input.text, writer.stream(), "kruisdef.h", "CONV.C");
            // finishTableFill takes the fill result and, when a write failed, cuts conv.c back to
            // what it held before the run, giving cutBack.
            const PassResult result = finishTableFill(*output, fill, "CONV.C");
            const WriteFailureCase* failure = nullptr;
            // Only single-write failures are looked up, so for k = 0 and k = 9 none is found.
            for (const WriteFailureCase& c : kWriteFailures)
                if (c.failing == std::set<int>{k}) failure = &c;
            if (failure == nullptr) {
                EXPECT_EQ(result.count, 0);
                EXPECT_EQ(result.conv, ConvFate::complete);
                EXPECT_EQ(messages.take(), "");
                EXPECT_EQ(readFile(path), before + whole);
            } else {
                EXPECT_EQ(result.count, failure->errorCount);
                EXPECT_EQ(result.conv, ConvFate::cutBack);
                EXPECT_EQ(messages.take(), failure->messages);
                // After a failure the file holds only the prologue, or nothing when the run
                // created it.
                EXPECT_EQ(readFile(path), before);
            }
        }
    }
}

// When the first header write fails, neither it nor its rule is tried again before the second
// statement, yet both statements and the closing line are still written.
TEST(TableFill, FailedHeaderIsNotTriedAgain) {
    const FillRun run = fill("#define SG01 1\n#define SG02 2\n", {1});
    EXPECT_EQ(run.output.writes,
              (std::vector<std::string>{kSignalGroupHeader, "   convSGItoSGN[1] = 1;\n",
                                        "   convSGItoSGN[2] = 2;\n", kClosingBody + "\n\n"}));
    EXPECT_EQ(run.errorCount, 1);
}

// With empty input the closing line is the first and only write, so failing write 1 hits it; the
// label, directives included, is shown as typed.
TEST(TableFill, WriteFailureMessageShowsTheLabelAsTyped) {
    RecordingOutput output;
    output.failing = {1};
    MemoryInput input("");
    MessageCapture messages;
    writeTableFill(input.text, output.stream(), "kruisdef.h", "%s%n%x");
    EXPECT_EQ(messages.take(),
              "%s%n%x : De regel '" + kClosingBody + "' kon niet worden geschreven\n");
}

// Into conv.c's own writer the statements are composed in its buffer while
// there is room, and written through the stream when there is not: the
// file must hold what the stream would have been given, with CR LF, also
// where the buffer is written out many times over.
TEST(TableFill, ComposesStatementsInConvCsWriterAsTheStreamWouldWriteThem) {
    // 6000 defines with CR LF endings: groups 100 to 999, a detector for each i not divisible by
    // 3, and values up to 256, enough output to fill TextOutput's buffer many times.
    std::string header = "/* kruisdef.h */\n";
    for (int i = 0; i < 6000; ++i)
        header += "#define SG" + std::to_string(100 + i % 900) +
                  (i % 3 ? "_" + std::to_string(i % 100) : "") + " " + std::to_string(i % 257) +
                  "\r\n";
    // The RecordingOutput run gives the text the stream would be handed; with a CR added before
    // each LF it is what the file must hold.
    const FillRun recorded = fill(header);
    std::string expected;
    for (char c : recorded.output.text) {
        if (c == '\n') expected += '\r';
        expected += c;
    }
    // std::tmpfile opens a file that is removed when it is closed.
    FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    TextOutput output;
    initTextOutput(output, file);
    MemoryInput input(header);
    EXPECT_EQ(writeTableFill(input.text, textOutputStream(output), "kruisdef.h", "CONV.C").count,
              0);
    // What reached the file and what is still buffered; the file is deleted
    // when closed.
    std::string written(output.buffer, output.used);
    std::rewind(file);
    std::string flushed;
    char buffer[4096];
    size_t count;
    while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0) flushed.append(buffer, count);
    // More than two buffers' worth reached the file, so the buffer was written out more than once.
    EXPECT_GT(flushed.size(), 2 * kTextOutputBufferSize);
    EXPECT_EQ(flushed + written, expected);
    // The buffered remainder has already been compared; emptying it first means closeTextOutput
    // has nothing left to write.
    output.used = 0;
    closeTextOutput(output);
}

}  // namespace
