/*
 * Turns argc and argv into a CommandLine and writes the help, version and usage-error texts. A
 * first loop takes options up to the input path or "--". A second loop, after the input, takes
 * known options wherever they stand, the first other argument as the output label and the rest as
 * ignored. The flags and the first instance of each usage problem gather in a local Options
 * record, and modeOf folds them into one RunMode in which help or version outrank every problem.
 */
#include "driver/command_line.h"

#include "io/messages.h"
#include "platform/platform.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The output label when the call names none: the file that is written.
const char kDefaultOutputLabel[] = "conv.c";

// A lone "-" is no option, so it reaches the input slot as standard input; an empty argument is
// none either, since its first character is '\0'.
bool isOption(const char* argument) { return argument[0] == '-' && argument[1] != '\0'; }
bool is(const char* argument, const char* option) { return std::strcmp(argument, option) == 0; }
bool startsWith(const char* argument, const char* prefix) {
    // strncmp is bounded by the prefix length, so "--format=gnu" starts with "--format=", but
    // "--format" does not, because its ninth character is '\0', not '='.
    return std::strncmp(argument, prefix, std::strlen(prefix)) == 0;
}

const char kFormatOption[] = "--format";
const char kFormatPrefix[] = "--format=";

// The options given, in the order they came.
struct Options {
    // Stays convert until the first -h, --help or --version; later ones leave it as it is.
    RunMode informational = RunMode::convert;  // help or version, the first given
    bool check = false;
    bool strict = false;
    bool preprocess = false;
    BuildOptions buildOptions;
    MessageForm form = MessageForm::classic;
    UsageProblems problems{};
};

// -D and -U, with their name in the same argument or the next.
bool isBuildOption(const char* argument) {
    // Any second character D or U matches, so "-D", "-DX=1" and "-Ufoo" are all build options, and
    // their name is judged later.
    return argument[0] == '-' && (argument[1] == 'D' || argument[1] == 'U');
}

bool isKnownOption(const char* argument) {
    for (const char* option :
         {"--check", "--strict", "--preprocess", "--help", "-h", "--version", kFormatOption})
        if (is(argument, option)) return true;
    // Any "--format=..." and any -D or -U count as known, so a bad value after the input becomes a
    // usage problem instead of the label.
    return startsWith(argument, kFormatPrefix) || isBuildOption(argument);
}

// Takes -D or -U at argv[next - 1] (its name in it, or in argv[next]):
// returns the index of the next argument.
int takeBuildOption(Options& options, int argc, char** argv, int next) {
    const char* const option = argv[next - 1];
    const bool define = option[1] == 'D';
    std::string spelled = option;  // as the usage error names it
    const char* text = option + 2;
    // A bare "-D" takes the next argument as its name even when that begins with '-'; for "-D"
    // "X=1", spelled becomes "-D X=1". At the end of argv, text stays empty.
    if (*text == '\0' && next < argc) {
        text = argv[next++];
        spelled = spelled + " " + text;
    }
    BuildOption read{};
    // An empty name is rejected before readBuildOption sees it, and only the first rejected option
    // is kept.
    if (*text != '\0' && readBuildOption(text, define, read))
        options.buildOptions.push_back(read);
    else if (options.problems.badBuildOption.empty())
        options.problems.badBuildOption = spelled;
    return next;
}

void takeFormat(Options& options, const char* value) {
    if (is(value, "classic"))
        options.form = MessageForm::classic;
    else if (is(value, "gnu"))
        options.form = MessageForm::gnu;
    else if (is(value, "msvc"))
        options.form = MessageForm::msvc;
    else if (options.problems.badFormat == nullptr)
        options.problems.badFormat = value;
}

// Takes the option at argv[next], and the value after "--format": returns
// the index of the next argument.
int takeOption(Options& options, int argc, char** argv, int next) {
    const char* const option = argv[next++];
    if (is(option, "-h") || is(option, "--help") || is(option, "--version")) {
        // The first informational option wins: "--version --help" gives version.
        if (options.informational == RunMode::convert)
            options.informational = is(option, "--version") ? RunMode::version : RunMode::help;
    } else if (is(option, "--check")) {
        options.check = true;
    } else if (is(option, "--strict")) {
        options.strict = true;
    } else if (is(option, "--preprocess")) {
        options.preprocess = true;
    } else if (isBuildOption(option)) {
        next = takeBuildOption(options, argc, argv, next);
    } else if (startsWith(option, kFormatPrefix)) {
        // sizeof counts the terminating '\0', so subtracting 1 skips exactly the nine characters
        // of "--format="; "--format=gnu" passes "gnu".
        takeFormat(options, option + sizeof kFormatPrefix - 1);
    } else if (is(option, kFormatOption)) {
        // The next argument is taken as the value even when it looks like an option; "--format" as
        // the last argument is a problem of its own.
        if (next < argc)
            takeFormat(options, argv[next++]);
        else
            options.problems.formatWithoutValue = true;
    } else if (options.problems.unknownOption == nullptr) {
        // Only the first unknown option is kept, as a pointer into argv.
        options.problems.unknownOption = option;
    }
    return next;
}

