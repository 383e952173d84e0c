// Runs a fuzz target's checks without libFuzzer, on files:
//
//   run_replay [INPUT...] [--headers HEADER...]
//
// An INPUT is one input of the target as libFuzzer hands it over (such as a
// finding that fuzz/run.sh kept in fuzz/regressions/), or a folder of them;
// after --headers, each file is a whole kruisdef.h, which the target turns
// into its own inputs. Each input is named on standard output before it runs,
// so that a failed property shows which input broke it. Fails when a file
// cannot be read or when there was nothing to run.

#include "fuzz_target.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

namespace fs = std::filesystem;

// The files that an argument names: itself, or a folder's files in name order.
std::vector<fs::path> filesNamedBy(const fs::path& argument) {
    if (!fs::is_directory(argument)) return {argument};
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(argument))
        if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

bool readFile(const fs::path& path, std::string& bytes) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return !file.bad();
}

}  // namespace

int main(int argc, char** argv) {
    bool headers = false;
    long inputs = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--headers") {
            headers = true;
            continue;
        }
        for (const fs::path& path : filesNamedBy(argv[i])) {
            std::string bytes;
            if (!readFile(path, bytes)) {
                std::fprintf(stderr, "cannot read %s\n", path.string().c_str());
                return 1;
            }
            const std::vector<std::string> made =
                headers ? inputsFromHeader(bytes) : std::vector<std::string>{bytes};
            for (size_t n = 0; n < made.size(); ++n) {
                std::printf("%s%s [%s]\n", headers ? "header " : "", path.string().c_str(),
                            std::to_string(n).c_str());
                std::fflush(stdout);  // an abort does not flush it
                LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(made[n].data()),
                                       made[n].size());
                ++inputs;
            }
        }
    }
    std::printf("%ld inputs replayed\n", inputs);
    return inputs > 0 ? 0 : 1;
}
