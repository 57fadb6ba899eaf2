// Real files behind the seam: the input opened for reading and the output
// created for writing, as binary streams without a stream buffer of their
// own (the run and the sink do their own blocking).
#pragma once

#include "failure.hpp"
#include "io.hpp"
#include "lookup.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace quarnel {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

class FileSource final : public Source {
public:
    // The run reads the header a field at a time and the samples in blocks of
    // its own; a stream buffer would only copy them once more, and put the
    // blocks' reads out of step with the file's. So the stream has none.
    explicit FileSource(FilePtr file);
    std::size_t read(std::span<std::uint8_t> buf) override;
    bool failed() const override;
    // The stream read, for the output to be told apart from it.
    std::FILE* stream() const { return file_.get(); }

private:
    FilePtr file_;
};

// How many bytes of small writes the output gathers before they go to the
// file: a page, the unit in which the page cache holds and writes back a
// file.
inline constexpr std::size_t output_gather_size = 4096;

// Small writes (the header's fields, the samples of a short file) gather
// in a buffer of output_gather_size, as in a stream's own buffer; a large
// one goes straight to the file, without being copied through a buffer in
// pieces.
class FileSink final : public Sink {
public:
    explicit FileSink(FilePtr file);
    // A run that failed leaves what it wrote on disk, as far as it goes.
    ~FileSink() override;
    std::size_t write(std::span<const std::uint8_t> buf) override;
    bool close() override;

private:
    bool write_out_pending();

    FilePtr file_;
    std::array<std::uint8_t, output_gather_size> pending_{};
    std::size_t held_ = 0;
};

// The input as opened: the stream it is read from, and where it was found,
// which places the output.
struct InputFile {
    FileSource source;
    FoundInput found;
};

// Opens the sample file, found as `lookup` finds it, into `input`; fails
// when it cannot be read as one (a folder cannot).
std::optional<Failure> open_input(const std::string& name, NameLookup& lookup, std::optional<InputFile>& input);

// Creates the output where `lookup` places it beside `input`, or empties
// the file there, into `sink`. Refuses when the file opened there is the
// input itself (the same name, a link to it, or another name of the same
// device or FIFO), before anything is emptied.
std::optional<Failure> create_output(const std::string& name, NameLookup& lookup, const InputFile& input,
                                     std::optional<FileSink>& sink);

} // namespace quarnel
