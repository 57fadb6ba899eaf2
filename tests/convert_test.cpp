// The conversion run over in-memory files: the bytes it writes, what it
// prints and returns, and what it leaves after each kind of failure.
#include "convert.hpp"
#include "memory_io.hpp"
#include "samples.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

using namespace quarnel;
using namespace quarnel::testing;

namespace {

std::uint32_t le32_at(const Bytes& b, std::size_t offset)
{
    return std::uint32_t{b.at(offset)} | std::uint32_t{b.at(offset + 1)} << 8 | std::uint32_t{b.at(offset + 2)} << 16 |
           std::uint32_t{b.at(offset + 3)} << 24;
}

struct Outcome {
    int status;
    std::string out;
    std::string err;
    Bytes written;
    bool output_closed;
    std::size_t input_position;
};

Outcome outcome_of(const Bytes& file, const FaultPlan& plan = {}, std::size_t block_size = default_transfer_block_size)
{
    MemorySource in{file, plan};
    MemorySink out{plan};
    StringConsole console;
    const int status = convert_and_report(in, out, "BOOM.WAV", console, block_size);
    return {status, console.out(), console.err(), out.bytes(), out.closed(), in.position()};
}

const std::string write_error = "error while writing to output\n";
const std::string end_of_file = "end of file while reading input\n";
const std::string read_error = "error while reading input\n";
const std::string bad_magic = "format error: ZEVO not found\n";

} // namespace

TEST(Conversion, EightBitSamplesGetTheirTopBitFlipped)
{
    const Outcome r = outcome_of(tiny_sample);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.written, tiny_wave);
    EXPECT_EQ(r.out, "BOOM.WAV    " + tiny_summary);
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(r.output_closed);
}

TEST(Conversion, SixteenBitPairsPassUnchangedAndAnOddLastByteIsDropped)
{
    const Outcome r = outcome_of(sample_file(16, 400, 5, {0x01, 0x80, 0xFE, 0x7F, 0x42}));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.written, cat(header_16bit_400hz_len5, {0x01, 0x80, 0xFE, 0x7F}));
    EXPECT_EQ(r.out, "BOOM.WAV     400Hz, 16 bits, 2 samples\n");
    EXPECT_EQ(r.err, "");
}

TEST(Conversion, SplitReadsChangeNothing)
{
    const Bytes file = sample_file(16, 400, 5, {0x01, 0x80, 0xFE, 0x7F, 0x42});
    for (const std::size_t split : {std::size_t{1}, std::size_t{3}}) {
        const Outcome r = outcome_of(file, {.split_every = split});
        EXPECT_EQ(r.written, cat(header_16bit_400hz_len5, {0x01, 0x80, 0xFE, 0x7F})) << split;
        EXPECT_EQ(r.status, 0);
    }
}

// The header's sizes and the summary's count come from the header alone,
// whatever data follows and whatever the width byte says.
struct HeaderCase {
    std::uint8_t width;
    std::uint32_t rate;
    std::uint32_t declared;
    std::size_t data_size;
    std::uint32_t riff_size;
    std::uint32_t byte_rate;
    std::uint8_t block_align;
    std::size_t data_written;
    const char* summary;
};

void PrintTo(const HeaderCase& c, std::ostream* os)
{
    *os << "width " << int{c.width} << ", declared " << c.declared << ", " << c.data_size << " data bytes";
}

