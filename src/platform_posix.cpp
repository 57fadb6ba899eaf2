// The host's part on POSIX systems.
#include "platform.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarnel {

namespace {

// Whether two files looked at are one: the same device and file number.
bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Whether `name`, followed through symbolic links, is the file `opened`
// reads; false when it does not exist or cannot be looked at.
bool is_same_file(std::FILE* opened, const std::filesystem::path& name)
{
    struct stat a {};
    struct stat b {};
    return fstat(fileno(opened), &a) == 0 && stat(name.c_str(), &b) == 0 && same_file(a, b);
}

} // namespace

void prepare_process()
{
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
            // The lowest free descriptor is this one, as every lower one is open.
            if (open("/dev/null", O_RDWR) == -1)
                break;
        }
    }
    signal(SIGPIPE, SIG_IGN);
}

std::FILE* open_binary(const std::filesystem::path& name) { return std::fopen(name.c_str(), "rb"); }

std::optional<Failure> open_output(const std::filesystem::path& name, std::FILE* input, std::FILE*& out)
{
    const int fd = open(name.c_str(), O_WRONLY | O_CREAT, 0666);
    if (fd == -1)
        // A file that cannot be opened for writing may still be the input.
        return is_same_file(input, name) ? Failure::output_is_input : Failure::cannot_create;
    const auto give_up = [fd](Failure f) -> std::optional<Failure> {
        close(fd);
        return f;
    };
    struct stat a {};
    struct stat b {};
    if (fstat(fileno(input), &a) != 0 || fstat(fd, &b) != 0)
        return give_up(Failure::cannot_create);
    if (same_file(a, b))
        return give_up(Failure::output_is_input);
    // A FIFO or a device cannot be cut, and says EINVAL.
    if (ftruncate(fd, 0) != 0 && errno != EINVAL)
        return give_up(Failure::cannot_create);
    out = fdopen(fd, "wb");
    if (!out)
        return give_up(Failure::cannot_create);
    return std::nullopt;
}

std::filesystem::path to_path(std::string_view name) { return std::string{name}; }

std::string to_name(const std::filesystem::path& path) { return path.native(); }

void write_text(std::FILE* stream, std::string_view text) { std::fwrite(text.data(), 1, text.size(), stream); }

std::vector<std::string> arguments(int argc, char* argv[]) { return {argv, argv + argc}; }

} // namespace quarnel
