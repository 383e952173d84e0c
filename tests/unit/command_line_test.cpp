#include "driver/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct CommandLineCase {
    std::vector<std::string> arguments;  // after the program name
    RunMode mode;
    std::string inputName;  // empty when there is none
    std::string outputLabel;
    std::string unknownOption;
};

const RunMode CONVERT = RunMode::convert;
const RunMode USAGE = RunMode::usageError;

const CommandLineCase kCases[] = {
    // The calls that build scripts have always made.
    {{"kruisdef.h", "CONV.C"}, CONVERT, "kruisdef.h", "CONV.C", ""},
    {{"kruisdef.h"}, CONVERT, "kruisdef.h", "conv.c", ""},
    {{"kruisdef.h", "CONV.C", "extra"}, CONVERT, "kruisdef.h", "CONV.C", ""},
    {{"kruisdef.h", "--help"}, CONVERT, "kruisdef.h", "--help", ""},
    // Options before the input.
    {{"--check", "kruisdef.h", "X"}, RunMode::check, "kruisdef.h", "X", ""},
    {{"--strict", "kruisdef.h"}, RunMode::strict, "kruisdef.h", "conv.c", ""},
    {{"-"}, CONVERT, "-", "conv.c", ""},
    {{"--check", "-"}, RunMode::check, "-", "conv.c", ""},
    {{"--", "-odd.h", "X"}, CONVERT, "-odd.h", "X", ""},
    {{"--", "-"}, CONVERT, "-", "conv.c", ""},
    {{"--", "--help"}, CONVERT, "--help", "conv.c", ""},
    // --help and --version win, the first of them.
    {{"-h"}, RunMode::help, "", "conv.c", ""},
    {{"--bogus", "--help", "kruisdef.h"}, RunMode::help, "", "conv.c", ""},
    {{"--check", "--strict", "--version"}, RunMode::version, "", "conv.c", ""},
    {{"--version", "--help"}, RunMode::version, "", "conv.c", ""},
    // Calls that make no call.
    {{"--bogus", "kruisdef.h"}, USAGE, "", "conv.c", "--bogus"},
    {{"-x", "--also", "kruisdef.h"}, USAGE, "", "conv.c", "-x"},
    {{"--check", "--strict", "kruisdef.h"}, USAGE, "", "conv.c", ""},
    {{"--check"}, USAGE, "", "conv.c", ""},
    {{"--"}, USAGE, "", "conv.c", ""},
};

TEST(CommandLine, TellsOptionsInputAndLabelApart) {
    for (const CommandLineCase& c : kCases) {
        std::vector<char*> argv{const_cast<char*>("tabelsmid")};
        std::string trace;
        for (const std::string& argument : c.arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
            trace += argument + " ";
        }
        SCOPED_TRACE(trace);
        const CommandLine parsed = parseCommandLine(static_cast<int>(argv.size()), argv.data());
        EXPECT_EQ(parsed.mode, c.mode);
        EXPECT_EQ(parsed.inputName ? parsed.inputName : "", c.inputName);
        EXPECT_EQ(parsed.outputLabel, c.outputLabel);
        EXPECT_EQ(parsed.unknownOption ? parsed.unknownOption : "", c.unknownOption);
        EXPECT_FALSE(parsed.noArguments);
    }
}

TEST(CommandLine, NoArgumentsAtAllIsTheDoubleClickedProgram) {
    char* argv[] = {const_cast<char*>("tabelsmid")};
    const CommandLine parsed = parseCommandLine(1, argv);
    EXPECT_EQ(parsed.mode, RunMode::usageError);
    EXPECT_TRUE(parsed.noArguments);
}

}  // namespace
