/*
 * Checks parseCommandLine against tables of argument lists, each row naming the mode, input,
 * output label, ignored extras and message form that parsing must give. A helper puts the program
 * name first and hands the strings to the parser as argv. One test gives a line with four faults
 * at once, and an empty line, and checks that each fault is flagged in problems. A second table
 * covers -D, -U and --preprocess and rebuilds the taken options as text, in their order.
 */
#include "driver/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One row: the arguments and what parsing them must yield; a row with no input expects an empty
// inputPath.
struct CommandLineCase {
    std::vector<std::string> arguments;  // after the program name
    RunMode mode;
    std::string inputPath;  // empty when there is none
    // conv.c when no second plain argument follows the input.
    std::string outputLabel;
    // Plain arguments after the label, in their order.
    std::vector<std::string> ignored;
    MessageForm form;
};

// Short aliases that keep each row of kCases short.
const RunMode CONVERT = RunMode::convert;
const RunMode CHECK = RunMode::check;
const RunMode USAGE = RunMode::usageError;
const MessageForm CLASSIC = MessageForm::classic;
const MessageForm GNU = MessageForm::gnu;
const MessageForm MSVC = MessageForm::msvc;

// In {"kruisdef.h", "X", "Y", "--check"}, kruisdef.h is the input, X is the label, Y is ignored,
// and --check still sets check mode. An unknown --bogus after the input becomes the label or an
// ignored extra, but before the input it makes a usage error. Of two --format options, the later
// one wins.
const CommandLineCase kCases[] = {
    // The calls that build scripts have always made.
    {{"kruisdef.h", "CONV.C"}, CONVERT, "kruisdef.h", "CONV.C", {}, CLASSIC},
    {{"kruisdef.h"}, CONVERT, "kruisdef.h", "conv.c", {}, CLASSIC},
    {{"kruisdef.h", "CONV.C", "extra", "more"},
     CONVERT,
     "kruisdef.h",
     "CONV.C",
     {"extra", "more"},
     CLASSIC},
    {{"kruisdef.h", "--bogus"}, CONVERT, "kruisdef.h", "--bogus", {}, CLASSIC},
    // Options before the input.
    {{"--check", "kruisdef.h", "X"}, CHECK, "kruisdef.h", "X", {}, CLASSIC},
    {{"--strict", "kruisdef.h"}, RunMode::strict, "kruisdef.h", "conv.c", {}, CLASSIC},
    {{"-"}, CONVERT, "-", "conv.c", {}, CLASSIC},
    {{"--check", "-"}, CHECK, "-", "conv.c", {}, CLASSIC},
    {{"--", "-odd.h", "X"}, CONVERT, "-odd.h", "X", {}, CLASSIC},
    {{"--", "--help"}, CONVERT, "--help", "conv.c", {}, CLASSIC},
    {{"--format=gnu", "kruisdef.h"}, CONVERT, "kruisdef.h", "conv.c", {}, GNU},
    {{"--format", "msvc", "--format=gnu", "kruisdef.h"}, CONVERT, "kruisdef.h", "conv.c", {}, GNU},
    // After the input, a known option is that option wherever it stands.
    {{"kruisdef.h", "--check"}, CHECK, "kruisdef.h", "conv.c", {}, CLASSIC},
    {{"kruisdef.h", "X", "--check"}, CHECK, "kruisdef.h", "X", {}, CLASSIC},
    {{"kruisdef.h", "X", "Y", "--check"}, CHECK, "kruisdef.h", "X", {"Y"}, CLASSIC},
    {{"kruisdef.h", "X", "Y", "Z", "--strict"},
     RunMode::strict,
     "kruisdef.h",
     "X",
     {"Y", "Z"},
     CLASSIC},
    {{"kruisdef.h", "X", "--bogus"}, CONVERT, "kruisdef.h", "X", {"--bogus"}, CLASSIC},
    {{"kruisdef.h", "--format", "gnu", "X"}, CONVERT, "kruisdef.h", "X", {}, GNU},
    {{"kruisdef.h", "--format", "gnu"}, CONVERT, "kruisdef.h", "conv.c", {}, GNU},
    {{"kruisdef.h", "X", "--format", "gnu"}, CONVERT, "kruisdef.h", "X", {}, GNU},
    {{"kruisdef.h", "X", "Y", "--format", "msvc"}, CONVERT, "kruisdef.h", "X", {"Y"}, MSVC},
    {{"kruisdef.h", "--help"}, RunMode::help, "", "conv.c", {}, CLASSIC},
    {{"kruisdef.h", "X", "Y", "--version"}, RunMode::version, "", "X", {"Y"}, CLASSIC},
    // Nothing after "--" and the input is an option.
    {{"--", "kruisdef.h", "--check"}, CONVERT, "kruisdef.h", "--check", {}, CLASSIC},
    {{"--", "kruisdef.h", "X", "--check"}, CONVERT, "kruisdef.h", "X", {"--check"}, CLASSIC},
    // --help and --version win, the first of them.
    {{"-h"}, RunMode::help, "", "conv.c", {}, CLASSIC},
    {{"--bogus", "--help", "kruisdef.h"}, RunMode::help, "", "conv.c", {}, CLASSIC},
    {{"--check", "--strict", "--version"}, RunMode::version, "", "conv.c", {}, CLASSIC},
    // Calls that make no call.
    {{"--bogus", "kruisdef.h"}, USAGE, "", "conv.c", {}, CLASSIC},
    {{"--check", "--strict", "kruisdef.h"}, USAGE, "", "conv.c", {}, CLASSIC},
    {{"--check"}, USAGE, "", "conv.c", {}, CLASSIC},
    {{"--"}, USAGE, "", "conv.c", {}, CLASSIC},
    {{"--format=xml", "kruisdef.h"}, USAGE, "", "conv.c", {}, CLASSIC},
    {{"kruisdef.h", "--format"}, USAGE, "", "conv.c", {}, CLASSIC},
};

