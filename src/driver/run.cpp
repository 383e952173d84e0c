#include "driver/run.h"

#include "defines/header_check.h"
#include "defines/header_reader.h"
#include "defines/kept_macros.h"
#include "defines/pre_check.h"
#include "driver/command_line.h"
#include "driver/exit_status.h"
#include "io/files.h"
#include "io/messages.h"
#include "io/text_input.h"
#include "io/text_output.h"
#include "platform/platform.h"
#include "tables/table_fill.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// The file the conversion appends to, always in the working directory; the
// output label only names it in messages.
const char kOutputFileName[] = "conv.c";

// How messages name a header read from standard input ("-").
const char kStandardInputName[] = "(standaardinvoer)";

// The header of a run, open, and how messages name it.
struct RunInput {
    InputFile file;
    TextInput text;
    const char* name;
};

// Says on standard error why the file name could not be opened or created,
// after the message on standard output that it could not.
void tellWhy(const char* name, SystemError error) {
    const std::string why = describeSystemError(error);
    writeErrorLine(formatMessage("Tabelsmid: %s: %s\n", name, why.c_str()).c_str());
}

// The file that messages name label could not be opened: the message, and
// why (the file itself named by fileName, as the system knows it).
PassResult reportOpenFailure(const char* label, const char* fileName, SystemError error) {
    reportDiagnostic(openFailureDiagnostic(label));
    tellWhy(fileName, error);
    return PassResult{PassOutcome::openFailed, 1, ConvFate::untouched};
}

// Opens conv.c and appends to it what fill writes, all or nothing.
template <typename Fill>
PassResult appendToConvC(const char* outputLabel, Fill fill) {
    SystemError error = 0;
    FILE* file = openOutputFile(kOutputFileName, error);
    if (file == nullptr) return reportOpenFailure(outputLabel, kOutputFileName, error);
    TextOutput output;
    initTextOutput(output, file);
    return finishTableFill(output, fill(textOutputStream(output)), outputLabel);
}

// Opens conv.c and appends the conversion of input to it, all or nothing.
PassResult appendConversion(RunInput& input, const char* outputLabel) {
    return appendToConvC(outputLabel, [&](const OutputStream& output) {
        return writeTableFill(input.text, output, input.name, outputLabel);
    });
}

// --preprocess: reads input as the compiler does with options, and appends
// what the compiler keeps to conv.c, after the check before conversion has
// judged it: a header of which nothing of signal groups is kept, or that the
// reading cannot follow, leaves conv.c as it was.
PassResult convertWhatTheCompilerKeeps(RunInput& input, const CommandLine& commandLine) {
    KeptHeader header;
    const PassResult read = readKeptMacros(input.text, input.name, commandLine.buildOptions, header);
    if (read.outcome != PassOutcome::passed) return read;
    for (const UnfitMacro& macro : header.unfit)
        reportDiagnostic(unfitMacroDiagnostic(input.name, header, macro));
    const long long errors = static_cast<long long>(header.unfit.size());
    const auto keeps = [&](DefineKind kind) {
        return std::any_of(header.kept.begin(), header.kept.end(),
                           [kind](const KeptMacro& macro) { return macro.kind == kind; });
    };
    if (header.empty || !keeps(DefineKind::signalGroup)) {
        reportDiagnostic(header.empty ? headerEmptyDiagnostic(input.name)
                                      : signalGroupsMissingDiagnostic(input.name));
        return PassResult{PassOutcome::refused, errors, ConvFate::untouched};
    }
    if (!keeps(DefineKind::detector)) reportDiagnostic(detectorsMissingDiagnostic(input.name));
    const char* const outputLabel = commandLine.outputLabel;
    return appendToConvC(outputLabel, [&](const OutputStream& output) {
        return writeKeptTables(header.kept, errors, output, outputLabel);
    });
}

// The two passes of a conversion: the check before conversion, and the
// conversion when the check lets it run.
PassResult checkThenConvert(RunInput& input, const char* outputLabel) {
    const PassResult check = preCheckInput(input.text, input.name);
    if (check.outcome != PassOutcome::passed) return check;
    return appendConversion(input, outputLabel);
}

// After a first reading whose result was firstReading, the header could not
// be read again from its start.
PassResult reportCannotReadAgain(const RunInput& input, const PassResult& firstReading) {
    const bool copyFailed = firstReading.outcome == PassOutcome::copyFailed;
    reportDiagnostic(copyFailed ? copyNotWrittenDiagnostic(input.name)
                                : cannotReadAgainDiagnostic(input.name));
    return PassResult{copyFailed ? PassOutcome::copyFailed : PassOutcome::readFailed, 1,
                      ConvFate::untouched};
}

long discardMessage(void*, const char*, size_t length) { return static_cast<long>(length); }

// The check of a whole header that commandLine asks for: beside the
// conversion, or (--preprocess) of what the compiler keeps.
PassResult checkHeader(RunInput& input, const CommandLine& commandLine) {
    if (commandLine.preprocess)
        return checkKeptMacros(input.text, input.name, commandLine.buildOptions);
    return checkWholeHeader(input.text, input.name, commandLine.buildOptions);
}

// The conversion that commandLine asks for.
PassResult convert(RunInput& input, const CommandLine& commandLine) {
    if (commandLine.preprocess) return convertWhatTheCompilerKeeps(input, commandLine);
    return checkThenConvert(input, commandLine.outputLabel);
}