class HeaderFields : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(HeaderFields, ComeFromTheSampleHeader)
{
    const HeaderCase& c = GetParam();
    Bytes data(c.data_size);
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<std::uint8_t>(i * 7);
    const Outcome r = outcome_of(sample_file(c.width, c.rate, c.declared, data));
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.written.size(), 44 + c.data_written);
    EXPECT_EQ(le32_at(r.written, 4), c.riff_size);
    EXPECT_EQ(le32_at(r.written, 24), c.rate);
    EXPECT_EQ(le32_at(r.written, 28), c.byte_rate);
    EXPECT_EQ(r.written[32], c.block_align);
    EXPECT_EQ(r.written[33], 0);
    EXPECT_EQ(r.written[34], c.width);
    EXPECT_EQ(r.written[35], 0);
    EXPECT_EQ(le32_at(r.written, 40), c.declared);
    const bool flipped = c.width != 16;
    for (std::size_t i = 0; i < c.data_written; ++i)
        ASSERT_EQ(r.written[44 + i], flipped ? data[i] ^ 0x80 : data[i]) << "sample byte " << i;
    EXPECT_EQ(r.out, c.summary);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Conversion, HeaderFields,
    ::testing::Values(
        // Exactly a header: a complete WAVE header and no data.
        HeaderCase{.width = 8, .rate = 800, .declared = 300, .data_size = 0,
                   .riff_size = 336, .byte_rate = 800, .block_align = 1, .data_written = 0,
                   .summary = "BOOM.WAV     800Hz, 8 bits, 300 samples\n"},
        // Declared length short of, and beyond, the data that follows.
        HeaderCase{.width = 8, .rate = 11025, .declared = 0, .data_size = 10,
                   .riff_size = 36, .byte_rate = 11025, .block_align = 1, .data_written = 10,
                   .summary = "BOOM.WAV     11025Hz, 8 bits, 0 samples\n"},
        HeaderCase{.width = 8, .rate = 8000, .declared = 100, .data_size = 10,
                   .riff_size = 136, .byte_rate = 8000, .block_align = 1, .data_written = 10,
                   .summary = "BOOM.WAV     8000Hz, 8 bits, 100 samples\n"},
        // Any width but 16 is one-byte samples, written as it stands.
        HeaderCase{.width = 12, .rate = 5000, .declared = 100, .data_size = 9,
                   .riff_size = 136, .byte_rate = 5000, .block_align = 1, .data_written = 9,
                   .summary = "BOOM.WAV     5000Hz, 12 bits, 66 samples\n"},
        HeaderCase{.width = 0, .rate = 5000, .declared = 7, .data_size = 7,
                   .riff_size = 43, .byte_rate = 5000, .block_align = 1, .data_written = 7,
                   .summary = "BOOM.WAV     5000Hz, 0 bits, 7 samples\n"},
        HeaderCase{.width = 16, .rate = 22050, .declared = 7, .data_size = 6,
                   .riff_size = 43, .byte_rate = 44100, .block_align = 2, .data_written = 6,
                   .summary = "BOOM.WAV     22050Hz, 16 bits, 3 samples\n"},
        // Sizes wrap at 32 bits; the summary's numbers never do.
        HeaderCase{.width = 1, .rate = 8000, .declared = 0x80000000u, .data_size = 3,
                   .riff_size = 0x80000024u, .byte_rate = 8000, .block_align = 1, .data_written = 3,
                   .summary = "BOOM.WAV     8000Hz, 1 bits, 17179869184 samples\n"},
        HeaderCase{.width = 16, .rate = 0xFFFFFFFFu, .declared = 0xFFFFFFF0u, .data_size = 0,
                   .riff_size = 0x14u, .byte_rate = 0xFFFFFFFEu, .block_align = 2, .data_written = 0,
                   .summary = "BOOM.WAV     4294967295Hz, 16 bits, 2147483640 samples\n"}));
// clang-format on

// The conversion alone writes the WAVE file and fills the summary, but
// prints nothing and leaves the output open: that is the report's part.
TEST(Conversion, ConvertAloneNeitherPrintsNorCloses)
{
    MemorySource in{tiny_sample};
    MemorySink out;
    Summary summary;
    EXPECT_EQ(quarnel::convert(in, out, summary), std::nullopt);
    EXPECT_EQ(out.bytes(), tiny_wave);
    EXPECT_FALSE(out.closed());
    EXPECT_EQ(summary.rate, 800u);
    EXPECT_EQ(summary.width, 8u);
    EXPECT_EQ(summary.declared_length, 4u);

    MemorySource cut{Bytes(tiny_sample.begin(), tiny_sample.begin() + 12)};
    MemorySink cut_out;
    EXPECT_EQ(quarnel::convert(cut, cut_out, summary), Failure::end_of_file);
    EXPECT_EQ(cut_out.bytes().size(), 28u);
}

