// The end-to-end cases of the program's surroundings: files of every size
// and of more than 4 GiB, standard streams closed or unread, and FIFOs.
#include "cli.hpp"
#include "convert.hpp"
#include "files.hpp"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

using namespace quarnel::testing;

namespace {

// Sizes about the edges of the output's buffer of small writes and of the
// blocks the samples move in.
TEST_F(Cli, FilesOfEverySizeConvertExactly)
{
    // The output gathers small writes up to output_gather_size, header
    // included; the first block of samples fills up the block the header
    // began; later ones are whole blocks.
    constexpr std::size_t gathered = quarnel::output_gather_size - quarnel::wave_header_size;
    constexpr std::size_t first_block = quarnel::default_transfer_block_size - quarnel::wave_header_size;
    constexpr std::size_t blocks = quarnel::default_transfer_block_size;
    for (const std::size_t size : {gathered - 1, gathered, gathered + 1, first_block - 1, first_block, first_block + 1,
                                   first_block + blocks - 1, first_block + blocks, first_block + blocks + 1})
        for (const std::uint8_t width : {std::uint8_t{8}, std::uint8_t{16}}) {
            Bytes data(size);
            for (std::size_t i = 0; i < size; ++i)
                data[i] = static_cast<std::uint8_t>(i * 37 + i / 256);
            put("boom.SAM", text(sample_file(width, 8000, static_cast<std::uint32_t>(size), data)));
            ASSERT_EQ(run({"boom"}).status, 0);
            const std::string wave = slurp(work() / "boom.WAV");
            ASSERT_EQ(wave.size(), quarnel::wave_header_size + (width == 16 ? size - size % 2 : size)) << size;
            for (std::size_t i = 0; i + quarnel::wave_header_size < wave.size(); ++i) {
                const auto expected = static_cast<char>(width == 16 ? data[i] : data[i] ^ 0x80);
                ASSERT_EQ(wave[quarnel::wave_header_size + i], expected)
                    << "byte " << i << " of " << size << ", width " << int{width};
            }
        }
}

} // namespace

#ifndef _WIN32
namespace {

// A sample file, and what the program must leave and print for it.
struct Conversion {
    std::string what;
    std::string sample;
    std::string wave; // the output file afterwards
    int status;
    std::string out;
    std::string err;
};

std::vector<Conversion> conversions()
{
    return {
        {"a small file", tiny, tiny_wav, 0, summary("boom.WAV"), ""},
        {"a file of several blocks", big_sample, big_wave(), 0, "boom.WAV     800Hz, 8 bits, 200000 samples\n", ""},
        {"a cut header", tiny.substr(0, 12), header(28), 1, "", "end of file while reading input\n"},
    };
}

} // namespace
#endif

// Whatever standard streams the program is started with, no file of the
// conversion takes their place, and the files are exactly as usual.
TEST_F(Cli, ClosedStandardStreamsChangeNoFile)
{
#ifdef _WIN32
    GTEST_SKIP() << "opening closed standard descriptors on /dev/null is a POSIX measure";
#else
    struct Streams {
        Stream in, out, err;
    };
    for (const Streams s :
         {Streams{Stream::closed, Stream::file, Stream::file}, Streams{Stream::file, Stream::closed, Stream::file},
          Streams{Stream::file, Stream::file, Stream::closed}, Streams{Stream::closed, Stream::closed, Stream::closed}})
        for (const Conversion& c : conversions()) {
            const std::string what = c.what + " with standard streams " + (s.in == Stream::closed ? "0 " : "") +
                                     (s.out == Stream::closed ? "1 " : "") + (s.err == Stream::closed ? "2 " : "") +
                                     "closed";
            put("boom.SAM", c.sample);
            Launch streams;
            streams.in = s.in;
            streams.out = s.out;
            streams.err = s.err;
            const Result r = run({"boom"}, "", streams);
            EXPECT_EQ(r.status, c.status) << what;
            EXPECT_EQ(r.out, s.out == Stream::closed ? "" : c.out) << what;
            EXPECT_EQ(r.err, s.err == Stream::closed ? "" : c.err) << what;
            EXPECT_EQ(tree(), (Tree{{"boom.SAM", c.sample}, {"boom.WAV", c.wave}})) << what;
            fs::remove(work() / "boom.WAV");
        }
#endif
}

// A standard output that nobody reads any more does not cut the conversion
// short: the output file is complete and the status is the conversion's.
TEST_F(Cli, StandardOutputWhoseReaderHasGone)
{
#ifdef _WIN32
    GTEST_SKIP() << "SIGPIPE is POSIX only";
#else
    for (const Conversion& c : conversions()) {
        put("boom.SAM", c.sample);
        Launch streams;
        streams.out = Stream::broken_pipe;
        streams.err = Stream::to_stdout;
        const Result r = run({"boom"}, "", streams);
        EXPECT_EQ(r.status, c.status) << c.what;
        EXPECT_EQ(tree(), (Tree{{"boom.SAM", c.sample}, {"boom.WAV", c.wave}})) << c.what;
    }
#endif
}

// An output FIFO is opened as ever, waiting for its reader, and is not
// emptied, which a FIFO cannot be: the reader gets the whole WAVE file.
TEST_F(Cli, OutputFifoWaitsForItsReader)
{
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no FIFOs";
#else
    put("boom.SAM", tiny);
    const fs::path fifo = work() / "boom.WAV";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    std::string got;
    std::atomic<bool> done{false};
    std::thread reader{[&] {
        std::this_thread::sleep_for(std::chrono::milliseconds{100}); // the program is waiting by now
        got = slurp(fifo);
        done = true;
    }};
    const Result r = run({"boom"});
    // Should the program not have opened the FIFO, the reader waits for a
    // writer still; this one lets it go.
    while (!done) {
        if (const int release = open(fifo.c_str(), O_WRONLY | O_NONBLOCK); release >= 0)
            close(release);
        std::this_thread::sleep_for(std::chrono::milliseconds{10});
    }
    reader.join();
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, summary("boom.WAV"));
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(got, tiny_wav);
#endif
}

// A sample file of more than 4 GiB is read to its end, on 32-bit hosts
// too. The input is sparse and the output goes to the null device, so the
// test takes no disk; two-byte samples make it quick under an emulator.
TEST_F(Cli, InputOfMoreThanFourGiB)
{
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no /dev/null to link the output to";
#else
    const std::uint64_t data_size = (std::uint64_t{1} << 32) + 2;
    const std::string head = text(sample_file(16, 8000, 0x10, {}));
    put("big.sam", head);
    std::error_code ec;
    fs::resize_file(work() / "big.sam", head.size() + data_size, ec);
    if (ec)
        GTEST_SKIP() << "this file system holds no sparse file of 4 GiB: " << ec.message();
    fs::create_symlink("/dev/null", work() / "big.WAV");
    const Result r = run({"big"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "big.WAV      8000Hz, 16 bits, 8 samples\n");
    EXPECT_EQ(r.err, "");
#endif
}
