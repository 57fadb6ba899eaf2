// The built program, run in a fresh folder for every case: its status, both
// streams, and every file it leaves behind.
#include "convert.hpp"
#include "files.hpp"
#include "launch.hpp"
#include "samples.hpp"
#include "temp_folder.hpp"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace quarnel::testing;

namespace {

std::string text(const Bytes& b) { return {b.begin(), b.end()}; }

const std::string tiny = text(tiny_sample);
const std::string tiny_wav = text(tiny_wave);

std::string slurp(const fs::path& p)
{
    std::ifstream in{p, std::ios::binary};
    return {std::istreambuf_iterator<char>{in}, {}};
}

void spit(const fs::path& p, const std::string& content)
{
    fs::create_directories(p.parent_path());
    std::ofstream{p, std::ios::binary} << content;
}

// Names in the tests are UTF-8, as the program takes them on every host.
fs::path utf8_path(const std::string& name) { return std::u8string{name.begin(), name.end()}; }
std::string utf8_name(const fs::path& p)
{
    const std::u8string name = p.generic_u8string();
    return {name.begin(), name.end()};
}

// The program's messages are text: on Windows its lines end in CR LF,
// which the tests check and then read as line feeds.
std::string text_lines(std::string printed)
{
#ifdef _WIN32
    std::string lines;
    for (std::size_t i = 0; i < printed.size(); ++i) {
        if (printed[i] == '\n') {
            EXPECT_TRUE(i > 0 && printed[i - 1] == '\r') << "a line feed without a carriage return";
        }
        if (printed[i] == '\r' && i + 1 < printed.size() && printed[i + 1] == '\n')
            continue;
        lines += printed[i];
    }
    return lines;
#else
    return printed;
#endif
}

// What a folder holds: each file by its contents, each folder as "<dir>",
// each symbolic link as "-> target".
using Tree = std::map<std::string, std::string>;

Tree with_folders(Tree tree)
{
    Tree all = tree;
    for (const auto& [name, content] : tree)
        for (fs::path p = fs::path{name}.parent_path(); !p.empty(); p = p.parent_path())
            all[p.string()] = "<dir>";
    return all;
}

// How to start the program: under an emulator, where it is built for
// another processor.
std::vector<std::string> program_command()
{
#ifdef QUARNEL_EMULATOR
    return {QUARNEL_EMULATOR, QUARNEL_BINARY};
#else
    return {QUARNEL_BINARY};
#endif
}

// What a case needs of the host, where not every host has it.
enum class Needs { nothing, devices_and_links, trailing_dots, case_sensitive_names, tracing, file_size_limit };

const char* const strace_program = "/usr/bin/strace";

// Why strace cannot fail the program's system calls here; empty when it can.
std::string strace_missing()
{
#ifdef _WIN32
    return "faults are put into system calls with strace, which Windows lacks";
#else
    static const std::string why = [] {
        Launch probe;
        probe.program = strace_program;
        probe.args = {"-o", "/dev/null", "true"};
        probe.cwd = "/";
        probe.out_file = probe.err_file = "/dev/null";
        if (!fs::exists(probe.program) || launch(probe) != 0)
            return "strace is needed to fail the program's system calls, and is not installed or cannot trace here";
        return "";
    }();
    return why;
#endif
}

// Starts the program under strace, which fails its system calls as
// `options` say and logs them into `log`.
Launch under_strace(const std::vector<std::string>& options, const std::string& log = "/dev/null")
{
    Launch traced;
    traced.program = strace_program;
    // LeakSanitizer, in a sanitizer build, cannot work under a tracer.
    traced.args = {"-f", "-o", log, "-E", "ASAN_OPTIONS=detect_leaks=0"};
    traced.args.insert(traced.args.end(), options.begin(), options.end());
    for (const std::string& word : program_command())
        traced.args.push_back(word);
    return traced;
}

// Why the host cannot run a case that needs `n`; empty when it can.
std::string missing(Needs n, const fs::path& folder)
{
    switch (n) {
    case Needs::nothing:
        break;
    case Needs::devices_and_links:
#ifdef _WIN32
        return "Windows has no /dev/null, /dev/zero or /dev/full, and Wine no symbolic links";
#endif
        break;
    case Needs::trailing_dots:
#ifdef _WIN32
        return "Windows drops a trailing dot from a name, so boom. is boom there";
#endif
        break;
    case Needs::case_sensitive_names:
        if (case_blind(folder))
            return "this file system matches names whatever their case, as the lookup does";
        break;
    case Needs::tracing:
        return strace_missing();
    case Needs::file_size_limit:
#ifdef _WIN32
        return "Windows has no limit on the size of the files a process writes";
#endif
        break;
    }
    return "";
}

struct Result {
    int status = -1;
    std::string out;
    std::string err;
};

class Cli : public ::testing::Test {
protected:
    Cli() { fs::create_directory(work()); }
    ~Cli() override
    {
#ifndef _WIN32
        for (const int fd : held_)
            close(fd);
#endif
    }

