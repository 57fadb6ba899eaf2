// Runs the conversion over arbitrary sample files and arbitrary I/O faults,
// and checks every outcome against a model of the file formats written here
// on its own, from the formats' rules rather than from the converter.
//
// The fuzz input is a fault plan of 9 bytes, then the sample file:
//   0     flags: 1 a read fails, 2 a write fails, 4 the output's close fails
//   1..3  where the read fails: a byte offset of the input (little-endian)
//   4..6  where the write fails: a byte offset of the output
//   7..8  reads come up short at every multiple of this offset (0: never)
#include "fuzz_check.hpp"

#include "convert.hpp"
#include "memory_io.hpp"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace quarnel;
using namespace quarnel::testing;

namespace {

using Bytes = std::vector<std::uint8_t>;

struct Outcome {
    int status = 0;
    std::string out;
    std::string err;
    Bytes written;
};

std::uint32_t le32(const Bytes& b, std::size_t at)
{
    std::uint32_t v = 0;
    for (std::size_t i = 4; i-- > 0;)
        v = v * 256 + b[at + i];
    return v;
}

void append_le(Bytes& b, std::uint64_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i, v /= 256)
        b.push_back(static_cast<std::uint8_t>(v % 256));
}

void append(Bytes& b, const char* text)
{
    for (; *text != '\0'; ++text)
        b.push_back(static_cast<std::uint8_t>(*text));
}

// What the program must do with `file` under `plan`.
Outcome model(const Bytes& file, const FaultPlan& plan)
{
    // The input as the converter can see it: the bytes before a read error.
    const bool read_error = plan.read_fails_at <= file.size();
    const std::size_t visible = read_error ? plan.read_fails_at : file.size();
    const std::string eof = "end of file while reading input\n";
    const std::string write_error = "error while writing to output\n";

    if (visible < 4)
        return {1, "", eof, {}};
    if (!(file[0] == 'Z' && file[1] == 'E' && file[2] == 'V' && file[3] == 'O'))
        return {1, "", "format error: ZEVO not found\n", {}};
    if (visible < 8)
        return {1, "", eof, {}};

    const std::uint32_t declared = le32(file, 4);
    const std::uint32_t rate = visible >= 12 ? le32(file, 8) : 0;
    const std::uint8_t width = visible >= 16 ? file[12] : 0;
    const bool pairs = width == 16;

    Bytes wave;
    append(wave, "RIFF");
    append_le(wave, (std::uint64_t{declared} + 36) % (std::uint64_t{1} << 32), 4);
    append(wave, "WAVEfmt ");
    append_le(wave, 16, 4);
    append_le(wave, 1, 2);
    append_le(wave, 1, 2);
    append_le(wave, rate, 4);
    append_le(wave, (std::uint64_t{rate} * (pairs ? 2 : 1)) % (std::uint64_t{1} << 32), 4);
    append_le(wave, pairs ? 2 : 1, 2);
    append_le(wave, width, 2);
    append(wave, "data");
    append_le(wave, declared, 4);
    std::size_t samples_end = visible;
    if (pairs && (visible - 16) % 2 == 1)
        --samples_end;
    for (std::size_t i = 16; i < samples_end; ++i)
        wave.push_back(pairs ? file[i] : static_cast<std::uint8_t>(file[i] ^ 0x80));

    // How far the header reads let the writing go before a short one.
    const std::size_t reached = visible < 12 ? 24 : visible < 16 ? 28 : wave.size();
    if (plan.write_fails_at < reached)
        return {1, "", write_error,
                Bytes(wave.begin(), wave.begin() + static_cast<std::ptrdiff_t>(plan.write_fails_at))};
    if (visible < 16)
        return {1, "", eof, Bytes(wave.begin(), wave.begin() + static_cast<std::ptrdiff_t>(reached))};
    if (read_error)
        return {1, "", "error while reading input\n", wave};

    const std::uint64_t count = width == 0 ? declared : std::uint64_t{declared} * 8 / width;
    const std::string summary = "FUZZ.WAV     " + std::to_string(rate) + "Hz, " + std::to_string(width) + " bits, " +
                                std::to_string(count) + " samples\n";
    if (plan.close_fails)
        return {1, summary, write_error, wave};
    return {0, summary, "", wave};
}

std::size_t offset(const std::uint8_t* p, std::size_t limit)
{
    return (std::size_t{p[0]} | std::size_t{p[1]} << 8 | std::size_t{p[2]} << 16) % limit;
}

[[noreturn]] void mismatch(const char* what, const Outcome& got, const Outcome& want)
{
    std::fprintf(stderr,
                 "mismatch in %s\n  got:  status %d, out \"%s\", err \"%s\", %zu bytes\n"
                 "  want: status %d, out \"%s\", err \"%s\", %zu bytes\n",
                 what, got.status, got.out.c_str(), got.err.c_str(), got.written.size(), want.status, want.out.c_str(),
                 want.err.c_str(), want.written.size());
    std::abort();
}

} // namespace

void check_conversion(const std::uint8_t* data, std::size_t size, std::size_t block_size)
{
    if (size < 9)
        return;
    const Bytes file(data + 9, data + size);
    // Offsets reach a little past the ends, so that faults also fall exactly
    // on them and just beyond.
    FaultPlan plan;
    if (data[0] & 1)
        plan.read_fails_at = offset(data + 1, file.size() + 2);
    if (data[0] & 2)
        plan.write_fails_at = offset(data + 4, 44 + file.size() + 2);
    plan.close_fails = (data[0] & 4) != 0;
    if (const std::size_t split = std::size_t{data[7]} | std::size_t{data[8]} << 8; split != 0)
        plan.split_every = split;

    MemorySource in{file, plan};
    MemorySink out{plan};
    StringConsole console;
    Outcome got;
    got.status = convert_and_report(in, out, "FUZZ.WAV", console, block_size);
    got.out = console.out();
    got.err = console.err();
    got.written = out.bytes();

    const Outcome want = model(file, plan);
    if (got.status != want.status)
        mismatch("status", got, want);
    if (got.out != want.out)
        mismatch("standard output", got, want);
    if (got.err != want.err)
        mismatch("standard error", got, want);
    if (got.written != want.written)
        mismatch("bytes written", got, want);
}
