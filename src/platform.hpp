// What the program needs of its host beyond standard C++: a sane set of
// standard streams, files opened by names in any script, and the identity
// of files. Names travel through the program as UTF-8 on Windows and as
// the bytes the system gave on other hosts, which may be in any encoding.
// Each host has its own file: platform_posix.cpp, platform_windows.cpp.
#pragma once

#include "failure.hpp"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarnel {

// Makes the process safe to run from scripts and daemons: on POSIX hosts a
// closed standard descriptor is opened on the null device, so that no file
// of the conversion takes its number, and a broken pipe becomes a failed
// write instead of the end of the program.
void prepare_process();

// Opens `name` as a binary stream to read; null on failure.
std::FILE* open_binary(const std::filesystem::path& name);

// Opens `name` as a binary stream to write into `out`, creating it when it
// does not exist, and empties it only once it is known not to be the file
// `input` reads: the name may have come to denote the input since it was
// looked up. A FIFO or a device has nothing to empty.
std::optional<Failure> open_output(const std::filesystem::path& name, std::FILE* input, std::FILE*& out);

// The path of a name as the program holds it (UTF-8 on Windows).
std::filesystem::path to_path(std::string_view name);

// The name of a path as the program holds it, for messages and matching.
std::string to_name(const std::filesystem::path& path);

// The command line, program name first, as the names the program uses.
#ifdef _WIN32
std::vector<std::string> arguments(int argc, wchar_t* argv[]);
#else
std::vector<std::string> arguments(int argc, char* argv[]);
#endif

// Writes text to standard output or error: a Windows console shows it in
// any script; elsewhere the bytes go out as they are, and a Windows text
// stream ends the lines in CR LF.
void write_text(std::FILE* stream, std::string_view text);

} // namespace quarnel
