#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

namespace halvorin {

// A failed file operation: the path and the system's own error text.
class IoError : public std::runtime_error {
  public:
    IoError(const std::filesystem::path& path, int error);
    IoError(const std::filesystem::path& path, const std::string& reason);

    const std::filesystem::path& path() const noexcept { return path_; }
    int error() const noexcept { return error_; } // errno, 0 when the reason is our own

  private:
    std::filesystem::path path_;
    int error_ = 0;
};

// A file whose content cannot become a picture (absurd sizes, nothing to draw).
class DecodeError : public std::runtime_error {
  public:
    DecodeError(const std::filesystem::path& path, const std::string& reason);
    const std::filesystem::path& path() const noexcept { return path_; }

  private:
    std::filesystem::path path_;
};

} // namespace halvorin
