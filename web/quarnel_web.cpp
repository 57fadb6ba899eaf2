// The page's way into the conversion core: a small C ABI over the same
// names, conversion run and console as the command line. The sample file is
// read through an import that the worker answers with the next bytes of the
// File; every block the run writes, every line it prints, goes out through
// imports too. Nothing of either format is done here or in JavaScript: the
// figures the page shows are the run's own summary.

#include "console.hpp"
#include "convert.hpp"
#include "header.hpp"
#include "io.hpp"
#include "names.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#define QUARNEL_IMPORT(name) __attribute__((import_module("quarnel"), import_name(name)))
#define QUARNEL_EXPORT(name) extern "C" __attribute__((export_name(name)))

// What the worker provides.
extern "C" {
// Copies up to `size` next bytes of the file to `to`; returns how many,
// 0 at the end, -1 when the browser could not read the file.
QUARNEL_IMPORT("read") int js_read(std::uint8_t* to, std::size_t size);
// Takes one block of the WAVE file; 0 when it could not be kept.
QUARNEL_IMPORT("write") int js_write(const std::uint8_t* from, std::size_t size);
// One piece of text for standard output (stream 1) or standard error (2).
QUARNEL_IMPORT("print") void js_print(int stream, const char* text, std::size_t size);
}

namespace {

using namespace quarnel;

// The run's block in the page: each block is one read of the File's bytes
// and one Blob of the WAVE file, and each of those is a trip to the
// browser, so they are large.
inline constexpr std::size_t page_block_size = std::size_t{4} << 20;

// The file being read, counting how much it held.
class PageSource final : public Source {
public:
    std::size_t read(std::span<std::uint8_t> buf) override
    {
        if (failed_ || buf.empty())
            return 0;
        const int got = js_read(buf.data(), buf.size());
        if (got < 0) {
            failed_ = true;
            return 0;
        }
        total_ += static_cast<std::size_t>(got);
        return static_cast<std::size_t>(got);
    }
    bool failed() const override { return failed_; }

    std::uint64_t total() const { return total_; }

private:
    std::uint64_t total_ = 0;
    bool failed_ = false;
};

inline constexpr std::size_t waveform_columns = 600;
// The waveform looks at no more than this many samples a column, evenly
// spaced, so that its cost does not grow with the file.
inline constexpr std::uint64_t looks_per_column = 256;

// Takes the WAVE file a block at a time and keeps, for each column of the
// waveform picture, the lowest and highest of the samples it looks at.
class PageSink final : public Sink {
public:
    // `summary` is the run's, filled before the first sample is written;
    // `input_size`, the File's size, spreads the samples over the columns.
    PageSink(const Summary& summary, std::uint64_t input_size) : summary_{summary}, input_size_{input_size} {}

    std::size_t write(std::span<const std::uint8_t> buf) override
    {
        if (!js_write(buf.data(), buf.size()))
            return 0;
        if (written_ + buf.size() > wave_header_size)
            look_at(buf);
        written_ += buf.size();
        return buf.size();
    }
    bool close() override { return true; }

    int low(std::size_t c) const { return low_[c]; }
    int high(std::size_t c) const { return high_[c]; }

private:
    // Every write of samples holds whole samples. Sample s goes into column
    // s * columns / samples; every `stride`-th sample is looked at.
    void look_at(std::span<const std::uint8_t> buf)
    {
        const bool two_byte = two_byte_samples(summary_.width);
        const std::uint64_t step = two_byte ? 2 : 1;
        const std::uint64_t samples = input_size_ > 16 ? (input_size_ - 16) / step : 0;
        const std::uint64_t stride = samples / (waveform_columns * looks_per_column) + 1;
        const std::uint64_t skip = written_ < wave_header_size ? wave_header_size - written_ : 0;
        const std::uint64_t first = (written_ + skip - wave_header_size) / step; // the sample at buf[skip]
        const std::uint64_t end = first + (buf.size() - skip) / step;
        for (std::uint64_t s = (first + stride - 1) / stride * stride; s < end && s < samples; s += stride) {
            const auto i = static_cast<std::size_t>(skip + (s - first) * step);
            // As 16-bit values: WAVE's one-byte samples are unsigned.
            const int value = two_byte ? static_cast<std::int16_t>(buf[i] | buf[i + 1] << 8) : (buf[i] - 128) * 256;
            const auto c = static_cast<std::size_t>(s * waveform_columns / samples);
            if (value < low_[c])
                low_[c] = value;
            if (value > high_[c])
                high_[c] = value;
        }
    }

