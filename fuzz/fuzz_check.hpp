// The fuzz check: one fuzz input (a fault plan, then a sample file) run
// through the conversion and compared with a model of the file formats.
#pragma once

#include <cstddef>
#include <cstdint>

// Converts with the samples moving in blocks of `block_size` bytes, and
// aborts, naming what differs, when the outcome is not the model's.
void check_conversion(const std::uint8_t* data, std::size_t size, std::size_t block_size);