// The run hands back the summary as far as the header got, whatever ends
// it: a cut anywhere in the header, a wrong magic, a failing write or read.
TEST(Conversion, TheRunHandsBackHowFarTheHeaderGot)
{
    const Bytes whole = sample_file(16, 22050, 6, {1, 2, 3, 4});
    for (std::size_t size = 0; size <= whole.size(); ++size) {
        MemorySource in{Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size))};
        MemorySink out;
        StringConsole console;
        Summary summary{.rate = 1, .width = 1, .declared_length = 1, .header_fields = 9};
        const int status = convert_and_report(in, out, "BOOM.WAV", console, summary);
        const std::uint8_t fields = size < 4 ? 0 : size < 8 ? 1 : size < 12 ? 2 : size < 16 ? 3 : 4;
        EXPECT_EQ(status, size < 16 ? 1 : 0) << size;
        EXPECT_EQ(summary.header_fields, fields) << size;
        EXPECT_EQ(summary.declared_length, fields >= 2 ? 6u : 0u) << size;
        EXPECT_EQ(summary.rate, fields >= 3 ? 22050u : 0u) << size;
        EXPECT_EQ(summary.width, fields >= 4 ? 16u : 0u) << size;
    }

    Bytes wrong = whole;
    wrong[3] = 'A';
    MemorySource wrong_in{wrong};
    MemorySink wrong_out;
    StringConsole console;
    Summary summary;
    EXPECT_EQ(convert_and_report(wrong_in, wrong_out, "BOOM.WAV", console, summary), 1);
    EXPECT_EQ(summary.header_fields, 0u);

    struct Case {
        FaultPlan plan;
        std::uint8_t fields;
    };
    for (const Case& c :
         {Case{{.write_fails_at = 0}, 2}, Case{{.write_fails_at = 24}, 3}, Case{{.write_fails_at = 44}, 4},
          Case{{.read_fails_at = 17}, 4}, Case{{.close_fails = true}, 4}}) {
        MemorySource in{whole, c.plan};
        MemorySink out{c.plan};
        StringConsole report;
        Summary s;
        EXPECT_EQ(convert_and_report(in, out, "BOOM.WAV", report, s, 2), 1);
        EXPECT_EQ(s.header_fields, c.fields);
        EXPECT_EQ(s.rate, c.fields >= 3 ? 22050u : 0u);
    }
}

TEST(Conversion, NameLongerThanTheColumnIsPrintedWhole)
{
    MemorySource in{sample_file(8, 800, 0, {})};
    MemorySink out;
    StringConsole console;
    ASSERT_EQ(convert_and_report(in, out, "snd/a-long-name.WAV", console), 0);
    EXPECT_EQ(console.out(), "snd/a-long-name.WAV 800Hz, 8 bits, 0 samples\n");
}

TEST(Conversion, HeaderCutShortAnywhere)
{
    const Bytes whole = sample_file(8, 800, 4, {});
    for (std::size_t size = 0; size < 16; ++size) {
        const Outcome r = outcome_of(Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size)));
        // What the WAVE header had reached when the read that came up short was made.
        const std::size_t written = size < 8 ? 0 : size < 12 ? 24 : 28;
        EXPECT_EQ(r.status, 1) << size;
        EXPECT_EQ(r.err, end_of_file) << size;
        EXPECT_EQ(r.out, "") << size;
        EXPECT_EQ(r.written, Bytes(header_8bit_800hz_len4.begin(),
                                   header_8bit_800hz_len4.begin() + static_cast<std::ptrdiff_t>(written)))
            << size;
        EXPECT_FALSE(r.output_closed) << size;
    }
}

TEST(Conversion, ReadFailingInTheHeaderIsTheEndOfTheFile)
{
    const Outcome r = outcome_of(sample_file(8, 800, 4, {1, 2}), {.read_fails_at = 10});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, end_of_file);
    EXPECT_EQ(r.written.size(), 24u);
}

