#include "driver/run.h"

#include "defines/pre_check.h"
#include "driver/exit_status.h"
#include "io/files.h"
#include "io/messages.h"
#include "io/text_input.h"
#include "io/text_output.h"
#include "platform/platform.h"
#include "tables/table_fill.h"

namespace {

// The file the conversion appends to, always in the working directory; the
// second argument only names it in messages.
const char kOutputFileName[] = "conv.c";

int answerWithUsage() {
    writeMessage("TABELSMID.EXE  versie " TABELSMID_VERSION "\n");
    writeMessage("Genereer het blok, signaalgroep en detectornummer conversie bestand\n");
    writeMessage("\n");
    writeMessage("gebruik   : TABELSMID <invoer> <uitvoer>\n");
    writeMessage("voorbeeld : TABELSMID KRUISDEF.H CONV.C\n");
    showUsageError("opstart parameter verkeerd\n");
    return kStatusUsageAnswered;
}

void reportOpenFailure(const char* name) {
    writeMessage(formatMessage("Het bestand '%s' kon niet worden geopend.", name));
}

// Opens conv.c and appends the conversion of input to it: returns the exit
// status.
int appendConversion(TextInput& input, const char* inputName, const char* outputLabel) {
    FILE* file = openOutputFile(kOutputFileName);
    if (file == nullptr) {
        reportOpenFailure(outputLabel);
        return kStatusOpenFailed;
    }
    TextOutput output;
    initTextOutput(output, file);
    long long errorCount = writeTableFill(input, textOutputStream(output), inputName, outputLabel);
    // What was buffered reaches the disk only now: a full disk shows here.
    if (closeTextOutput(output) != 0) {
        writeMessage(formatMessage("%s : Het bestand conv.c kon niet volledig worden geschreven\n",
                                   outputLabel));
        ++errorCount;
    }
    return statusForConversion(errorCount);
}

// The two passes over the open header: the check before conversion, and the
// conversion when the check lets it run. Returns the exit status.
int checkThenConvert(TextInput& input, const char* inputName, const char* outputLabel) {
    long long problemCount = 0;
    if (!preCheckInput(input, inputName, problemCount)) return statusForRefusal(problemCount);
    return appendConversion(input, inputName, outputLabel);
}

}  // namespace

int runTabelsmid(int argc, char** argv) {
    if (argc < 2) return answerWithUsage();
    const char* inputName = argv[1];
    const char* outputLabel = argc > 2 ? argv[2] : "(null)";

    InputFile file;
    if (!openInputFile(inputName, file)) {
        reportOpenFailure(inputName);
        return kStatusOpenFailed;
    }
    TextInput input;
    initTextInput(input, inputFileSource(file));
    const int status = checkThenConvert(input, inputName, outputLabel);
    closeInputFile(file);
    return status;
}
