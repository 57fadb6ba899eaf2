// The host's part on Windows: names in UTF-16 to the system, UTF-8 within.
#include "platform.hpp"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarnel {

namespace {

std::wstring widen(std::string_view s)
{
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

HANDLE handle_of(std::FILE* stream) { return reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream))); }

// Whether two open handles are one file: the same volume and file index.
// A device that has no file index is no file on disk, and no other one.
bool same_file(HANDLE a, HANDLE b)
{
    BY_HANDLE_FILE_INFORMATION x{};
    BY_HANDLE_FILE_INFORMATION y{};
    return GetFileInformationByHandle(a, &x) && GetFileInformationByHandle(b, &y) &&
           x.dwVolumeSerialNumber == y.dwVolumeSerialNumber && x.nFileIndexHigh == y.nFileIndexHigh &&
           x.nFileIndexLow == y.nFileIndexLow;
}

// Whether `name`, followed through symbolic links, is the file `opened`
// reads; false when it does not exist or cannot be opened at all.
bool is_same_file(std::FILE* opened, const std::filesystem::path& name)
{
    // Opened for no access at all, so that nothing is locked or changed.
    const HANDLE other = CreateFileW(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                     OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (other == INVALID_HANDLE_VALUE)
        return false;
    const bool same = same_file(handle_of(opened), other);
    CloseHandle(other);
    return same;
}

} // namespace

void prepare_process() {}

std::FILE* open_binary(const std::filesystem::path& name) { return _wfopen(name.c_str(), L"rb"); }

std::optional<Failure> open_output(const std::filesystem::path& name, std::FILE* input, std::FILE*& out)
{
    // Shared as _wfopen shares, so that the input, open to read, can be
    // opened here too and be recognised.
    const HANDLE file = CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        // A file that cannot be opened for writing may still be the input.
        return is_same_file(input, name) ? Failure::output_is_input : Failure::cannot_create;
    const auto give_up = [file](Failure f) -> std::optional<Failure> {
        CloseHandle(file);
        return f;
    };
    if (same_file(handle_of(input), file))
        return give_up(Failure::output_is_input);
    // Only a file on disk has a length to cut.
    if (GetFileType(file) == FILE_TYPE_DISK && !SetEndOfFile(file))
        return give_up(Failure::cannot_create);
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_WRONLY | _O_BINARY);
    if (fd == -1)
        return give_up(Failure::cannot_create);
    out = _fdopen(fd, "wb");
    if (!out) {
        _close(fd); // and the handle with it
        return Failure::cannot_create;
    }
    return std::nullopt;
}

std::filesystem::path to_path(std::string_view name) { return widen(name); }

std::string to_name(const std::filesystem::path& path) { return narrow(path.native()); }

void write_text(std::FILE* stream, std::string_view text)
{
    DWORD mode = 0;
    const HANDLE console = handle_of(stream);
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

} // namespace quarnel
