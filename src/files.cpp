/*
 * Opens the input and output as unbuffered streams and carries bytes to and from them. open_input
 * must succeed before create_output, which needs the input's found place and its open stream. The
 * sink gathers small writes in order until the next does not fit, or until it is closed or
 * destroyed.
 */
#include "files.hpp"

#include "platform.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <utility>

namespace fs = std::filesystem;

namespace quarnel {

// setvbuf must come before any other operation on the stream, so the file has to arrive freshly
// opened.
FileSource::FileSource(FilePtr file) : file_{std::move(file)} { std::setvbuf(file_.get(), nullptr, _IONBF, 0); }

std::size_t FileSource::read(std::span<std::uint8_t> buf)
{
    // Once the stream has failed, it stays failed: a retry that happened to
    // succeed would put a gap into the data.
    if (!file_ || std::ferror(file_.get()))
        return 0;
    return std::fread(buf.data(), 1, buf.size(), file_.get());
}

bool FileSource::failed() const { return file_ && std::ferror(file_.get()) != 0; }

FileSink::FileSink(FilePtr file) : file_{std::move(file)} { std::setvbuf(file_.get(), nullptr, _IONBF, 0); }

FileSink::~FileSink()
{
    if (file_)
        write_out_pending();
}

bool FileSink::write_out_pending()
{
    // held_ drops to 0 even when the write fails, so a later close or the destructor does not send
    // the same bytes again.
    const std::size_t held = std::exchange(held_, 0);
    return std::fwrite(pending_.data(), 1, held, file_.get()) == held;
}

std::size_t FileSink::write(std::span<const std::uint8_t> buf)
{
    if (!file_)
        return 0;
    // Held bytes go first to keep file order: with 4000 held, a 200-byte write exceeds the 96 left
    // and flushes them.
    if (buf.size() > pending_.size() - held_) {
        if (!write_out_pending())
            return 0;
        if (buf.size() > pending_.size())
            return std::fwrite(buf.data(), 1, buf.size(), file_.get());
    }
    std::copy(buf.begin(), buf.end(), pending_.begin() + static_cast<std::ptrdiff_t>(held_));
    held_ += buf.size();
    return buf.size();
}

bool FileSink::close()
{
    if (!file_)
        return false;
    // Flushed before the stream closes, with the result kept so that a failed flush still reaches
    // fclose.
    const bool written = write_out_pending();
    return std::fclose(file_.release()) == 0 && written;
}

std::optional<Failure> open_input(const std::string& name, NameLookup& lookup, std::optional<InputFile>& input)
{
    std::optional<FoundInput> found = lookup.find_input(to_path(name));
    if (!found)
        return Failure::cannot_open;
    FilePtr file{open_binary(found->path)};
    std::error_code ec;
    // Opening a folder for reading succeeds on some platforms, so folders are refused separately.
    if (!file || fs::is_directory(found->path, ec))
        return Failure::cannot_open;
    input.emplace(InputFile{FileSource{std::move(file)}, std::move(*found)});
    return std::nullopt;
}

std::optional<Failure> create_output(const std::string& name, NameLookup& lookup, const InputFile& input,
                                     std::optional<FileSink>& sink)
{
    const fs::path placed = lookup.place_output(to_path(name), input.found);
    std::FILE* file = nullptr;
    if (const std::optional<Failure> f = open_output(placed, input.source.stream(), file))
        return f;
    sink.emplace(FilePtr{file});
    return std::nullopt;
}

} // namespace quarnel