TEST(Conversion, WrongMagicWritesNothing)
{
    for (const Bytes& start : {Bytes{'z', 'e', 'v', 'o'}, Bytes{'Z', 'E', 'V', 'A'}, Bytes{'R', 'I', 'F', 'F'}}) {
        Bytes file = sample_file(8, 800, 4, {1, 2, 3, 4});
        std::copy(start.begin(), start.end(), file.begin());
        const Outcome r = outcome_of(file);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, bad_magic);
        EXPECT_EQ(r.written.size(), 0u);
        EXPECT_EQ(r.input_position, 4u) << "nothing is read after the magic";
    }
    // Too short to hold the magic at all: the end of the file is reported first.
    EXPECT_EQ(outcome_of({'Z', 'E', 'V'}).err, end_of_file);
    EXPECT_EQ(outcome_of({'x', 'y', 'z'}).err, end_of_file);
}

TEST(Conversion, WriteFailingAtAnyByte)
{
    const Bytes data{0x00, 0x7F, 0x80, 0xFF, 0x10};
    const Bytes good = cat(header_8bit_800hz_len4, {0x80, 0xFF, 0x00, 0x7F, 0x90});
    const Bytes file = sample_file(8, 800, 4, data);
    for (std::size_t at = 0; at < good.size(); ++at) {
        const Outcome r = outcome_of(file, {.write_fails_at = at});
        EXPECT_EQ(r.status, 1) << at;
        EXPECT_EQ(r.err, write_error) << at;
        EXPECT_EQ(r.out, "") << at;
        EXPECT_EQ(r.written, Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(at))) << at;
        EXPECT_FALSE(r.output_closed) << at;
        // No header read is made after a failing header write.
        if (at < 44) {
            EXPECT_EQ(r.input_position, at < 24 ? 8u : at < 28 ? 12u : 16u) << at;
        }
    }
}

TEST(Conversion, CloseFailingComesAfterTheSummary)
{
    const Outcome r = outcome_of(tiny_sample, {.close_fails = true});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "BOOM.WAV    " + tiny_summary);
    EXPECT_EQ(r.err, write_error);
    EXPECT_EQ(r.written, tiny_wave);
}

TEST(Conversion, ReadFailingInTheDataIsReported)
{
    const Outcome eight = outcome_of(tiny_sample, {.read_fails_at = 16 + 3});
    EXPECT_EQ(eight.status, 1);
    EXPECT_EQ(eight.err, read_error);
    EXPECT_EQ(eight.out, "");
    EXPECT_EQ(eight.written, cat(header_8bit_800hz_len4, {0x80, 0xFF, 0x00}));
    EXPECT_FALSE(eight.output_closed);

    // Half a sample before the failure is not written.
    const Outcome sixteen =
        outcome_of(sample_file(16, 400, 5, {0x01, 0x80, 0xFE, 0x7F, 0x42}), {.read_fails_at = 16 + 3});
    EXPECT_EQ(sixteen.status, 1);
    EXPECT_EQ(sixteen.err, read_error);
    EXPECT_EQ(sixteen.written, cat(header_16bit_400hz_len5, {0x01, 0x80}));
}

// The samples move in blocks; whatever the block and read sizes, the bytes
// written are those of converting one sample at a time. Each case runs with
// the program's blocks and with small ones, which put the edges inside the
// header's block.
namespace {

Bytes pattern(std::size_t n)
{
    Bytes data(n);
    for (std::size_t i = 0; i < n; ++i)
        data[i] = static_cast<std::uint8_t>(i * 131 + i / 251);
    return data;
}

// The samples one at a time: the top bit flipped, or whole pairs copied.
Bytes converted_samples(const Bytes& data, std::uint8_t width)
{
    Bytes out;
    if (width == 16) {
        out.assign(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(data.size() - data.size() % 2));
    } else {
        for (const std::uint8_t b : data)
            out.push_back(b ^ 0x80);
    }
    return out;
}

} // namespace

