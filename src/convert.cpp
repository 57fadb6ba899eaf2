#include "convert.hpp"

#include "bytes.hpp"
#include "console.hpp"
#include "failure.hpp"
#include "header.hpp"
#include "io.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace quarnel {

namespace {

bool put(Sink& out, std::span<const std::uint8_t> bytes) { return out.write(bytes) == bytes.size(); }

// One-byte samples are signed in the sample file and unsigned in WAVE.
// Kept out of line: inlined into the transfer, GCC leaves the loop unvectorised.
[[gnu::noinline]] void flip_top_bits(std::span<std::uint8_t> samples)
{
    for (std::uint8_t& b : samples)
        b ^= 0x80;
}

// Moves every byte after the header, to the end of the input, whatever the
// declared length says, a block at a time. Each write ends on a multiple of
// the block size in the output file (the first fills up the block that the
// header began), so that no write straddles the page cache's blocks. A
// read may end inside a two-byte sample, whose first byte is carried to
// the next block; a last odd byte of two-byte data is dropped. The block
// is even (an odd size is taken one down, and at least 2), so that every
// write holds whole two-byte samples.
std::optional<Failure> transfer(Source& in, Sink& out, bool two_byte, std::size_t block_size)
{
    static_assert(wave_header_size % 2 == 0, "every write holds whole two-byte samples");
    block_size = std::max<std::size_t>(block_size - block_size % 2, 2);
    const std::unique_ptr<std::uint8_t[]> storage{new std::uint8_t[block_size]};
    const std::span<std::uint8_t> block{storage.get(), block_size};
    std::size_t written = wave_header_size; // the output's size so far
    std::size_t carried = 0;
    for (;;) {
        const std::size_t to_block_end = block_size - written % block_size;
        const std::size_t got = in.read(block.subspan(carried, to_block_end - carried));
        if (got == 0)
            break;
        const std::size_t held = carried + got;
        const std::size_t whole = two_byte ? held - held % 2 : held;
        if (!two_byte)
            flip_top_bits(block.first(whole));
        if (!put(out, block.first(whole)))
            return Failure::write_error;
        written += whole;
        carried = held - whole;
        if (carried != 0)
            block[0] = block[whole];
    }
    if (in.failed())
        return Failure::read_error;
    return std::nullopt;
}

} // namespace

// The WAVE header is written in file order, each field as soon as the sample
// header has given what it needs, between the header's reads rather than
// after them: so a sample file whose header is cut short leaves an output
// that shows how far it got. A cut in the magic or the declared length
// leaves it empty (0 bytes); a cut in the sample rate leaves the 24 bytes up
// to the channel count, which need only the length; a cut in the width's
// field leaves 28, the rate included. Users' scripts and the tests rely on
// those sizes.
std::optional<Failure> convert(Source& in, Sink& out, Summary& summary, std::size_t block_size)
{
    summary = Summary{};
    if (const std::optional<Failure> f = read_magic(in))
        return f;
    summary.header_fields = 1;
    const std::optional<FourBytes> length = read_field(in);
    if (!length)
        return Failure::end_of_file;
    summary.declared_length = load_le32(*length);
    summary.header_fields = 2;

    // 36 counts the header bytes after the RIFF size field; sizes wrap at 32 bits.
    const std::uint32_t riff_size = summary.declared_length + 36u;
    // The format tag (1, PCM) and the channel count (1) go out as one
    // write of 01 00 01 00, one constant to the writer.
    const std::array<std::uint8_t, 2> pcm = store_le16(1);
    const std::array<std::uint8_t, 2> mono = store_le16(1);
    const FourBytes pcm_mono{pcm[0], pcm[1], mono[0], mono[1]};
    if (!put(out, four_cc("RIFF")) || !put(out, store_le32(riff_size)) || !put(out, four_cc("WAVE")) ||
        !put(out, four_cc("fmt ")) || !put(out, store_le32(16)) || !put(out, pcm_mono))
        return Failure::write_error;

    const std::optional<FourBytes> rate = read_field(in);
    if (!rate)
        return Failure::end_of_file;
    summary.rate = load_le32(*rate);
    summary.header_fields = 3;
    if (!put(out, *rate))
        return Failure::write_error;

    const std::optional<FourBytes> width_field = read_field(in);
    if (!width_field)
        return Failure::end_of_file;
    summary.width = (*width_field)[0];
    summary.header_fields = 4;
    const bool two_byte = two_byte_samples(summary.width);
    const std::uint32_t byte_rate = two_byte ? summary.rate * 2u : summary.rate;
    const std::uint16_t block_align = two_byte ? 2 : 1;
    if (!put(out, store_le32(byte_rate)) || !put(out, store_le16(block_align)) ||
        !put(out, store_le16(summary.width)) || !put(out, four_cc("data")) || !put(out, *length))
        return Failure::write_error;

    return transfer(in, out, two_byte, block_size);
}

namespace {

// Counted from the declared length in 64 bits, so it never wraps. Width 0
// would divide by zero; every byte is one sample then.
std::uint64_t sample_count(const Summary& s)
{
    if (s.width == 0)
        return s.declared_length;
    return std::uint64_t{s.declared_length} * 8 / s.width;
}

std::string summary_line(std::string_view name, const Summary& s)
{
    std::string line{name};
    if (line.size() < 12)
        line.append(12 - line.size(), ' ');
    line += ' ' + std::to_string(s.rate) + "Hz, " + std::to_string(s.width) + " bits, " +
            std::to_string(sample_count(s)) + " samples\n";
    return line;
}

} // namespace

int convert_and_report(Source& in, Sink& out, std::string_view output_name, Console& console, std::size_t block_size)
{
    Summary summary;
    return convert_and_report(in, out, output_name, console, summary, block_size);
}

int convert_and_report(Source& in, Sink& out, std::string_view output_name, Console& console, Summary& summary,
                       std::size_t block_size)
{
    if (const std::optional<Failure> f = convert(in, out, summary, block_size))
        return report(console, *f);
    console.out(summary_line(output_name, summary));
    if (!out.close())
        return report(console, Failure::write_error);
    return 0; // the input is closed by its owner; nothing depends on how that goes
}

} // namespace quarnel