    const Summary& summary_;
    std::uint64_t input_size_;
    std::uint64_t written_ = 0;
    std::array<int, waveform_columns> low_{};
    std::array<int, waveform_columns> high_{};
};

class PageConsole final : public Console {
public:
    void out(std::string_view text) override { js_print(1, text.data(), text.size()); }
    void err(std::string_view text) override { js_print(2, text.data(), text.size()); }
};

// Room for the names that cross the boundary.
std::string name_in;
std::string name_out;

// What the last conversion found, read by the page through one export each.
Summary last_summary;
std::uint64_t last_data_length = 0; // the bytes after the header
std::array<int, waveform_columns> waveform_low{};
std::array<int, waveform_columns> waveform_high{};

} // namespace

// The page writes a file's name (UTF-8) here before asking for its output name.
QUARNEL_EXPORT("quarnel_name_buffer") char* quarnel_name_buffer(std::size_t size)
{
    name_in.assign(size, '\0');
    return name_in.data();
}

// The output name the command line forms from the name in the buffer, as
// `quarnel NAME` would: its pointer, and its size through quarnel_name_size().
QUARNEL_EXPORT("quarnel_output_name") const char* quarnel_output_name()
{
    name_out = output_name(input_name(name_in));
    return name_out.data();
}

// The name the command line would open for the name in the buffer (".SAM"
// added to a name without an extension), likewise.
QUARNEL_EXPORT("quarnel_input_name") const char* quarnel_input_name()
{
    name_out = input_name(name_in);
    return name_out.data();
}

QUARNEL_EXPORT("quarnel_name_size") std::size_t quarnel_name_size() { return name_out.size(); }

// Converts the file behind the read import, named as the name buffer says,
// and returns the exit status the command line would give. `input_size`,
// the File's size, spreads the waveform over its columns.
QUARNEL_EXPORT("quarnel_convert") int quarnel_convert(double input_size)
{
    PageSource in;
    PageSink out{last_summary, input_size > 0 ? static_cast<std::uint64_t>(input_size) : 0};
    PageConsole console;
    const std::string out_name = output_name(input_name(name_in));
    const int status = convert_and_report(in, out, out_name, console, last_summary, page_block_size);
    last_data_length = in.total() > 16 ? in.total() - 16 : 0;
    for (std::size_t c = 0; c < waveform_columns; ++c) {
        waveform_low[c] = out.low(c);
        waveform_high[c] = out.high(c);
    }
    return status;
}

// The last conversion's figures. The header's fields hold 0 past where the
// header stopped; 1 as quarnel_header_complete() when all four were read.
QUARNEL_EXPORT("quarnel_header_complete") int quarnel_header_complete() { return last_summary.header_fields == 4; }
QUARNEL_EXPORT("quarnel_declared_length") double quarnel_declared_length() { return last_summary.declared_length; }
QUARNEL_EXPORT("quarnel_rate") double quarnel_rate() { return last_summary.rate; }
QUARNEL_EXPORT("quarnel_width") int quarnel_width() { return last_summary.width; }
// As the run moves them: 2 for two-byte samples, else 1.
QUARNEL_EXPORT("quarnel_bytes_per_sample") int quarnel_bytes_per_sample()
{
    return two_byte_samples(last_summary.width) ? 2 : 1;
}
// Exact up to 2^53 bytes, far past any File.
QUARNEL_EXPORT("quarnel_data_length") double quarnel_data_length() { return static_cast<double>(last_data_length); }

// The waveform of the last conversion: for each column, the lowest
// (`high` 0) or highest (`high` 1) sample it looked at, scaled to 16 bits.
QUARNEL_EXPORT("quarnel_waveform") int quarnel_waveform(int column, int high)
{
    if (column < 0 || static_cast<std::size_t>(column) >= waveform_columns)
        return 0;
    const auto c = static_cast<std::size_t>(column);
    return high ? waveform_high[c] : waveform_low[c];
}

QUARNEL_EXPORT("quarnel_waveform_columns") int quarnel_waveform_columns() { return static_cast<int>(waveform_columns); }
