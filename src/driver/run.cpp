#include "driver/run.h"

#include "defines/header_check.h"
#include "defines/pre_check.h"
#include "driver/command_line.h"
#include "driver/exit_status.h"
#include "io/files.h"
#include "io/messages.h"
#include "io/text_input.h"
#include "io/text_output.h"
#include "tables/table_fill.h"

namespace {

// The file the conversion appends to, always in the working directory; the
// output label only names it in messages.
const char kOutputFileName[] = "conv.c";

// The header of a run, open, and how messages name it.
struct RunInput {
    InputFile file;
    TextInput text;
    const char* name;
};

int reportOpenFailure(const char* name) {
    writeMessage(formatMessage("Het bestand '%s' kon niet worden geopend.\n", name));
    return kStatusFileProblem;
}

// Opens conv.c and appends the conversion of input to it: returns the exit
// status.
int appendConversion(RunInput& input, const char* outputLabel) {
    FILE* file = openOutputFile(kOutputFileName);
    if (file == nullptr) return reportOpenFailure(outputLabel);
    TextOutput output;
    initTextOutput(output, file);
    long long errorCount =
        writeTableFill(input.text, textOutputStream(output), input.name, outputLabel);
    // What was buffered reaches the disk only now: a full disk shows here.
    if (closeTextOutput(output) != 0) {
        writeMessage(formatMessage("%s : Het bestand conv.c kon niet volledig worden geschreven\n",
                                   outputLabel));
        ++errorCount;
    }
    return statusForCount(errorCount);
}

// The two passes of a conversion: the check before conversion, and the
// conversion when the check lets it run. Returns the exit status.
int checkThenConvert(RunInput& input, const char* outputLabel) {
    long long problemCount = 0;
    if (preCheckInput(input.text, input.name, problemCount))
        return appendConversion(input, outputLabel);
    // A failed scratch copy is a problem of the disk, not of the header.
    return input.file.copyFailed ? kStatusFileProblem : statusForRefusal(problemCount);
}

int reportCannotReadAgain(const RunInput& input) {
    writeMessage(formatMessage(input.file.copyFailed
                                   ? "De tijdelijke kopie van %s kon niet worden geschreven.\n"
                                   : "Het bestand %s kan niet opnieuw vanaf het begin worden "
                                     "gelezen.\n",
                               input.name));
    return kStatusFileProblem;
}

long discardMessage(void*, const char*, size_t length) { return static_cast<long>(length); }

// Judges the whole header first, without a word; converts a clean one as a
// plain call does, and answers any other exactly as --check does. (Judging
// it twice, rather than holding its messages, keeps memory bounded.)
int convertStrictly(RunInput& input, const char* outputLabel) {
    const OutputStream silence{nullptr, discardMessage};
    redirectMessages(&silence);
    const long long findings = checkWholeHeader(input.text, input.name);
    redirectMessages(nullptr);
    if (rewindTextInput(input.text) != 0) return reportCannotReadAgain(input);
    if (findings == 0) return checkThenConvert(input, outputLabel);
    const long long reported = checkWholeHeader(input.text, input.name);
    return statusForCount(reported > 0 ? reported : findings);
}

int runOnHeader(const CommandLine& commandLine) {
    RunInput input;
    input.name = commandLine.inputName;
    // Only --check reads the header once; the other modes read it again
    // from its start, so a pipe is copied as it is read.
    const bool readTwice = commandLine.mode != RunMode::check;
    if (!openInputFile(input.name, readTwice, input.file)) return reportOpenFailure(input.name);
    initTextInput(input.text, inputFileSource(input.file));
    int status = kStatusSuccess;
    switch (commandLine.mode) {
    case RunMode::check: status = statusForCount(checkWholeHeader(input.text, input.name)); break;
    case RunMode::strict: status = convertStrictly(input, commandLine.outputLabel); break;
    default: status = checkThenConvert(input, commandLine.outputLabel); break;
    }
    closeInputFile(input.file);
    return status;
}

int runCommand(const CommandLine& commandLine) {
    switch (commandLine.mode) {
    case RunMode::help: writeHelp(); return kStatusSuccess;
    case RunMode::version: writeVersion(); return kStatusSuccess;
    case RunMode::usageError: answerUsageError(commandLine); return kStatusUsageError;
    default: return runOnHeader(commandLine);
    }
}

}  // namespace

int runTabelsmid(int argc, char** argv) {
    const int status = runCommand(parseCommandLine(argc, argv));
    // A reader that left early, or a full disk, must not pass for success.
    if (finishMessages()) return status;
    writeErrorLine("Tabelsmid: de meldingen konden niet volledig worden geschreven\n");
    return statusWithLostMessages(status);
}
