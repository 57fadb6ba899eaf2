// In-memory sources and sinks for the seam, with faults placed at byte
// offsets so a test can fail any read, write or close at any byte.
#pragma once

#include "console.hpp"
#include "io.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quarnel::testing {

inline constexpr std::size_t never = std::numeric_limits<std::size_t>::max();

// Where the I/O of a run fails, as byte offsets: of the input for reads, of
// the output for writes.
struct FaultPlan {
    std::size_t read_fails_at = never;  // the bytes before it arrive, then an error
    std::size_t write_fails_at = never; // the bytes before it are taken, none after
    bool close_fails = false;           // of the output
    std::size_t split_every = never;    // no read goes past a multiple of it
};

class MemorySource final : public Source {
public:
    explicit MemorySource(std::vector<std::uint8_t> data, const FaultPlan& plan = {})
        : data_{std::move(data)}, fail_at_{plan.read_fails_at}, split_every_{plan.split_every}
    {
    }

    // Reads come up short at every multiple of split_every, as reads from a
    // pipe do.
    std::size_t read(std::span<std::uint8_t> buf) override
    {
        if (error_ || buf.empty())
            return 0;
        const std::size_t to_split = split_every_ == never ? never : split_every_ - pos_ % split_every_;
        std::size_t n = std::min({buf.size(), to_split, data_.size() - pos_});
        if (fail_at_ != never && pos_ + n > fail_at_)
            n = fail_at_ - pos_;
        if (n == 0 && pos_ == fail_at_) {
            error_ = true;
            return 0;
        }
        std::copy_n(data_.begin() + static_cast<std::ptrdiff_t>(pos_), n, buf.begin());
        pos_ += n;
        return n;
    }
    bool failed() const override { return error_; }

    std::size_t position() const { return pos_; }

private:
    std::vector<std::uint8_t> data_;
    std::size_t fail_at_;
    std::size_t split_every_;
    std::size_t pos_ = 0;
    bool error_ = false;
};

class MemorySink final : public Sink {
public:
    explicit MemorySink(const FaultPlan& plan = {}) : fail_at_{plan.write_fails_at}, fail_close_{plan.close_fails} {}

    // Where a write began in the output, and how much it asked to write.
    struct Write {
        std::size_t start;
        std::size_t size;
    };

    std::size_t write(std::span<const std::uint8_t> buf) override
    {
        writes_.push_back({bytes_.size(), buf.size()});
        const std::size_t room = fail_at_ == never ? buf.size() : fail_at_ - bytes_.size();
        const std::size_t n = std::min(buf.size(), room);
        bytes_.insert(bytes_.end(), buf.begin(), buf.begin() + static_cast<std::ptrdiff_t>(n));
        return n;
    }
    bool close() override
    {
        closed_ = true;
        return !fail_close_;
    }

    const std::vector<std::uint8_t>& bytes() const { return bytes_; }
    const std::vector<Write>& writes() const { return writes_; }
    bool closed() const { return closed_; }

private:
    std::vector<std::uint8_t> bytes_;
    std::vector<Write> writes_;
    std::size_t fail_at_;
    bool fail_close_;
    bool closed_ = false;
};

class StringConsole final : public Console {
public:
    void out(std::string_view text) override { out_ += text; }
    void err(std::string_view text) override { err_ += text; }
    const std::string& out() const { return out_; }
    const std::string& err() const { return err_; }

private:
    std::string out_;
    std::string err_;
};

} // namespace quarnel::testing
