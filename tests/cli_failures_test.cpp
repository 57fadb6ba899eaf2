// The end-to-end cases of failure: every message with its status and what
// stands on disk after it, and an output that is the input.
#include "cli.hpp"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace quarnel::testing;

namespace {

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
std::function<Launch(const fs::path&)> failing(const std::string& file, const std::string& call,
                                               const std::string& fault)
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
Launch one_log(const fs::path& /*folder*/)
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

const std::string name300(300, 'n');

void none(const fs::path& /*folder*/) {}

// clang-format off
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
                    {{"boom.SAM", big_sample}, {"boom.WAV", big_wave().substr(0, std::size_t{100} * 1024)}}, Needs::file_size_limit,
                    with_file_size_limit(std::size_t{100} * 1024)},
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
// clang-format on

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

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cli, OutputThatIsTheInput,
    ::testing::Values(SameFileCase{"hard_link", false, false, {{"ff.sam", tiny}, {"ff.WAV", tiny}}},
                      SameFileCase{"symbolic_link", false, true, {{"ff.sam", tiny}, {"ff.WAV", "-> ff.sam"}},
                                   Needs::devices_and_links},
                      SameFileCase{"fifo", true, true, {{"ff.sam", "<fifo>"}, {"ff.WAV", "-> ff.sam"}},
                                   Needs::devices_and_links}),
    [](const ::testing::TestParamInfo<SameFileCase>& p) { return p.param.what; });
// clang-format on

// An output that cannot be opened for writing is told from the input by its
// name alone, followed through symbolic links: here a link named as the
// output, to an input that cannot be written. Root may write any file, so
// root runs the program in a user namespace of its own, which maps no owner
// of the files and so gives it no right over them.
TEST_F(Cli, OutputLinkedToAnInputThatCannotBeWritten)
{
#ifdef _WIN32
    GTEST_SKIP() << missing(Needs::devices_and_links, work());
#else
    put("ro.sam", tiny);
    fs::create_symlink("ro.sam", work() / "ro.WAV");
    fs::permissions(work() / "ro.sam", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    Launch start;
    start.program = "/bin/sh";
    if (geteuid() == 0) {
        start.program = "/usr/bin/unshare";
        if (!fs::exists(start.program))
            GTEST_SKIP()
                << "root writes any file, and unshare, for a user namespace without that right, is not installed";
        start.args = {"--user", "/bin/sh"};
    }
    for (const char* word : {"-c", "[ -w ro.sam ] && exit 90; exec \"$@\"", "sh"})
        start.args.emplace_back(word);
    for (const std::string& word : program_command())
        start.args.push_back(word);
    const Result r = run({"ro"}, "", start);
    if (r.err.starts_with("unshare: "))
        GTEST_SKIP() << "no user namespace can be made here: " << r.err;
    if (r.status == 90)
        GTEST_SKIP() << "the input stays writable here, even to a user without root";
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "cannot create ro.WAV: it is the input file\n");
    EXPECT_EQ(tree(), (Tree{{"ro.sam", tiny}, {"ro.WAV", "-> ro.sam"}}));
#endif
}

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
    EXPECT_EQ(tree(), (Tree{{"boom.SAM", tiny},
                            {"in", "<dir>"},
                            {"out", "<dir>"},
                            {"kept", "<dir>"},
                            {"kept/in", "<dir>"},
                            {"kept/in/boom.SAM", tiny},
                            {"kept/in/boom.WAV", "-> ../out/x"},
                            {"kept/out", "<dir>"},
                            {"kept/out/x", tiny_wav}}));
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
    const Result r = run({"boom"}, "",
                         under_strace({"-P", (fs::canonical(work()) / "boom.SAM").string(), "-e", "trace=read", "-e",
                                       "inject=read:error=EIO:when=6"},
                                      log.string()));
    feeder.join();
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "error while reading input\n");
    std::string wave = tiny_wav.substr(0, 44); // but for declared length 0:
    wave[4] = 36;                              // the RIFF size
    wave[40] = 0;                              // the data size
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
    const Result r =
        run({"BOOM"}, "", under_strace({"-e", "trace=getdents64", "-e", "inject=getdents64:error=EIO:when=2+"}));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "cannot open BOOM.SAM\n");
    EXPECT_EQ(tree(), before);
}

} // namespace
