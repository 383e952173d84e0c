#pragma once
// What the fuzz targets of this folder share. Each one is built twice: with
// libFuzzer's own main (fuzz/CMakeLists.txt, clang) and with replay_main.cpp,
// which runs the same entry on files in every test run, with any compiler.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// The target's entry: checks its properties on one input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

// The inputs that the target makes of one whole header (a kruisdef.h of the
// end-to-end cases), for the replay.
std::vector<std::string> inputsFromHeader(const std::string& header);

// Ends the process with the property that failed and where it stands:
// libFuzzer keeps the input as a finding, the replay fails.
[[noreturn]] inline void failProperty(const char* property, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: property does not hold: %s\n", file, line, property);
    std::fflush(stderr);
    std::abort();
}

#define FUZZ_REQUIRE(property) \
    ((property) ? static_cast<void>(0) : failProperty(#property, __FILE__, __LINE__))