    fs::path work() const { return base_.path() / "work"; }

    // Runs the program in the test folder (or `cwd` inside it); `streams`
    // says where its standard streams go when not to files of the test, and
    // what starts it, when not the program itself (`args` follow).
    Result run(const std::vector<std::string>& args, const std::string& cwd = "", Launch streams = {})
    {
        streams.args.insert(streams.args.end(), args.begin(), args.end());
        if (streams.program.empty()) {
            std::vector<std::string> command = program_command();
            streams.program = command.front();
            streams.args.insert(streams.args.begin(), command.begin() + 1, command.end());
        }
        streams.cwd = work() / cwd;
        streams.out_file = base_.path() / "stdout";
        streams.err_file = base_.path() / "stderr";
        fs::remove(streams.out_file); // a stream left closed must read as empty
        fs::remove(streams.err_file);
        Result r;
        r.status = launch(streams);
        r.out = text_lines(slurp(streams.out_file));
        r.err = text_lines(slurp(streams.err_file));
        return r;
    }

    void put(const std::string& name, const std::string& content) { spit(work() / utf8_path(name), content); }

    // Keeps `fd` open until the test ends.
    void hold(int fd) { held_.push_back(fd); }

    Tree tree() const
    {
        Tree t;
        for (const auto& entry : fs::recursive_directory_iterator{work()}) {
            const std::string name = utf8_name(entry.path().lexically_relative(work()));
            if (entry.is_symlink())
                t[name] = "-> " + utf8_name(fs::read_symlink(entry.path()));
            else if (entry.is_directory())
                t[name] = "<dir>";
            else if (entry.is_fifo())
                t[name] = "<fifo>";
            else
                t[name] = slurp(entry.path());
        }
        return t;
    }

private:
    TempFolder base_;
    std::vector<int> held_;
};

std::string summary(const std::string& name)
{
    std::string padded = name;
    if (padded.size() < 12)
        padded.resize(12, ' ');
    return padded + tiny_summary;
}

// How the argument becomes the name read and the name written.
struct NameCase {
    std::vector<std::string> args;
    std::string input;   // relative to the test folder
    std::string output;  // relative to the test folder
    std::string printed; // the output as the program names it
    std::string cwd = "";
    Needs needs = Needs::nothing;
};

void PrintTo(const NameCase& c, std::ostream* os)
{
    for (const std::string& a : c.args)
        *os << '"' << (a.size() > 20 ? a.substr(0, 20) + "..." : a) << "\" ";
}

class Names : public Cli, public ::testing::WithParamInterface<NameCase> {};

TEST_P(Names, FormInputAndOutput)
{
    const NameCase& c = GetParam();
    if (const std::string why = missing(c.needs, work()); !why.empty())
        GTEST_SKIP() << why;
    put(c.input, tiny);
    fs::create_directories(work() / c.cwd);
    const Result r = run(c.args, c.cwd);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, summary(c.printed));
    EXPECT_EQ(r.err, "");
    Tree expected = with_folders({{c.input, tiny}, {c.output, tiny_wav}});
    if (!c.cwd.empty())
        expected[c.cwd] = "<dir>";
    EXPECT_EQ(tree(), expected);
}

const std::string name251(251, 'n');