TEST(Transfer, BlockEdgesAndSplitReads)
{
    for (const std::size_t block : {std::size_t{16}, default_transfer_block_size})
        for (const std::uint8_t width : {std::uint8_t{8}, std::uint8_t{16}})
            for (const std::size_t size : {block - 1, block, block + 1, 2 * block + 3})
                for (const std::size_t split : {never, std::size_t{1}, std::size_t{7}, block - 1}) {
                    const Bytes data = pattern(size);
                    const Outcome r = outcome_of(sample_file(width, 8000, 0, data), {.split_every = split}, block);
                    ASSERT_EQ(r.status, 0);
                    ASSERT_EQ(Bytes(r.written.begin() + 44, r.written.end()), converted_samples(data, width))
                        << "blocks of " << block << ", width " << int{width} << ", " << size
                        << " bytes, reads split every " << split;
                }
}

// A block size that could end inside a two-byte sample, or hold nothing,
// is taken as the next even size down, and at least 2.
TEST(Transfer, OddAndEmptyBlockSizes)
{
    for (const std::size_t block : {std::size_t{0}, std::size_t{1}, std::size_t{3}, std::size_t{17}})
        for (const std::uint8_t width : {std::uint8_t{8}, std::uint8_t{16}}) {
            const Bytes data = pattern(41);
            const Outcome r = outcome_of(sample_file(width, 8000, 0, data), {.split_every = 7}, block);
            ASSERT_EQ(r.status, 0);
            EXPECT_EQ(Bytes(r.written.begin() + 44, r.written.end()), converted_samples(data, width))
                << "blocks of " << block << ", width " << int{width};
        }
}

TEST(Transfer, FailuresInsideALaterBlock)
{
    for (const std::size_t block : {std::size_t{16}, default_transfer_block_size}) {
        const std::size_t size = 2 * block + 3;
        const Bytes data = pattern(size);
        for (const std::uint8_t width : {std::uint8_t{8}, std::uint8_t{16}}) {
            const Bytes file = sample_file(width, 8000, 0, data);
            const Bytes good = outcome_of(file, {}, block).written;
            ASSERT_EQ(good.size(), 44 + converted_samples(data, width).size());
            for (const std::size_t offset : {block + 1, block + 2}) {
                const Outcome w = outcome_of(file, {.write_fails_at = 44 + offset}, block);
                EXPECT_EQ(w.err, write_error) << block;
                EXPECT_EQ(w.written, Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(44 + offset)))
                    << block;

                // What arrived before a read error is written, in whole samples.
                const Outcome r = outcome_of(file, {.read_fails_at = 16 + offset}, block);
                EXPECT_EQ(r.err, read_error) << block;
                const std::size_t kept = width == 16 ? offset - offset % 2 : offset;
                EXPECT_EQ(r.written, Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(44 + kept)))
                    << block;
            }
        }
    }
}

// Every write of samples ends on a block boundary of the output file, the
// first one filling the block that the header began; only the last, at the
// end of the input, may end short of one. (With blocks larger than the
// header, the samples of three blocks and five bytes take four writes.)
TEST(Transfer, WritesEndOnBlockBoundaries)
{
    for (const std::size_t block : {std::size_t{64}, default_transfer_block_size})
        for (const std::uint8_t width : {std::uint8_t{8}, std::uint8_t{16}}) {
            MemorySource in{sample_file(width, 8000, 0, pattern(3 * block + 5))};
            MemorySink out;
            StringConsole console;
            ASSERT_EQ(convert_and_report(in, out, "BOOM.WAV", console, block), 0);
            std::vector<MemorySink::Write> data_writes;
            for (const MemorySink::Write& w : out.writes())
                if (w.start >= wave_header_size)
                    data_writes.push_back(w);
            ASSERT_EQ(data_writes.size(), 4u) << "blocks of " << block << ", width " << int{width};
            EXPECT_EQ(data_writes.front().start, wave_header_size);
            for (std::size_t i = 0; i + 1 < data_writes.size(); ++i)
                EXPECT_EQ((data_writes[i].start + data_writes[i].size) % block, 0u) << "write " << i;
            EXPECT_EQ(data_writes.back().start + data_writes.back().size, out.bytes().size());
        }
}