CommandLine parse(const std::vector<std::string>& arguments) {
    // argv holds the program name, then pointers into the caller's strings rather than copies, so
    // argc is one more than the number of arguments.
    std::vector<char*> argv{const_cast<char*>("tabelsmid")};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    return parseCommandLine(static_cast<int>(argv.size()), argv.data());
}

TEST(CommandLine, TellsOptionsInputAndLabelApart) {
    for (const CommandLineCase& c : kCases) {
        // Joining the row's arguments with spaces labels any failure with the row that caused it.
        std::string trace;
        for (const std::string& argument : c.arguments) trace += argument + " ";
        SCOPED_TRACE(trace);
        const CommandLine parsed = parse(c.arguments);
        EXPECT_EQ(parsed.mode, c.mode);
        // A null inputPath is compared as empty, to match rows that have no input.
        EXPECT_EQ(parsed.inputPath ? parsed.inputPath : "", c.inputPath);
        EXPECT_EQ(parsed.outputLabel, c.outputLabel);
        EXPECT_EQ(std::vector<std::string>(parsed.ignored.begin(), parsed.ignored.end()),
                  c.ignored);
        // The message form is compared only for rows that are not usage errors.
        if (c.mode != USAGE) {
            EXPECT_EQ(parsed.messageForm, c.form);
        }
        // Every row has at least one argument, so noArguments stays false.
        EXPECT_FALSE(parsed.problems.noArguments);
    }
}

TEST(CommandLine, SaysEachThingThatMakesNoCall) {
    // The parsed line points into the arguments, which must outlive it.
    const std::vector<std::string> arguments{"--check", "--bogus", "--strict", "--format=xml"};
    // One call carries four faults, and each is recorded, not only the first.
    const CommandLine all = parse(arguments);
    EXPECT_EQ(all.mode, USAGE);
    EXPECT_STREQ(all.problems.unknownOption, "--bogus");
    EXPECT_TRUE(all.problems.checkAndStrict);
    // badFormat holds only the text after the equals sign.
    EXPECT_STREQ(all.problems.badFormat, "xml");
    // Every argument is an option, so no input is found.
    EXPECT_TRUE(all.problems.inputMissing);
    // With no arguments, argv holds only the program name.
    const CommandLine none = parse({});
    EXPECT_EQ(none.mode, USAGE);
    EXPECT_TRUE(none.problems.noArguments);
}