// Judges the whole header first, without a word; converts a clean one, and
// answers any other exactly as --check does, but for a header it could not
// read to its end, which it reports alone. (Judging it twice, rather than
// holding its messages, keeps memory bounded.)
PassResult convertStrictly(RunInput& input, const CommandLine& commandLine) {
    const OutputStream silence{nullptr, discardMessage};
    redirectMessages(&silence);
    const PassResult silent = checkHeader(input, commandLine);
    redirectMessages(nullptr);
    // Its message went with the silence, and a second reading need not fail
    // where this one did: it would judge a header it never saw the same.
    if (silent.outcome == PassOutcome::readFailed) {
        reportDiagnostic(readFailedDiagnostic(input.name));
        return PassResult{PassOutcome::readFailed, 1, ConvFate::untouched};
    }
    if (!rewindTextInput(input.text)) return reportCannotReadAgain(input, silent);
    if (silent.outcome == PassOutcome::passed && silent.count == 0)
        return convert(input, commandLine);
    PassResult reported = checkHeader(input, commandLine);
    if (reported.outcome == PassOutcome::passed) reported.outcome = PassOutcome::refused;
    if (reported.count == 0) reported.count = silent.count;
    return reported;
}

PassResult runOnHeader(const CommandLine& commandLine) {
    RunInput input;
    const char* const path = commandLine.inputPath;
    input.name = std::strcmp(path, "-") == 0 ? kStandardInputName : path;
    // Only --check reads the header once; the other modes read it again
    // from its start, so a pipe is copied as it is read: whole for --strict,
    // whose two checks must see the same bytes, also where the conversion
    // does not look (past a Ctrl-Z, far into a long line).
    InputCopy copy = InputCopy::shortened;
    if (commandLine.mode == RunMode::check) copy = InputCopy::none;
    if (commandLine.mode == RunMode::convert && commandLine.preprocess) copy = InputCopy::none;
    if (commandLine.mode == RunMode::strict) copy = InputCopy::whole;
    if (!openInputFile(path, copy, input.file))
        return reportOpenFailure(input.name, input.name, input.file.openError);
    initTextInput(input.text, inputFileSource(input.file));
    PassResult result{};
    switch (commandLine.mode) {
    case RunMode::check: result = checkHeader(input, commandLine); break;
    case RunMode::strict: result = convertStrictly(input, commandLine); break;
    default: result = convert(input, commandLine); break;
    }
    // The scratch copy's folder, where it could not be created.
    if (input.file.copyNotCreated && result.outcome == PassOutcome::copyFailed)
        tellWhy(scratchFolder().c_str(), input.file.copyError);
    closeInputFile(input.file);
    return result;
}

// Says on standard error what became of conv.c, after a plain or strict
// run that did not end with success.
void tellWhatBecameOfConvC(const PassResult& result) {
    switch (result.conv) {
    case ConvFate::untouched: writeErrorLine("Tabelsmid: conv.c is niet gewijzigd\n"); return;
    case ConvFate::complete: writeErrorLine("Tabelsmid: conv.c is volledig aangevuld\n"); return;
    case ConvFate::cutBack:
        writeErrorLine("Tabelsmid: conv.c kon niet volledig worden geschreven en is teruggezet\n");
        return;
    case ConvFate::writeFailed:  // not closed: never cut back
    case ConvFate::notCutBack:
        writeErrorLine(
            "Tabelsmid: conv.c kon niet volledig worden geschreven en kon niet worden "
            "teruggezet\n");
        return;
    case ConvFate::incomplete: break;
    }
    const std::string line =
        formatMessage("Tabelsmid: conv.c is aangevuld, maar niet volledig: %lld %s\n", result.count,
                      result.count == 1 ? "fout" : "fouten");
    writeErrorLine(line.c_str());
}

// Whether the run appends to conv.c (unless the header is refused).
bool appends(const CommandLine& commandLine) {
    return commandLine.mode == RunMode::convert || commandLine.mode == RunMode::strict;
}

// Says on standard error, before the run, what a call may be taken to ask
// and does not: a label with a folder in it names no file there, and the
// arguments after the label are ignored.
void tellWhatTheArgumentsDoNotDo(const CommandLine& commandLine) {
    if (appends(commandLine) && namesAFolder(commandLine.outputLabel))
        writeErrorLine(formatMessage("Tabelsmid: conv.c wordt in de werkmap geschreven; %s is "
                                     "alleen de naam in meldingen\n",
                                     commandLine.outputLabel)
                           .c_str());
    for (const char* argument : commandLine.ignored)
        writeErrorLine(formatMessage("Tabelsmid: genegeerd: %s\n", argument).c_str());
}

}  // namespace

Diagnostic openFailureDiagnostic(const char* name) {
    return sentenceDiagnostic(name, 204,
                              formatMessage("Het bestand '%s' kon niet worden geopend.", name));
}

int runTabelsmid(int argc, char** argv) {
    const CommandLine commandLine = parseCommandLine(argc, argv);
    setMessageForm(commandLine.messageForm);
    int status = kStatusSuccess;
    PassResult result{PassOutcome::passed, 0, ConvFate::untouched};
    switch (commandLine.mode) {
    case RunMode::help: writeHelp(); break;
    case RunMode::version: writeVersion(); break;
    case RunMode::usageError:
        answerUsageError(commandLine);
        status = kStatusUsageError;
        break;
    default:
        tellWhatTheArgumentsDoNotDo(commandLine);
        result = runOnHeader(commandLine);
        status = exitStatusFor(result);
        break;
    }
    // A reader that left early, or a full disk, must not pass for success.
    if (!finishMessages()) {
        writeErrorLine("Tabelsmid: de meldingen konden niet volledig worden geschreven\n");
        status = statusWithLostMessages(status);
    }
    if (appends(commandLine) && status != kStatusSuccess) tellWhatBecameOfConvC(result);
    return status;
}
