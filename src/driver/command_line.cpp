#include "driver/command_line.h"

#include "io/messages.h"
#include "platform/platform.h"

#include <cstring>

namespace {

// The output label when the call names none: the file that is written.
const char kDefaultOutputLabel[] = "conv.c";

bool isOption(const char* argument) { return argument[0] == '-' && argument[1] != '\0'; }
bool is(const char* argument, const char* option) { return std::strcmp(argument, option) == 0; }

struct Options {
    RunMode informational = RunMode::convert;  // help or version, the first given
    int modes = 0;                             // --check and --strict given
    RunMode mode = RunMode::convert;
    const char* unknown = nullptr;
};

void takeOption(Options& options, const char* option) {
    if (is(option, "-h") || is(option, "--help") || is(option, "--version")) {
        if (options.informational == RunMode::convert)
            options.informational = is(option, "--version") ? RunMode::version : RunMode::help;
    } else if (is(option, "--check") || is(option, "--strict")) {
        ++options.modes;
        options.mode = is(option, "--check") ? RunMode::check : RunMode::strict;
    } else if (options.unknown == nullptr) {
        options.unknown = option;
    }
}

CommandLine usageError(const char* unknownOption, bool noArguments) {
    return CommandLine{RunMode::usageError, nullptr, kDefaultOutputLabel, unknownOption,
                       noArguments};
}

}  // namespace

CommandLine parseCommandLine(int argc, char** argv) {
    if (argc < 2) return usageError(nullptr, true);
    Options options;
    int next = 1;
    for (; next < argc && isOption(argv[next]); ++next) {
        if (is(argv[next], "--")) {
            ++next;
            break;
        }
        takeOption(options, argv[next]);
    }
    // --help and --version answer whatever else stands.
    if (options.informational != RunMode::convert)
        return CommandLine{options.informational, nullptr, kDefaultOutputLabel, nullptr, false};
    if (options.unknown != nullptr || options.modes > 1 || next >= argc)
        return usageError(options.unknown, false);
    const char* outputLabel = next + 1 < argc ? argv[next + 1] : kDefaultOutputLabel;
    return CommandLine{options.mode, argv[next], outputLabel, nullptr, false};
}

void writeHelp() {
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
        "  %s [--check | --strict] [--] <invoer> [<uitvoer>]\n"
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
        "  --           einde van de opties (voor een invoer die met - begint)\n"
        "  -h, --help   toon deze tekst\n"
        "  --version    toon het versienummer\n"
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

void answerUsageError(const CommandLine& commandLine) {
    if (commandLine.unknownOption != nullptr)
        writeMessage(formatMessage("Onbekende optie: %s\n", commandLine.unknownOption));
    writeMessage("TABELSMID.EXE  versie " TABELSMID_VERSION "\n");
    writeMessage("Genereer het blok, signaalgroep en detectornummer conversie bestand\n");
    writeMessage("\n");
    writeMessage("gebruik   : TABELSMID <invoer> <uitvoer>\n");
    writeMessage("voorbeeld : TABELSMID KRUISDEF.H CONV.C\n");
    // Only the double-clicked program, which has no console to read, gets a
    // box (where the system has one).
    if (commandLine.noArguments && showMessageBox("opstart parameter verkeerd\n")) return;
    writeErrorLine("Tabelsmid: opstart parameter verkeerd\n");
}