INSTANTIATE_TEST_SUITE_P(
    Cli, Names,
    ::testing::Values(NameCase{{"boom"}, "boom.SAM", "boom.WAV", "boom.WAV"},
                      NameCase{{"boom.sam"}, "boom.sam", "boom.WAV", "boom.WAV"},
                      NameCase{{"SND\\BOOM"}, "SND/BOOM.SAM", "SND/BOOM.WAV", "SND/BOOM.WAV"},
                      NameCase{{"boom."}, "boom.", "boom.WAV", "boom.WAV", "", Needs::devices_and_links},
                      NameCase{{"boom.s"}, "boom.s", "boom.WAV", "boom.WAV"},
                      NameCase{{"a.b.c"}, "a.b.c", "a.b.WAV", "a.b.WAV"},
                      NameCase{{"dir.old\\boom"}, "dir.old/boom.SAM", "dir.old/boom.WAV", "dir.old/boom.WAV"},
                      NameCase{{"..\\boom"}, "boom.SAM", "boom.WAV", "../boom.WAV", "sub"},
                      NameCase{{""}, ".SAM", ".WAV", ".WAV"},
                      NameCase{{name251}, name251 + ".SAM", name251 + ".WAV", name251 + ".WAV"},
                      NameCase{{"boom", "other", ""}, "boom.SAM", "boom.WAV", "boom.WAV"},
                      // Named as it is on disk: the output is the name formed.
                      NameCase{{"boom.wav"}, "boom.wav", "boom.WAV", "boom.WAV", "", Needs::case_sensitive_names},
                      // Found whatever the case of the names on disk; a new
                      // output goes into the folder that was found.
                      NameCase{{"boom"}, "boom.sam", "boom.WAV", "boom.WAV"},
                      NameCase{{"boom"}, "BOOM.SAM", "boom.WAV", "boom.WAV"},
                      NameCase{{"azAZ"}, "AZaz.sam", "azAZ.WAV", "azAZ.WAV"}, // the ends of the alphabet
                      NameCase{{"Snd\\Boom"}, "snd/BOOM.sam", "snd/Boom.WAV", "Snd/Boom.WAV"},
                      NameCase{{"..\\boom"}, "boom.sam", "boom.WAV", "../boom.WAV", "sub"}));

// Every failure: its message, its status, and what stands on disk after it.
struct FailureCase {
    std::string what;
    std::function<void(const fs::path&)> setup;
    std::vector<std::string> args;
    std::string out;
    std::string err;
    Tree after;
    Needs needs = Needs::nothing;
    // What starts the program, when it is not started directly: a tracer
    // or a shell that puts a fault into its I/O.
    std::function<Launch(const fs::path&)> start = {};
};

// Under strace, which fails the system call `call` on `file` of the test
// folder as `fault` says.
std::function<Launch(const fs::path&)> failing(const std::string& file, const std::string& call, const std::string& fault)
{
    return [=](const fs::path& work) {
        // A name that strace has to resolve would be announced on standard error.
        const std::string path = (fs::canonical(work) / file).string();
        return under_strace({"-P", path, "-e", "trace=" + call, "-e", "inject=" + call + ":" + fault});
    };
}

// Under a shell that limits the files the program writes to `bytes`, a
// multiple of 512, so that a write comes up short (and raises no SIGXFSZ).
std::function<Launch(const fs::path&)> with_file_size_limit(std::size_t bytes)
{
    return [=](const fs::path&) {
        Launch limited;
        limited.program = "/bin/sh";
        // A POSIX shell counts the limit in blocks of 512 bytes.
        limited.args = {"-c", "trap '' XFSZ; ulimit -f " + std::to_string(bytes / 512) + " && exec \"$0\" \"$@\""};
        for (const std::string& word : program_command())
            limited.args.push_back(word);
        return limited;
    };
}

// With both standard streams into one file, as `>log 2>&1` puts them.
Launch one_log(const fs::path&)
{
    Launch both;
    both.err = Stream::to_stdout;
    return both;
}

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.what; }

class Failures : public Cli, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(Failures, LeaveWhatWasWritten)
{
    const FailureCase& c = GetParam();
    if (const std::string why = missing(c.needs, work()); !why.empty())
        GTEST_SKIP() << why;
    c.setup(work());
    const Result r = run(c.args, "", c.start ? c.start(work()) : Launch{});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(tree(), c.after);
}

const std::string header(std::size_t n) { return tiny_wav.substr(0, n); }
const std::string name300(300, 'n');
const std::string big_sample = text(sample_file(8, 800, 200000, Bytes(200000, 0x01)));
// The header of big_sample's WAVE file, then its samples with the top bit flipped.
std::string big_wave()
{
    std::string wave = tiny_wav.substr(0, 44);
    for (const auto& [offset, value] : {std::pair{4, 200036u}, std::pair{40, 200000u}})
        for (int i = 0; i < 4; ++i)
            wave[static_cast<std::size_t>(offset + i)] = static_cast<char>(value >> (8 * i) & 0xFF);
    return wave + std::string(200000, '\x81');
}