RunMode modeOf(const Options& options, const char* inputPath) {
    // Help or version is answered even with a missing input or bad options.
    if (options.informational != RunMode::convert) return options.informational;
    const UsageProblems& problems = options.problems;
    // Any one problem, or a missing input, makes the whole call a usage error; check and strict
    // are tested here directly, because the checkAndStrict field is set only after modeOf's inputs
    // are gathered in parseCommandLine.
    if (problems.unknownOption != nullptr || problems.badFormat != nullptr ||
        problems.formatWithoutValue || (options.check && options.strict) || inputPath == nullptr ||
        !problems.badBuildOption.empty() || problems.buildOptionWithoutPreprocessor)
        return RunMode::usageError;
    if (options.check) return RunMode::check;
    return options.strict ? RunMode::strict : RunMode::convert;
}

}  // namespace

CommandLine parseCommandLine(int argc, char** argv) {
    // Starts as a usage error with the default label; with no arguments it is returned as it
    // stands, with only noArguments set.
    CommandLine commandLine{RunMode::usageError, false, {}, nullptr, kDefaultOutputLabel,
                            MessageForm::classic, {},    UsageProblems{}};
    if (argc < 2) {
        commandLine.problems.noArguments = true;
        return commandLine;
    }
    Options options;
    int next = 1;
    bool optionsEnded = false;
    // Stops at the first argument that is no option, which becomes the input; "--" is consumed and
    // sets optionsEnded, so the argument after it is the input even when it begins with '-'.
    while (next < argc && isOption(argv[next])) {
        if (is(argv[next], "--")) {
            ++next;
            optionsEnded = true;
            break;
        }
        next = takeOption(options, argc, argv, next);
    }
    // When the arguments ran out among the options, inputPath stays nullptr and the input counts
    // as missing.
    if (next < argc) commandLine.inputPath = argv[next++];
    // After the input: options wherever they stand, the label, the ignored.
    const char* label = nullptr;
    while (next < argc) {
        // After "--", even a known option becomes the label or is ignored.
        if (!optionsEnded && isKnownOption(argv[next]))
            next = takeOption(options, argc, argv, next);
        else if (label == nullptr)
            label = argv[next++];
        else
            commandLine.ignored.push_back(argv[next++]);
    }
    if (label != nullptr) commandLine.outputLabel = label;
    // Set after both loops, so --check and --strict conflict on either side of the input.
    options.problems.checkAndStrict = options.check && options.strict;
    options.problems.inputMissing = commandLine.inputPath == nullptr;
    // The compiler's reading takes the build's options; the conversion of
    // every define as it stands has none to take.
    options.problems.buildOptionWithoutPreprocessor =
        !options.buildOptions.empty() && !options.check && !options.strict && !options.preprocess;
    commandLine.mode = modeOf(options, commandLine.inputPath);
    commandLine.messageForm = options.form;
    commandLine.preprocess = options.preprocess;
    commandLine.buildOptions = options.buildOptions;
    commandLine.problems = options.problems;
    // Help, version and usage errors carry no input path, so no caller opens one.
    if (commandLine.mode != RunMode::convert && commandLine.mode != RunMode::check &&
        commandLine.mode != RunMode::strict)
        commandLine.inputPath = nullptr;
    return commandLine;
}

