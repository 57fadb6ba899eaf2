// The narrow seam all file I/O of a conversion goes through. Tests put
// sources and sinks of their own behind it to fail any read, write or close.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace quarnel {

class Source {
public:
    virtual ~Source() = default;
    // Delivers up to buf.size() bytes and returns how many. A count short of
    // the request may come at any time; 0 means the end of the data or an
    // error, which failed() tells apart.
    virtual std::size_t read(std::span<std::uint8_t> buf) = 0;
    virtual bool failed() const = 0;
};

// A conversion closes its sink only once the whole file is written; one
// that fails leaves it open, and the sink's owner keeps what it took (a
// FileSink writes it out when it is destroyed).
class Sink {
public:
    virtual ~Sink() = default;
    // Returns how many bytes were taken; fewer than asked means failure.
    virtual std::size_t write(std::span<const std::uint8_t> buf) = 0;
    // Writes out whatever is still held, and ends the output; false when
    // that fails.
    virtual bool close() = 0;
};

// Reads until buf is full or the source has nothing more; returns the count.
inline std::size_t read_full(Source& in, std::span<std::uint8_t> buf)
{
    std::size_t got = 0;
    while (got < buf.size()) {
        const std::size_t n = in.read(buf.subspan(got));
        if (n == 0)
            break;
        got += n;
    }
    return got;
}

} // namespace quarnel
