// Feeds every file under the folders or files named on the command line to
// the fuzz check, so the corpus runs with the ordinary tests. Usage:
// fuzz_replay [--block-size BYTES] corpus...; the block size is the
// program's own unless given, and the conversion takes any.
#include "convert.hpp"
#include "fuzz_check.hpp"

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

int main(int argc, char* argv[])
{
    std::size_t block_size = quarnel::default_transfer_block_size;
    int first = 1;
    bool usable = true;
    if (argc > 2 && std::strcmp(argv[1], "--block-size") == 0) {
        const char* const end = argv[2] + std::strlen(argv[2]);
        const std::from_chars_result r = std::from_chars(argv[2], end, block_size);
        usable = r.ec == std::errc{} && r.ptr == end;
        first = 3;
    }
    if (!usable) {
        std::fprintf(stderr, "fuzz_replay: the block size must be a number of bytes\n");
        return 2;
    }
    std::vector<fs::path> inputs;
    for (int i = first; i < argc; ++i) {
        if (fs::is_directory(argv[i])) {
            for (const auto& entry : fs::directory_iterator{argv[i]})
                inputs.push_back(entry.path());
        } else {
            inputs.emplace_back(argv[i]);
        }
    }
    for (const fs::path& p : inputs) {
        std::printf("%s\n", p.string().c_str()); // names the input when a check aborts
        std::fflush(stdout);
        std::ifstream in{p, std::ios::binary};
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>{in}, {}};
        check_conversion(bytes.data(), bytes.size(), block_size);
    }
    std::printf("%zu inputs checked with blocks of %zu bytes\n", inputs.size(), block_size);
    return inputs.empty() ? 1 : 0;
}