void none(const fs::path&) {}

INSTANTIATE_TEST_SUITE_P(
    Cli, Failures,
    ::testing::Values(
        FailureCase{"no_argument", none, {}, "",
                    "usage: quarnel filename[.sam]\nConvert ZEVO sample file to WAV format\n", {}},
        FailureCase{"missing_input", none, {"boom"}, "", "cannot open boom.SAM\n", {}},
        FailureCase{"missing_input_named_as_formed",
                    [](const fs::path& w) { fs::create_directory(w / "snd"); },
                    {"SND\\Boom"}, "", "cannot open SND/Boom.SAM\n", {{"snd", "<dir>"}}},
        FailureCase{"input_matching_two_names",
                    [](const fs::path& w) {
                        spit(w / "boom.sam", tiny);
                        spit(w / "BOOM.sam", tiny);
                    },
                    {"boom"}, "", "cannot open boom.SAM\n", {{"boom.sam", tiny}, {"BOOM.sam", tiny}}, Needs::case_sensitive_names},
        FailureCase{"input_in_a_folder_matching_two_names",
                    [](const fs::path& w) {
                        spit(w / "snd/boom.SAM", tiny);
                        spit(w / "SND/boom.SAM", tiny);
                    },
                    {"Snd\\boom"}, "", "cannot open Snd/boom.SAM\n",
                    {{"snd", "<dir>"}, {"SND", "<dir>"}, {"snd/boom.SAM", tiny}, {"SND/boom.SAM", tiny}}, Needs::case_sensitive_names},
        FailureCase{"name_too_long", none, {name300}, "", "cannot open " + name300 + ".SAM\n", {}},
        // The characters beside the letters are no letters, and match none.
        FailureCase{"at_sign_is_no_capital_of_backquote",
                    [](const fs::path& w) { spit(w / "@.sam", tiny); },
                    {"`"}, "", "cannot open `.SAM\n", {{"@.sam", tiny}}},
        FailureCase{"bracket_is_no_capital_of_brace",
                    [](const fs::path& w) { spit(w / "[.sam", tiny); },
                    {"{"}, "", "cannot open {.SAM\n", {{"[.sam", tiny}}},
        FailureCase{"input_is_a_folder",
                    [](const fs::path& w) { fs::create_directory(w / "boom.SAM"); },
                    {"boom"}, "", "cannot open boom.SAM\n", {{"boom.SAM", "<dir>"}}},
        FailureCase{"output_is_a_folder",
                    [](const fs::path& w) {
                        spit(w / "boom.SAM", tiny);
                        fs::create_directory(w / "boom.WAV");
                    },
                    {"boom"}, "", "cannot create boom.WAV\n", {{"boom.SAM", tiny}, {"boom.WAV", "<dir>"}}},
        FailureCase{"empty_input", [](const fs::path& w) { spit(w / "boom.SAM", ""); },
                    {"boom"}, "", "end of file while reading input\n", {{"boom.SAM", ""}, {"boom.WAV", ""}}},
        FailureCase{"wrong_magic", [](const fs::path& w) { spit(w / "boom.SAM", "RIFF" + tiny.substr(4)); },
                    {"boom"}, "", "format error: ZEVO not found\n",
                    {{"boom.SAM", "RIFF" + tiny.substr(4)}, {"boom.WAV", ""}}},
        FailureCase{"short_rate", [](const fs::path& w) { spit(w / "boom.SAM", tiny.substr(0, 10)); },
                    {"boom"}, "", "end of file while reading input\n",
                    {{"boom.SAM", tiny.substr(0, 10)}, {"boom.WAV", header(24)}}},
        FailureCase{"short_width", [](const fs::path& w) { spit(w / "boom.SAM", tiny.substr(0, 12)); },
                    {"boom"}, "", "end of file while reading input\n",
                    {{"boom.SAM", tiny.substr(0, 12)}, {"boom.WAV", header(28)}}},
        FailureCase{"full_device_at_close",
                    [](const fs::path& w) {
                        spit(w / "boom.SAM", tiny);
                        fs::create_symlink("/dev/full", w / "boom.WAV");
                    },
                    {"boom"}, summary("boom.WAV"), "error while writing to output\n",
                    {{"boom.SAM", tiny}, {"boom.WAV", "-> /dev/full"}}, Needs::devices_and_links},
        // The summary stands before the message, where both go to one file.
        FailureCase{"full_device_at_close_into_one_log",
                    [](const fs::path& w) {
                        spit(w / "boom.SAM", tiny);
                        fs::create_symlink("/dev/full", w / "boom.WAV");
                    },
                    {"boom"}, summary("boom.WAV") + "error while writing to output\n", "",
                    {{"boom.SAM", tiny}, {"boom.WAV", "-> /dev/full"}}, Needs::devices_and_links, one_log},
        FailureCase{"close_fails",
                    [](const fs::path& w) { spit(w / "boom.SAM", tiny); },
                    {"boom"}, summary("boom.WAV"), "error while writing to output\n",
                    {{"boom.SAM", tiny}, {"boom.WAV", tiny_wav}}, Needs::tracing,
                    failing("boom.WAV", "close", "error=EIO")},
        // The first read of the samples, the fifth (four took the header),
        // fails: it is no end of the file.
        FailureCase{"read_error_in_the_samples",
                    [](const fs::path& w) { spit(w / "boom.SAM", big_sample); },
                    {"boom"}, "", "error while reading input\n",
                    {{"boom.SAM", big_sample}, {"boom.WAV", big_wave().substr(0, 44)}}, Needs::tracing,
                    failing("boom.SAM", "read", "error=EIO:when=5")},
        // A block of samples goes to the file in one write, which the limit cuts short.
        FailureCase{"file_size_limit_in_the_data",
                    [](const fs::path& w) { spit(w / "boom.SAM", big_sample); },
                    {"boom"}, "", "error while writing to output\n",
                    {{"boom.SAM", big_sample}, {"boom.WAV", big_wave().substr(0, 100 * 1024)}}, Needs::file_size_limit,
                    with_file_size_limit(100 * 1024)},
        FailureCase{"full_device_in_the_data",
                    [](const fs::path& w) {
                        spit(w / "boom.SAM", big_sample);
                        fs::create_symlink("/dev/full", w / "boom.WAV");
                    },
                    {"boom"}, "", "error while writing to output\n",
                    {{"boom.SAM", big_sample}, {"boom.WAV", "-> /dev/full"}}, Needs::devices_and_links},
        FailureCase{"output_named_as_input", [](const fs::path& w) { spit(w / "boom.WAV", tiny); },
                    {"boom.WAV"}, "", "cannot create boom.WAV: it is the input file\n", {{"boom.WAV", tiny}}},
        FailureCase{"output_hard_linked_to_input",
                    [](const fs::path& w) {
                        spit(w / "boom.sam", tiny);
                        fs::create_hard_link(w / "boom.sam", w / "boom.WAV");
                    },
                    {"boom.sam"}, "", "cannot create boom.WAV: it is the input file\n",
                    {{"boom.sam", tiny}, {"boom.WAV", tiny}}},
        FailureCase{"output_linked_to_input",
                    [](const fs::path& w) {
                        spit(w / "snd/boom.sam", tiny);
                        fs::create_symlink("boom.sam", w / "snd/boom.WAV");
                    },
                    {"snd\\boom.sam"}, "", "cannot create snd/boom.WAV: it is the input file\n",
                    {{"snd", "<dir>"}, {"snd/boom.sam", tiny}, {"snd/boom.WAV", "-> boom.sam"}}, Needs::devices_and_links},
        FailureCase{"two_links_to_one_device",
                    [](const fs::path& w) {
                        fs::create_symlink("/dev/null", w / "n.sam");
                        fs::create_symlink("/dev/null", w / "n.WAV");
                    },
                    {"n.sam"}, "", "cannot create n.WAV: it is the input file\n",
                    {{"n.sam", "-> /dev/null"}, {"n.WAV", "-> /dev/null"}}, Needs::devices_and_links},
        // Two different devices are two different files.
        FailureCase{"zero_device_in_null_device_out",
                    [](const fs::path& w) {
                        fs::create_symlink("/dev/zero", w / "z.sam");
                        fs::create_symlink("/dev/null", w / "z.WAV");
                    },
                    {"z.sam"}, "", "format error: ZEVO not found\n",
                    {{"z.sam", "-> /dev/zero"}, {"z.WAV", "-> /dev/null"}}, Needs::devices_and_links}),
    [](const ::testing::TestParamInfo<FailureCase>& p) { return p.param.what; });

