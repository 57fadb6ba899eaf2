// What the program needs of its host beyond standard C++: a sane set of
// standard streams, and the identity of files.
#pragma once

#include <cstdio>
#include <filesystem>

namespace quarnel {

// Makes the process safe to run from scripts and daemons. Each of the
// standard descriptors that is closed is opened on the null device, so that
// no file of the conversion can take its number and receive the messages.
// A standard output whose reader has gone must not end the program before
// the output file is complete, so a broken pipe becomes a failed write.
void prepare_process();

// Whether `name` is the very file that `opened` reads from: the same device
// and file number, whatever kind of file it is. False when `name` does not
// exist or cannot be looked at.
bool is_same_file(std::FILE* opened, const std::filesystem::path& name);

} // namespace quarnel