void writeHelp() {
    // The same name fills each of the four %s in the text.
    const std::string name = programName();  // as it is typed on this system
    writeMessage(formatMessage(
        "%s " TABELSMID_VERSION
        " - vult de conversietabellen van een verkeersregeling\n"
        "\n"
        "Leest de defines van signaalgroepen en detectoren uit een header (meestal\n"
        "kruisdef.h) en voegt de statements die convSGItoSGN, convDTItoSGN en\n"
        "convDTItoDTN vullen, met de sluitende accolade van convFillTables, toe aan\n"
        "conv.c in de huidige map.\n"
        "\n"
        "Gebruik:\n"
        "  %s [--check | --strict] [--preprocess] [-D NAAM[=WAARDE]] [-U NAAM]\n"
        "            [--format=VORM] [--] <invoer> [<uitvoer>]\n"
        "  %s --help\n"
        "  %s --version\n"
        "\n"
        "  <invoer>     de header; - leest standaardinvoer\n"
        "  <uitvoer>    de naam van conv.c in meldingen (standaard conv.c); er wordt\n"
        "               altijd naar conv.c geschreven\n"
        "\n"
        "Opties:\n"
        "  --check      controleer de hele header en schrijf niets: fouten, dubbele\n"
        "               signaalgroepen, detectoren en indexen, defines die niet\n"
        "               gelezen worden\n"
        "  --strict     controleer eerst als --check; zet alleen een foutloze header om\n"
        "  --preprocess lees de header zoals de compiler (commentaar, voorwaarden,\n"
        "               #undef) en zet om wat de compiler overhoudt\n"
        "  -D NAAM[=WAARDE], -U NAAM\n"
        "               definieer of vergeet NAAM voor de header, zoals de compiler van\n"
        "               de build; alleen met --check, --strict of --preprocess\n"
        "  --format=VORM\n"
        "               de vorm van de meldingen: classic (standaard), gnu\n"
        "               (bestand:regel: error: ...) of msvc (bestand(regel): error TS...)\n"
        "  --           einde van de opties (voor een invoer die met - begint)\n"
        "  -h, --help   toon deze tekst\n"
        "  --version    toon het versienummer en de licentie\n"
        "\n"
        "Exitstatus:\n"
        "  0            omgezet zonder fouten; bij --check: niets gevonden\n"
        "  1            een bestand kon niet worden geopend, of verkeerde parameters\n"
        "  n            het aantal fouten of meldingen; conv.c is dan niet of niet\n"
        "               volledig aangevuld (buiten Windows hoogstens 255)\n"
        "\n"
        "Handleiding: man tabelsmid; voor Windows tabelsmid.html in het zip-bestand\n",
        name.c_str(), name.c_str(), name.c_str(), name.c_str()));
}

// TABELSMID_COPYRIGHT is the year and holder of LICENSE's copyright line.
void writeVersion() {
    writeMessage("tabelsmid " TABELSMID_VERSION "\n");
    writeMessage("Copyright (c) " TABELSMID_COPYRIGHT "\n");
    writeMessage("License MIT: see the LICENSE file.\n");
    writeMessage("This is free software: you are free to change and redistribute it.\n");
    writeMessage("There is NO WARRANTY, to the extent permitted by law.\n");
}

namespace {

bool fileExists(const char* path) {
    // A file counts as existing when it can be opened for reading.
    if (FILE* file = std::fopen(path, "rb")) {
        std::fclose(file);
        return true;
    }
    return false;
}

// What is wrong with the arguments, one line each, on standard error.
void explainUsageError(const UsageProblems& problems) {
    if (problems.checkAndStrict) writeErrorLine("Tabelsmid: --check en --strict gaan niet samen\n");
    if (problems.badFormat != nullptr || problems.formatWithoutValue)
        writeErrorLine("Tabelsmid: --format kent classic, gnu en msvc\n");
    if (problems.inputMissing) writeErrorLine("Tabelsmid: de invoer ontbreekt\n");
    if (!problems.badBuildOption.empty())
        writeErrorLine(formatMessage("Tabelsmid: %s: verwacht -D NAAM, -D NAAM=WAARDE of -U NAAM\n",
                                     problems.badBuildOption.c_str())
                           .c_str());
    if (problems.buildOptionWithoutPreprocessor)
        writeErrorLine("Tabelsmid: -D en -U gaan alleen samen met --check, --strict of --preprocess\n");
    // An unknown option that names a readable file was most likely an input beginning with '-', so
    // the hint to use "--" is given only then.
    if (problems.unknownOption != nullptr && fileExists(problems.unknownOption))
        writeErrorLine("Tabelsmid: gebruik -- voor een invoer die met - begint\n");
    const std::string seeHelp =
        formatMessage("Tabelsmid: zie %s --help\n", std::string(programName()).c_str());
    writeErrorLine(seeHelp.c_str());
}

}  // namespace

void answerUsageError(const CommandLine& commandLine) {
    const UsageProblems& problems = commandLine.problems;
    if (problems.unknownOption != nullptr)
        writeMessage(formatMessage("Onbekende optie: %s\n", problems.unknownOption));
    // The banner and old usage lines are written for every usage error, after the unknown option
    // if there was one.
    writeMessage("TABELSMID.EXE  versie " TABELSMID_VERSION "\n");
    writeMessage("Genereer het blok, signaalgroep en detectornummer conversie bestand\n");
    writeMessage("\n");
    writeMessage("gebruik   : TABELSMID <invoer> <uitvoer>\n");
    writeMessage("voorbeeld : TABELSMID KRUISDEF.H CONV.C\n");
    // Only the double-clicked program, which has no console to read, gets a
    // box (where the system has one).
    if (problems.noArguments && showMessageBox("opstart parameter verkeerd\n")) return;
    writeErrorLine("Tabelsmid: opstart parameter verkeerd\n");
    // Without arguments there is nothing more to explain than the one line.
    if (!problems.noArguments) explainUsageError(problems);
}