// An existing output, under the formed name or in another case, is emptied
// and rewritten in place.
TEST_F(Cli, ExistingOutputIsRewritten)
{
    struct Case {
        std::string input, existing, argument, printed;
    };
    for (const Case& c : {Case{"boom.SAM", "boom.WAV", "boom", "boom.WAV"},
                          Case{"snd/boom.sam", "snd/Boom.Wav", "SND\\BOOM.SAM", "SND/BOOM.WAV"}}) {
        put(c.input, tiny);
        put(c.existing, std::string(100000, 'x'));
        const Result r = run({c.argument});
        EXPECT_EQ(r.status, 0) << c.argument;
        EXPECT_EQ(r.out, summary(c.printed));
        EXPECT_EQ(tree(), with_folders({{c.input, tiny}, {c.existing, tiny_wav}}));
        fs::remove_all(work()); // a fresh folder for the next case
        fs::create_directory(work());
    }
}

TEST_F(Cli, ExactNamesWinOverOthersInAnotherCase)
{
    if (const std::string why = missing(Needs::case_sensitive_names, work()); !why.empty())
        GTEST_SKIP() << why;
    const std::string other = text(sample_file(16, 400, 5, {1, 2, 3, 4, 5}));
    put("boom.SAM", tiny);
    put("boom.sam", other);
    put("boom.WAV", "old");
    put("boom.wav", "older");
    EXPECT_EQ(run({"boom"}).status, 0);
    EXPECT_EQ(tree(), (Tree{{"boom.SAM", tiny}, {"boom.sam", other}, {"boom.WAV", tiny_wav}, {"boom.wav", "older"}}));
}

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
                ASSERT_EQ(wave[quarnel::wave_header_size + i], expected) << "byte " << i << " of " << size << ", width " << int{width};
            }
        }
}

