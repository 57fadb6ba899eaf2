/*
 * Gives the program one set of host calls with two bodies, chosen by _WIN32: process setup, file
 * identity, opening, name conversion and text output. On Windows each name or text crosses between
 * UTF-8 and UTF-16 through widen() and narrow(); on POSIX the bytes pass unchanged.
 * prepare_process() has to run before any file is opened, or a file could already hold a standard
 * descriptor's number.
 */
#include "platform.hpp"

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace quarnel {

#ifdef _WIN32

namespace {

// The first call only measures and the second fills. The length is passed explicitly, so `s` needs
// no terminator and `n` counts none: the two bytes of "é" give n = 1.
std::wstring widen(std::string_view s)
{
    // The conversion call treats a length of zero as an error.
    if (s.empty())
        return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
    std::wstring w(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
    return w;
}

// Unpaired surrogates, which Windows allows in names, become U+FFFD.
std::string narrow(std::wstring_view w)
{
    if (w.empty())
        return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
    std::string s(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), s.data(), n, nullptr, nullptr);
    return s;
}

HANDLE handle_of(std::FILE* stream)
{
    return reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
}

} // namespace

void prepare_process() {}

// False means "not known to be the same": it also covers a name that does not exist and a file
// whose information cannot be read.
bool is_same_file(std::FILE* opened, const std::filesystem::path& name)
{
    BY_HANDLE_FILE_INFORMATION a{};
    BY_HANDLE_FILE_INFORMATION b{};
    if (!GetFileInformationByHandle(handle_of(opened), &a))
        return false;
    // Opened for no access at all, so that nothing is locked or changed.
    const HANDLE other = CreateFileW(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (other == INVALID_HANDLE_VALUE)
        return false;
    // Kept in a variable so that the handle is closed whether or not the query worked.
    const bool known = GetFileInformationByHandle(other, &b) != 0;
    CloseHandle(other);
    // A file index is unique only within its volume, so both have to match.
    return known && a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
           a.nFileIndexLow == b.nFileIndexLow;
}

std::FILE* open_binary(const std::filesystem::path& name, bool for_writing)
{
    // Mode "wb" empties an existing file on opening, so a check with is_same_file() has to come
    // before it.
    return _wfopen(name.c_str(), for_writing ? L"wb" : L"rb");
}

std::filesystem::path to_path(std::string_view name) { return widen(name); }

std::string to_name(const std::filesystem::path& path) { return narrow(path.native()); }

void write_text(std::FILE* stream, std::string_view text)
{
    DWORD mode = 0;
    const HANDLE console = handle_of(stream);
    // This succeeds only for a console. Output redirected to a file or pipe falls through to
    // fwrite and stays UTF-8.
    if (GetConsoleMode(console, &mode)) {
        const std::wstring wide = widen(text);
        DWORD done = 0;
        WriteConsoleW(console, wide.data(), static_cast<DWORD>(wide.size()), &done, nullptr);
        return;
    }
    std::fwrite(text.data(), 1, text.size(), stream);
}

std::vector<std::string> arguments(int argc, wchar_t* argv[])
{
    std::vector<std::string> args;
    for (int i = 0; i < argc; ++i)
        args.push_back(narrow(argv[i]));
    return args;
}

#else

void prepare_process()
{
    // Goes upwards because open() returns the lowest free number: with only 1 closed, the null
    // device becomes 1. After a failed open the loop stops, as a later open would fill the lower
    // gap instead.
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
            // The lowest free descriptor is this one, as every lower one is open.
            if (open("/dev/null", O_RDWR) == -1)
                break;
        }
    }
    signal(SIGPIPE, SIG_IGN);
}

bool is_same_file(std::FILE* opened, const std::filesystem::path& name)
{
    struct stat a {};
    struct stat b {};
    // stat() follows symbolic links, so a link to the opened file counts as that file, and so does
    // a second hard link, which shares its inode.
    if (fstat(fileno(opened), &a) != 0 || stat(name.c_str(), &b) != 0)
        return false;
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

std::FILE* open_binary(const std::filesystem::path& name, bool for_writing)
{
    return std::fopen(name.c_str(), for_writing ? "wb" : "rb");
}

std::filesystem::path to_path(std::string_view name) { return std::string{name}; }

std::string to_name(const std::filesystem::path& path) { return path.native(); }

void write_text(std::FILE* stream, std::string_view text) { std::fwrite(text.data(), 1, text.size(), stream); }

// The range ends before argv[argc], the null pointer that closes the array.
std::vector<std::string> arguments(int argc, char* argv[]) { return {argv, argv + argc}; }

#endif

} // namespace quarnel
