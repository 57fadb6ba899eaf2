// The page's way into the conversion core: a small C ABI over the same
// names, header reader, conversion run and console as the command line.
// The sample file is read through an import that the worker answers with
// the next bytes of the File; every block the run writes, every line it
// prints, goes out through imports too. Nothing of either format is done
// in JavaScript.

#include "bytes.hpp"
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

// The file being read, remembering its first 16 bytes, so that the page can
// show the header's figures as the core's header reader sees them, and how
// much the file held.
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
        const auto n = static_cast<std::size_t>(got);
        const std::size_t held = head().size();
        for (std::size_t i = 0; i < n && held + i < head_.size(); ++i)
            head_[held + i] = buf[i];
        total_ += n;
        return n;
    }
    bool failed() const override { return failed_; }

    std::uint64_t total() const { return total_; }
    std::span<const std::uint8_t> head() const
    {
        return std::span<const std::uint8_t>{head_}.first(total_ < head_.size() ? static_cast<std::size_t>(total_)
                                                                                : head_.size());
    }

private:
    std::array<std::uint8_t, 16> head_{};
    std::uint64_t total_ = 0;
    bool failed_ = false;
};

// Takes the WAVE file a block at a time and, on its way out, keeps the
// lowest and highest sample of each column of the waveform picture.
inline constexpr std::size_t waveform_columns = 600;

class PageSink final : public Sink {
public:
    PageSink(const PageSource& in, std::uint64_t input_size) : in_{in}, input_size_{input_size} {}

    std::size_t write(std::span<const std::uint8_t> buf) override
    {
        if (!js_write(buf.data(), buf.size()))
            return 0;
        if (written_ + buf.size() > wave_header_size)
            take_samples(buf);
        written_ += buf.size();
        return buf.size();
    }
    bool close() override { return true; }

    int low(std::size_t c) const { return low_[c]; }
    int high(std::size_t c) const { return high_[c]; }

private:
    // Every write of samples holds whole samples, and the header reader has
    // seen the width byte before the first of them. Column c holds the
    // samples from c * samples / columns on; the next column's first sample
    // is kept, so that no sample costs a division.
    void take_samples(std::span<const std::uint8_t> buf)
    {
        const std::span<const std::uint8_t> head = in_.head();
        const bool two_byte = head.size() > 12 && two_byte_samples(head[12]);
        const std::size_t skip =
            written_ < wave_header_size ? wave_header_size - static_cast<std::size_t>(written_) : 0;
        const std::size_t step = two_byte ? 2 : 1;
        const std::uint64_t samples = input_size_ > 16 ? (input_size_ - 16) / step : 0;
        for (std::size_t i = skip; i + step <= buf.size() && sample_ < samples; i += step, ++sample_) {
            while (sample_ >= next_column_start_ && column_ < waveform_columns) {
                ++column_;
                next_column_start_ = (column_ * samples + waveform_columns - 1) / waveform_columns;
            }
            // As 16-bit values: WAVE's one-byte samples are unsigned.
            const int value = two_byte ? static_cast<std::int16_t>(buf[i] | buf[i + 1] << 8) : (buf[i] - 128) * 256;
            const std::size_t c = column_ - 1;
            if (value < low_[c])
                low_[c] = value;
            if (value > high_[c])
                high_[c] = value;
        }
    }

    const PageSource& in_;
    std::uint64_t input_size_;
    std::uint64_t written_ = 0;
    std::uint64_t sample_ = 0;            // the index of the next sample
    std::size_t column_ = 0;              // one past the column it goes into
    std::uint64_t next_column_start_ = 0; // the first sample of column column_
    std::array<int, waveform_columns> low_{};
    std::array<int, waveform_columns> high_{};
};

class PageConsole final : public Console {
public:
    void out(std::string_view text) override { js_print(1, text.data(), text.size()); }
    void err(std::string_view text) override { js_print(2, text.data(), text.size()); }
};

// Reads what header.hpp reads, from the remembered first bytes.
class HeadSource final : public Source {
public:
    explicit HeadSource(std::span<const std::uint8_t> bytes) : bytes_{bytes} {}
    std::size_t read(std::span<std::uint8_t> buf) override
    {
        std::size_t n = 0;
        for (; n < buf.size() && pos_ < bytes_.size(); ++n, ++pos_)
            buf[n] = bytes_[pos_];
        return n;
    }
    bool failed() const override { return false; }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t pos_ = 0;
};

// Room for the names that cross the boundary, and for the figures.
std::string name_in;
std::string name_out;

// The figures of the last conversion, read by the page through
// quarnel_figure(): what the header held and how much data followed it.
enum Figure {
    has_header,      // 1 when all four fields were there and the magic right
    declared_length, // in bytes
    rate,
    width,
    bytes_per_sample, // as the core moves them: 2 for width 16, else 1
    data_length,      // the bytes after the header, low 32 bits
    data_length_high, // and the high ones
    figure_count
};
std::uint32_t figures[figure_count];
std::array<int, waveform_columns> waveform_low{};
std::array<int, waveform_columns> waveform_high{};

void remember_figures(const PageSource& in)
{
    for (std::uint32_t& f : figures)
        f = 0;
    HeadSource head{in.head()};
    if (read_magic(head))
        return;
    const auto length = read_field(head);
    const auto rate_field = read_field(head);
    const auto width_field = read_field(head);
    if (!length || !rate_field || !width_field)
        return;
    figures[has_header] = 1;
    figures[declared_length] = load_le32(*length);
    figures[rate] = load_le32(*rate_field);
    figures[width] = (*width_field)[0];
    figures[bytes_per_sample] = two_byte_samples((*width_field)[0]) ? 2 : 1;
    const std::uint64_t data = in.total() - 16;
    figures[data_length] = static_cast<std::uint32_t>(data);
    figures[data_length_high] = static_cast<std::uint32_t>(data >> 32);
}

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

QUARNEL_EXPORT("quarnel_name_size") std::size_t quarnel_name_size() { return name_out.size(); }

// Converts the file behind the read import, named as the name buffer says,
// and returns the exit status the command line would give. `input_size`,
// the File's size, spreads the waveform over its columns.
QUARNEL_EXPORT("quarnel_convert") int quarnel_convert(double input_size)
{
    PageSource in;
    PageSink out{in, input_size > 0 ? static_cast<std::uint64_t>(input_size) : 0};
    PageConsole console;
    const std::string out_name = output_name(input_name(name_in));
    const int status = convert_and_report(in, out, out_name, console);
    remember_figures(in);
    for (std::size_t c = 0; c < waveform_columns; ++c) {
        waveform_low[c] = out.low(c);
        waveform_high[c] = out.high(c);
    }
    return status;
}

// The waveform of the last conversion: for each column, the lowest
// (`high` 0) or highest (`high` 1) sample, scaled to 16 bits.
QUARNEL_EXPORT("quarnel_waveform") int quarnel_waveform(int column, int high)
{
    if (column < 0 || static_cast<std::size_t>(column) >= waveform_columns)
        return 0;
    const auto c = static_cast<std::size_t>(column);
    return high ? waveform_high[c] : waveform_low[c];
}

QUARNEL_EXPORT("quarnel_waveform_columns") int quarnel_waveform_columns() { return static_cast<int>(waveform_columns); }

QUARNEL_EXPORT("quarnel_figure") std::uint32_t quarnel_figure(int which)
{
    return which >= 0 && which < figure_count ? figures[which] : 0;
}

// The size of the reads the run asks for, so that the worker reads the
// File in slices of that size.
QUARNEL_EXPORT("quarnel_block_size") std::size_t quarnel_block_size() { return default_transfer_block_size; }
