// The libFuzzer target. The samples move in blocks of 16 bytes, so that
// small inputs cross block edges.
#include "fuzz_check.hpp"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    check_conversion(data, size, 16);
    return 0;
}
