// Runs a fuzz target without libFuzzer: every file of the given corpus
// files or folders, then --random N seeded pseudo-random inputs, so ctest
// exercises each target deterministically on every run.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

void run_file(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::vector<uint8_t> d((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput(d.data(), d.size());
}

} // namespace

int main(int argc, char** argv) {
    long random_runs = 0;
    size_t files = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--random") == 0 && i + 1 < argc) {
            random_runs = std::strtol(argv[++i], nullptr, 10);
            continue;
        }
        std::filesystem::path p(argv[i]);
        std::error_code ec;
        if (std::filesystem::is_directory(p, ec)) {
            for (const auto& e : std::filesystem::recursive_directory_iterator(p))
                if (e.is_regular_file()) {
                    run_file(e.path());
                    ++files;
                }
        } else if (std::filesystem::is_regular_file(p, ec)) {
            run_file(p);
            ++files;
        } else {
            std::fprintf(stderr, "%s: %s: no such corpus\n", argv[0], argv[i]);
            return 1;
        }
    }
    std::mt19937 rng(12345);
    std::vector<uint8_t> d;
    for (long r = 0; r < random_runs; ++r) {
        d.resize(rng() % 1100);
        // Bias towards framing bytes so the state machine sees every path.
        for (auto& b : d) {
            const unsigned k = rng() % 8;
            b = k == 0 ? 0x10 : k == 1 ? 0x03 : k == 2 ? 0x8F : static_cast<uint8_t>(rng());
        }
        LLVMFuzzerTestOneInput(d.data(), d.size());
    }
    std::printf("%zu corpus files, %ld random inputs: ok\n", files, random_runs);
    return 0;
}
