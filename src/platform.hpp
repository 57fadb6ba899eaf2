// What the program needs of its host beyond standard C++: a sane set of
// standard streams, files opened by names in any script, and the identity
// of files. Names travel through the program as UTF-8 on Windows and as
// the bytes the system gave on other hosts, which may be in any encoding.
#pragma once

#include "failure.hpp"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarnel {

// Makes the process safe to run from scripts and daemons. On POSIX hosts,
// each of the standard descriptors that is closed is opened on the null
// device, so that no file of the conversion can take its number and receive
// the messages; and a standard output whose reader has gone must not end
// the program before the output file is complete, so a broken pipe becomes
// a failed write.
void prepare_process();

// Whether `name` is the very file that `opened` reads from: the same device
// and file number, whatever kind of file it is. False when `name` does not
// exist or cannot be looked at.
bool is_same_file(std::FILE* opened, const std::filesystem::path& name);

// Opens `name` as a binary stream to read; null on failure.
std::FILE* open_binary(const std::filesystem::path& name);

// Opens `name` as a binary stream to write into `out`, creating the file
// when it does not exist. The file opened is compared with the one `input`
// reads, by device and file number, before any byte of it changes: the name
// may have come to denote the input since it was looked up. Only a file that
// is not the input is emptied; a FIFO or a device has nothing to empty, and
// opening a FIFO waits for its reader as ever.
std::optional<Failure> open_output(const std::filesystem::path& name, std::FILE* input, std::FILE*& out);

std::filesystem::path to_path(std::string_view name);
std::string to_name(const std::filesystem::path& path);

// The command line, program name first, as the names the program uses.
#ifdef _WIN32
std::vector<std::string> arguments(int argc, wchar_t* argv[]);
#else
std::vector<std::string> arguments(int argc, char* argv[]);
#endif

// Writes text to standard output or error. A Windows console shows it in
// any script; elsewhere the bytes go out as they are, and a Windows text
// stream ends the lines in CR LF.
void write_text(std::FILE* stream, std::string_view text);

} // namespace quarnel
