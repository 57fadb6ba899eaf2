// The fixture of the end-to-end tests: the built program, run in a fresh
// folder for every case, with its status, both streams, and every file it
// leaves behind; and what the cases of every concern share.
#pragma once

#include "launch.hpp"
#include "samples.hpp"
#include "temp_folder.hpp"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <unistd.h>
#endif

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace quarnel::testing {

inline std::string text(const Bytes& b) { return {b.begin(), b.end()}; }

inline const std::string tiny = text(tiny_sample);
inline const std::string tiny_wav = text(tiny_wave);

inline std::string slurp(const fs::path& p)
{
    std::ifstream in{p, std::ios::binary};
    return {std::istreambuf_iterator<char>{in}, {}};
}

inline void spit(const fs::path& p, const std::string& content)
{
    fs::create_directories(p.parent_path());
    std::ofstream{p, std::ios::binary} << content;
}

// Names in the tests are UTF-8, as the program takes them on every host.
inline fs::path utf8_path(const std::string& name) { return std::u8string{name.begin(), name.end()}; }
inline std::string utf8_name(const fs::path& p)
{
    const std::u8string name = p.generic_u8string();
    return {name.begin(), name.end()};
}

// The program's messages are text: on Windows its lines end in CR LF,
// which the tests check and then read as line feeds.
inline std::string text_lines(std::string printed)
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

inline Tree with_folders(const Tree& tree)
{
    Tree all = tree;
    for (const auto& [name, content] : tree)
        for (fs::path p = fs::path{name}.parent_path(); !p.empty(); p = p.parent_path())
            all[p.string()] = "<dir>";
    return all;
}

// How to start the program: under an emulator, where it is built for
// another processor.
inline std::vector<std::string> program_command()
{
#ifdef QUARNEL_EMULATOR
    return {QUARNEL_EMULATOR, QUARNEL_BINARY};
#else
    return {QUARNEL_BINARY};
#endif
}

// What a case needs of the host, where not every host has it.
enum class Needs { nothing, devices_and_links, trailing_dots, case_sensitive_names, tracing, file_size_limit };

inline constexpr const char* strace_program = "/usr/bin/strace";

// Why strace cannot fail the program's system calls here; empty when it can.
inline std::string strace_missing()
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
inline Launch under_strace(const std::vector<std::string>& options, const std::string& log = "/dev/null")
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
inline std::string missing(Needs n, const fs::path& folder)
{
    switch (n) {
    // NOLINTNEXTLINE(bugprone-branch-clone): the cases differ on Windows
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

inline std::string summary(const std::string& name)
{
    std::string padded = name;
    if (padded.size() < 12)
        padded.resize(12, ' ');
    return padded + tiny_summary;
}

inline std::string header(std::size_t n) { return tiny_wav.substr(0, n); }
inline const std::string big_sample = text(sample_file(8, 800, 200000, Bytes(200000, 0x01)));
// The header of big_sample's WAVE file, then its samples with the top bit flipped.
inline std::string big_wave()
{
    std::string wave = tiny_wav.substr(0, 44);
    for (const auto& [offset, value] : {std::pair{std::size_t{4}, 200036u}, std::pair{std::size_t{40}, 200000u}})
        for (std::size_t i = 0; i < 4; ++i)
            wave[offset + i] = static_cast<char>(value >> (8 * i) & 0xFF);
    return wave + std::string(200000, '\x81');
}

} // namespace quarnel::testing