// -D and -U, with their name in the argument or the next, in their order;
// --preprocess; and what of them makes no call.
struct BuildOptionCase {
    std::vector<std::string> arguments;
    RunMode mode;
    bool preprocess;
    std::string options;  // "-DN=V -UM": each as it was taken
    // The faulty argument; when the name stood in the next argument, the two are joined by a
    // space.
    std::string badOption;
    // In these rows this is set when -D or -U comes with a plain convert run.
    bool withoutPreprocessor;
};

// -D followed by VERSIE=2 takes its name from the next argument, -DN= keeps an empty value, and
// -DPRIO becomes -DPRIO=1. A leading digit, no name, a parenthesis, a value on -U, or a -D at the
// end makes no call and takes no option. Build options in a plain run are still taken but also
// make no call.
const BuildOptionCase kBuildOptionCases[] = {
    {{"--preprocess", "kruisdef.h", "X"}, CONVERT, true, "", "", false},
    {{"--check", "--preprocess", "kruisdef.h"}, CHECK, true, "", "", false},
    {{"--check", "-DPRIO", "-D", "VERSIE=2", "-UOUD", "-U", "N", "kruisdef.h"},
     CHECK, false, "-DPRIO=1 -DVERSIE=2 -UOUD -UN", "", false},
    {{"--strict", "-DN=", "kruisdef.h", "X", "-DM"}, RunMode::strict, false, "-DN= -DM=1", "",
     false},
    {{"kruisdef.h", "--preprocess", "-D", "PRIO"}, CONVERT, true, "-DPRIO=1", "", false},
    // With a plain run, or naming no macro: no call.
    {{"-DPRIO", "kruisdef.h", "X"}, USAGE, false, "-DPRIO=1", "", true},
    {{"kruisdef.h", "X", "-UPRIO"}, USAGE, false, "-UPRIO", "", true},
    {{"--check", "-D1X", "kruisdef.h"}, USAGE, false, "", "-D1X", false},
    {{"--check", "-D=1", "kruisdef.h"}, USAGE, false, "", "-D=1", false},
    {{"--check", "-DNAME(", "kruisdef.h"}, USAGE, false, "", "-DNAME(", false},
    {{"--check", "-U", "N=2", "kruisdef.h"}, USAGE, false, "", "-U N=2", false},
    {{"--check", "kruisdef.h", "-D"}, USAGE, false, "", "-D", false},
};

TEST(CommandLine, TakesTheBuildsOptionsInTheirOrder) {
    for (const BuildOptionCase& c : kBuildOptionCases) {
        std::string trace;
        for (const std::string& argument : c.arguments) trace += argument + " ";
        SCOPED_TRACE(trace);
        const CommandLine parsed = parse(c.arguments);
        EXPECT_EQ(parsed.mode, c.mode);
        if (c.mode != USAGE) {
            EXPECT_EQ(parsed.preprocess, c.preprocess);
        }
        // Rebuilds the taken options in the rows' text form, reading name and value by their
        // lengths.
        std::string options;
        for (const BuildOption& option : parsed.buildOptions) {
            options += options.empty() ? "-" : " -";
            options += option.define ? "D" : "U";
            options += std::string(option.name, option.nameLength);
            if (option.define) options += "=" + std::string(option.value, option.valueLength);
        }
        EXPECT_EQ(options, c.options);
        EXPECT_EQ(parsed.problems.badBuildOption, c.badOption);
        EXPECT_EQ(parsed.problems.buildOptionWithoutPreprocessor, c.withoutPreprocessor);
    }
}

}  // namespace
