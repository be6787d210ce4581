// Runs a fuzz target over its committed seeds, once each, without libFuzzer: the ordinary build links this
// main with a *Fuzzer.cpp so that every test run replays the seeds (crashes fixed once among them).
//
//   PropertyListFuzzerReplay [--except SEED]... tests/Platform/Foundation/fuzz/corpus/PropertyListFuzzer [more]
//
// Each input is copied into a buffer of exactly its size, so that a read past its end is caught by the
// sanitizer builds. The name of the input goes out before it runs: a crash names the seed that caused it.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
    std::vector<fs::path> inputs;
    std::vector<fs::path> left;
    for (int i = 1; i < argc; ++i) {
        const fs::path path(argv[i]);
        if (path == "--except" && i + 1 < argc) {
            left.emplace_back(argv[++i]);
        } else if (fs::is_directory(path)) {
            for (const auto& entry : fs::recursive_directory_iterator(path))
                if (entry.is_regular_file()) inputs.push_back(entry.path());
        } else if (fs::is_regular_file(path)) {
            inputs.push_back(path);
        } else {
            std::fprintf(stderr, "no such seed file or folder: %s\n", argv[i]);
            return 2;
        }
    }
    std::erase_if(inputs, [&](const fs::path& input) { return std::find(left.begin(), left.end(), input) != left.end(); });
    if (inputs.empty()) {
        std::fprintf(stderr, "no seeds to replay\n");
        return 2;
    }
    std::sort(inputs.begin(), inputs.end());
    for (const fs::path& input : inputs) {
        std::ifstream in(input, std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (in.bad()) {
            std::fprintf(stderr, "cannot read %s\n", input.c_str());
            return 2;
        }
        std::printf("%s (%zu bytes)\n", input.c_str(), bytes.size());
        std::fflush(stdout);
        const auto buffer = std::make_unique_for_overwrite<std::uint8_t[]>(bytes.size());
        std::copy(bytes.begin(), bytes.end(), buffer.get());
        LLVMFuzzerTestOneInput(buffer.get(), bytes.size());
    }
    std::printf("%zu seeds replayed\n", inputs.size());
    return 0;
}
