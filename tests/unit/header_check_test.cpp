#include "defines/header_check.h"

#include "memory_streams.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct CheckCase {
    const char* name;
    std::string header;
    std::string messages;  // everything --check writes, summary included
    long long count;
};

const CheckCase kCases[] = {
    {"clean header", "/* k */\n#define SG01 1\n#define SG01_1 1\n#define SG02 2\n",
     "k.h : 2 signaalgroepen, 1 detectoren, 0 meldingen\n", 0},
    {"signal group defined twice, also with three digits",
     "#define SG01 1\n#define SG02 2\n#define SG001 3\n#define SG01_1 1\n",
     "k.h (3) : Signaalgroep 1 is al gedefinieerd op regel 1\n"
     "k.h : 3 signaalgroepen, 1 detectoren, 1 meldingen\n",
     1},
    {"detector defined twice, in three spellings",
     "#define SG03 1\n#define SG03_1 1\n#define SG03_01 2\n#define SG003_1 3\n",
     "k.h (3) : Detector 1 van signaalgroep 3 is al gedefinieerd op regel 2\n"
     "k.h (4) : Detector 1 van signaalgroep 3 is al gedefinieerd op regel 2\n"
     "k.h : 1 signaalgroepen, 3 detectoren, 2 meldingen\n",
     2},
    {"signal-group index given twice", "#define SG01 7\n#define SG02 7\n#define SG01_1 1\n",
     "k.h (2) : Index 7 is al gegeven aan signaalgroep 1 op regel 1\n"
     "k.h : 2 signaalgroepen, 1 detectoren, 1 meldingen\n",
     1},
    {"detector index given twice", "#define SG01 1\n#define SG01_1 9\n#define SG01_2 9\n",
     "k.h (3) : Index 9 is al gegeven aan detector 1 van signaalgroep 1 op regel 2\n"
     "k.h : 1 signaalgroepen, 2 detectoren, 1 meldingen\n",
     1},
    {"defined twice and sharing an index: only defined twice",
     "#define SG01 1\n#define SG01 1\n#define SG01_1 1\n",
     "k.h (2) : Signaalgroep 1 is al gedefinieerd op regel 1\n"
     "k.h : 2 signaalgroepen, 1 detectoren, 1 meldingen\n",
     1},
    {"a reported define still takes its index",
     "#define SG01 1\n#define SG01 2\n#define SG02 2\n#define SG01_1 1\n",
     "k.h (2) : Signaalgroep 1 is al gedefinieerd op regel 1\n"
     "k.h (3) : Index 2 is al gegeven aan signaalgroep 1 op regel 2\n"
     "k.h : 3 signaalgroepen, 1 detectoren, 2 meldingen\n",
     2},
    {"a signal group and a detector may share an index", "#define SG01 5\n#define SG01_1 5\n",
     "k.h : 1 signaalgroepen, 1 detectoren, 0 meldingen\n", 0},
    {"detector before its signal group", "#define SG04_1 1\n#define SG04 4\n",
     "k.h : 1 signaalgroepen, 1 detectoren, 0 meldingen\n", 0},
    {"detector whose signal group never appears, twice",
     "#define SG01 1\n#define SG07_2 1\n#define SG07_2 2\n",
     "k.h (3) : Detector 2 van signaalgroep 7 is al gedefinieerd op regel 2\n"
     "k.h (2) : Signaalgroep 7 van detector 2 is niet gedefinieerd\n"
     "k.h (3) : Signaalgroep 7 van detector 2 is niet gedefinieerd\n"
     "k.h : 1 signaalgroepen, 2 detectoren, 3 meldingen\n",
     3},
    {"defines the conversion does not read",
     "#define SG01 1\n# define SG05 5\n#\tdefine\tSG06 6\n#  defineSG07 7\n#define SG03_ 7\n"
     "#define SG03x_1 7\n#define SG03_x 7\n#define SG01_1 1\n",
     "k.h (2) : Deze define wordt niet gelezen: '#' en 'define' moeten aaneen staan\n"
     "k.h (3) : Deze define wordt niet gelezen: '#' en 'define' moeten aaneen staan\n"
     "k.h (5) : Deze define wordt niet gelezen: de naam is geen SGnn of SGnn_d\n"
     "k.h (6) : Deze define wordt niet gelezen: de naam is geen SGnn of SGnn_d\n"
     "k.h (7) : Deze define wordt niet gelezen: de naam is geen SGnn of SGnn_d\n"
     "k.h : 1 signaalgroepen, 1 detectoren, 5 meldingen\n",
     5},
    {"malformed define, on line 1 too, takes no name",
     "#define SG1 1\n#define SG01 1000\n#define SG01 1\n#define SG01_1 1\n",
     "k.h (1) : Signaalgroep bestaande uit twee digits verwacht (vb. SG03)\n"
     "k.h (2) : signaal index is maximaal 999\n"
     "k.h : 1 signaalgroepen, 1 detectoren, 2 meldingen\n",
     2},
    {"empty header", "",
     "Het bestand k.h is leeg.\nk.h : 0 signaalgroepen, 0 detectoren, 1 meldingen\n", 1},
    {"header without detectors", "#define SG01 1\n",
     "Waarschuwing: detectoren ontbreken in k.h\n"
     "k.h : 1 signaalgroepen, 0 detectoren, 0 meldingen\n",
     0},
    {"header without defines", "/* k */\n",
     "Signaalgroepen ontbreken in k.h\nWaarschuwing: detectoren ontbreken in k.h\n"
     "k.h : 0 signaalgroepen, 0 detectoren, 1 meldingen\n",
     1},
};

TEST(HeaderCheck, ReportsEachKindOfFindingAndCountsIt) {
    for (const CheckCase& c : kCases) {
        SCOPED_TRACE(c.name);
        MemoryInput input(c.header, 3);
        MessageCapture messages;
        const PassResult result = checkWholeHeader(input.text, "k.h");
        EXPECT_EQ(result.outcome, PassOutcome::passed);
        EXPECT_EQ(result.count, c.count);
        EXPECT_EQ(messages.take(), c.messages);
    }
}

TEST(HeaderCheck, ReadErrorEndsTheReadingAndTheFindingsFollow) {
    const std::string header = "#define SG01 1\n#define SG02_1 1\n#define SG02 2\n";
    MemoryInput input(header, 1);
    input.memory.failAt = header.find("#define SG02 2");
    MessageCapture messages;
    const PassResult result = checkWholeHeader(input.text, "k.h");
    EXPECT_EQ(result.outcome, PassOutcome::readFailed);
    EXPECT_EQ(result.count, 2);
    EXPECT_EQ(messages.take(),
              "Het bestand k.h kon niet worden gelezen.\n"
              "k.h (2) : Signaalgroep 2 van detector 1 is niet gedefinieerd\n"
              "k.h : 1 signaalgroepen, 1 detectoren, 2 meldingen\n");
}

}  // namespace