TEST_F(Cli, OnlyTheFirstArgumentIsConverted)
{
    put("boom.SAM", tiny);
    put("other.SAM", tiny);
    EXPECT_EQ(run({"boom", "other"}).status, 0);
    EXPECT_EQ(tree(), (Tree{{"boom.SAM", tiny}, {"boom.WAV", tiny_wav}, {"other.SAM", tiny}}));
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
    for (const Streams s : {Streams{Stream::closed, Stream::file, Stream::file},
                            Streams{Stream::file, Stream::closed, Stream::file},
                            Streams{Stream::file, Stream::file, Stream::closed},
                            Streams{Stream::closed, Stream::closed, Stream::closed}})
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

// An output that is the input is refused once it is open, before a byte
// of it changes: the input keeps its bytes and its modification time.
struct SameFileCase {
    std::string what;
    bool fifo;          // the input is a FIFO that holds the sample
    bool symbolic_link; // the output is a symbolic link to it, else a hard link
    Tree after;
    Needs needs = Needs::nothing;
};

void PrintTo(const SameFileCase& c, std::ostream* os) { *os << c.what; }

class OutputThatIsTheInput : public Cli, public ::testing::WithParamInterface<SameFileCase> {};

TEST_P(OutputThatIsTheInput, IsRefusedWithTheInputUntouched)
{
    const SameFileCase& c = GetParam();
    if (const std::string why = missing(c.needs, work()); !why.empty())
        GTEST_SKIP() << why;
    const fs::path input = work() / "ff.sam";
    const fs::path output = work() / "ff.WAV";
    [[maybe_unused]] int feed = -1; // the test's end of the FIFO, on POSIX hosts
    if (c.fifo) {
#ifndef _WIN32
        // Were the FIFO taken as the output too, the run would wait on
        // itself for ever. The test holds it open for writing, so that
        // opening it to read does not wait.
        ASSERT_EQ(mkfifo(input.c_str(), 0644), 0);
        feed = open(input.c_str(), O_RDWR | O_NONBLOCK);
        ASSERT_GE(feed, 0);
        hold(feed);
        ASSERT_EQ(write(feed, tiny.data(), tiny.size()), static_cast<ssize_t>(tiny.size()));
#endif
    } else {
        put("ff.sam", tiny);
    }
    if (c.symbolic_link)
        fs::create_symlink("ff.sam", output);
    else
        fs::create_hard_link(input, output);
    // A day back, so that any change shows whatever the clock's grain.
    fs::last_write_time(input, fs::last_write_time(input) - std::chrono::hours{24});
    const fs::file_time_type modified = fs::last_write_time(input);

    const Result r = run({"ff.sam"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "cannot create ff.WAV: it is the input file\n");
    EXPECT_EQ(fs::last_write_time(input), modified);
    EXPECT_EQ(tree(), c.after);
#ifndef _WIN32
    if (c.fifo) {
        std::string held(tiny.size() + 1, '\0');
        const ssize_t n = read(feed, held.data(), held.size());
        EXPECT_EQ(held.substr(0, n > 0 ? static_cast<std::size_t>(n) : 0), tiny) << "the bytes in the FIFO";
    }
#endif
}

INSTANTIATE_TEST_SUITE_P(
    Cli, OutputThatIsTheInput,
    ::testing::Values(SameFileCase{"hard_link", false, false, {{"ff.sam", tiny}, {"ff.WAV", tiny}}},
                      SameFileCase{"symbolic_link", false, true, {{"ff.sam", tiny}, {"ff.WAV", "-> ff.sam"}},
                                   Needs::devices_and_links},
                      SameFileCase{"fifo", true, true, {{"ff.sam", "<fifo>"}, {"ff.WAV", "-> ff.sam"}},
                                   Needs::devices_and_links}),
    [](const ::testing::TestParamInfo<SameFileCase>& p) { return p.param.what; });

// Two files on two file systems may have one file number; the device tells
// them apart. Two fresh tmpfs mounts, in a mount namespace of the test's
// own, number their first files alike: the input is the first file of one,
// and the output a link to the first file of the other.
TEST_F(Cli, SameFileNumberOnAnotherFileSystemIsAnotherFile)
{
#ifdef _WIN32
    GTEST_SKIP() << "mount namespaces are Linux's";
#else
    const fs::path unshare = "/usr/bin/unshare";
    if (!fs::exists(unshare))
        GTEST_SKIP() << "unshare is needed for a mount namespace, and is not installed";
    put("boom.SAM", tiny);
    // Inside, the files are copied out to kept/ before the mounts go.
    const std::string script = "mkdir in out kept && mount -t tmpfs tmpfs in && mount -t tmpfs tmpfs out || exit 90\n"
                               "cp boom.SAM in/ && : >out/x && ln -s ../out/x in/boom.WAV || exit 91\n"
                               "[ \"$(stat -c %d:%i in/boom.SAM)\" != \"$(stat -c %d:%i out/x)\" ] || exit 92\n"
                               "[ \"$(stat -c %i in/boom.SAM)\" = \"$(stat -c %i out/x)\" ] || exit 93\n"
                               "cd in && \"$@\"\nstatus=$?\ncd .. && cp -a in out kept/ && exit $status\n";
    Launch inside;
    inside.program = unshare;
    // Root makes the namespace itself; anyone else, in a user namespace.
    inside.args = {geteuid() == 0 ? "-m" : "-rm", "/bin/sh", "-c", script, "sh"};
    for (const std::string& word : program_command())
        inside.args.push_back(word);
    const Result r = run({"boom"}, "", inside);
    if (r.status == 90 || !fs::exists(work() / "in")) // no mount, or no namespace for the shell to run in
        GTEST_SKIP() << "no tmpfs can be mounted in a mount namespace here: " << r.err;
    if (r.status == 93)
        GTEST_SKIP() << "the two tmpfs mounts gave their first files different numbers";
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, summary("boom.WAV"));
    EXPECT_EQ(tree(), (Tree{{"boom.SAM", tiny}, {"in", "<dir>"}, {"out", "<dir>"}, {"kept", "<dir>"},
                            {"kept/in", "<dir>"}, {"kept/in/boom.SAM", tiny}, {"kept/in/boom.WAV", "-> ../out/x"},
                            {"kept/out", "<dir>"}, {"kept/out/x", tiny_wav}}));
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

// After a read fails, none follows: a retry that happened to succeed would
// put a gap into the data. The input is a FIFO fed in two pieces, and
// strace fails the read that would take the second; the output holds the
// header and the first piece.
TEST_F(Cli, NoReadFollowsAFailedOne)
{
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no FIFOs";
#else
    if (const std::string why = strace_missing(); !why.empty())
        GTEST_SKIP() << why;
    const fs::path fifo = work() / "boom.SAM";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    // Not passed on to the program, whose reads would then never see the end.
    const int feed = open(fifo.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(feed, 0);
    // The header and the first piece are there at once: four reads take
    // the header and one the piece; the sixth, which would wait for the
    // second piece, fails.
    const std::string first = text(sample_file(8, 800, 0, Bytes(1000, 0x01)));
    ASSERT_EQ(write(feed, first.data(), first.size()), static_cast<ssize_t>(first.size()));
    // The second piece follows once the first is taken, or after a while,
    // and then the FIFO's end.
    std::thread feeder{[feed] {
        int waiting = 0;
        for (int tries = 0; tries < 1000 && ioctl(feed, FIONREAD, &waiting) == 0 && waiting > 0; ++tries)
            std::this_thread::sleep_for(std::chrono::milliseconds{10});
        const std::string second(1000, '\x02');
        (void)!write(feed, second.data(), second.size());
        close(feed);
    }};
    const fs::path log = work().parent_path() / "trace";
    const Result r = run({"boom"}, "", under_strace({"-P", (fs::canonical(work()) / "boom.SAM").string(), "-e", "trace=read",
                                                     "-e", "inject=read:error=EIO:when=6"}, log.string()));
    feeder.join();
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "error while reading input\n");
    std::string wave = tiny_wav.substr(0, 44); // but for declared length 0:
    wave[4] = 36;                               // the RIFF size
    wave[40] = 0;                               // the data size
    EXPECT_EQ(tree(), (Tree{{"boom.SAM", "<fifo>"}, {"boom.WAV", wave + std::string(1000, '\x81')}}));
    std::istringstream trace{slurp(log)};
    int reads_after_failure = -1;
    for (std::string line; std::getline(trace, line);) {
        if (line.find("read(") == std::string::npos)
            continue;
        if (reads_after_failure >= 0)
            ++reads_after_failure;
        else if (line.find("EIO") != std::string::npos)
            reads_after_failure = 0;
    }
    EXPECT_EQ(reads_after_failure, 0) << slurp(log);
#endif
}

// An I/O error part-way through reading a folder counts as the name not
// being there. The error is injected with strace, where it can run.
TEST_F(Cli, FolderListingThatFailsPartWay)
{
    if (const std::string why = strace_missing(); !why.empty())
        GTEST_SKIP() << why;
    for (int i = 0; i < 100; ++i)
        put("other" + std::to_string(i) + ".sam", "");
    put("boom.sam", tiny);
    const Tree before = tree();
    // The first read of the listing delivers entries (natively, all of
    // them); every later one, such as the one that would report its end,
    // fails.
    const Result r = run({"BOOM"}, "", under_strace({"-e", "trace=getdents64", "-e", "inject=getdents64:error=EIO:when=2+"}));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "cannot open BOOM.SAM\n");
    EXPECT_EQ(tree(), before);
}

// Named as it is on disk, the input's output is the name formed: a file
// whose name differs from it only in case is left alone.
TEST_F(Cli, OutputInAnotherCaseIsLeftAloneWhenTheInputIsNamedExactly)
{
    if (const std::string why = missing(Needs::case_sensitive_names, work()); !why.empty())
        GTEST_SKIP() << why;
    put("boom.sam", tiny);
    put("boom.wav", "old");
    const Result r = run({"boom.sam"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(tree(), (Tree{{"boom.sam", tiny}, {"boom.wav", "old"}, {"boom.WAV", tiny_wav}}));
}

// Names outside any one code page are found, created and printed as typed.
TEST_F(Cli, NamesInAnyScript)
{
    put("\u00e9t\u00e9-\u65e5\u672c.sam", tiny);
    const Result r = run({"\u00e9t\u00e9-\u65e5\u672c"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, summary("\u00e9t\u00e9-\u65e5\u672c.WAV"));
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(tree(), (Tree{{"\u00e9t\u00e9-\u65e5\u672c.sam", tiny}, {"\u00e9t\u00e9-\u65e5\u672c.WAV", tiny_wav}}));
}

#ifdef _WIN32
// A full path from the drive letter, as typed at a Windows prompt.
TEST_F(Cli, DriveLetterPaths)
{
    put("snd/boom.sam", tiny);
    const std::wstring folder = (work() / "snd").wstring();
    ASSERT_EQ(folder[1], L':');
    const std::string typed = utf8_name(work() / "snd") + "/boom.sam";
    std::string with_backslashes = typed;
    for (char& c : with_backslashes)
        if (c == '/')
            c = '\\';
    const Result r = run({with_backslashes});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, summary(typed.substr(0, typed.size() - 4) + ".WAV"));
    EXPECT_EQ(tree(), (Tree{{"snd", "<dir>"}, {"snd/boom.sam", tiny}, {"snd/boom.WAV", tiny_wav}}));
}
#endif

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
