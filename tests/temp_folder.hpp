// A fresh, empty folder of the test's own, removed with everything in it.
#pragma once

#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>

namespace quarnel::testing {

class TempFolder {
public:
    TempFolder()
    {
        std::random_device seed;
        std::mt19937_64 random{seed()};
        for (int attempt = 0; attempt < 100; ++attempt) {
            const std::filesystem::path p =
                std::filesystem::temp_directory_path() / ("quarnel-test-" + std::to_string(random()));
            std::error_code ec;
            if (std::filesystem::create_directory(p, ec)) {
                path_ = p;
                return;
            }
        }
        throw std::runtime_error("cannot make a temporary folder");
    }
    ~TempFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Whether the file system of `folder` matches names whatever their case,
// as Windows and macOS do by default.
inline bool case_blind(const std::filesystem::path& folder)
{
    const std::filesystem::path probe = folder / "quarnel-case-probe";
    std::error_code ec;
    std::filesystem::create_directory(probe, ec);
    const bool blind = std::filesystem::exists(folder / "QUARNEL-CASE-PROBE", ec);
    std::filesystem::remove(probe, ec);
    return blind;
}

} // namespace quarnel::testing
