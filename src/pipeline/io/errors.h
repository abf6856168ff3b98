#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

namespace halvorin {

// The system's text for an errno value (thread-safe, unlike strerror).
std::string SystemReason(int error);

// Whether a failed file operation read or wrote: the front ends tell the user "cannot
// read" from "cannot write".
enum class IoDirection { Read, Write };

// A failed file operation: the path and the system's own error text.
class IoError : public std::runtime_error {
  public:
    IoError(const std::filesystem::path& path, int error,
            IoDirection direction = IoDirection::Read);
    IoError(const std::filesystem::path& path, const std::string& reason,
            IoDirection direction = IoDirection::Read);

    const std::filesystem::path& path() const noexcept { return path_; }
    int error() const noexcept { return error_; } // errno, 0 when the reason is our own
    IoDirection direction() const noexcept { return direction_; }
    const std::string& reason() const noexcept { return reason_; } // without the path

  private:
    std::filesystem::path path_;
    int error_ = 0;
    IoDirection direction_;
    std::string reason_;
};

// A file larger than anything its product can be; refused before a byte is read.
class TooLargeError : public IoError {
  public:
    TooLargeError(const std::filesystem::path& path, std::uintmax_t size, std::uintmax_t cap);
};

// A file whose content cannot become a picture (absurd sizes, nothing to draw).
class DecodeError : public std::runtime_error {
  public:
    DecodeError(const std::filesystem::path& path, const std::string& reason);
    const std::filesystem::path& path() const noexcept { return path_; }
    const std::string& reason() const noexcept { return reason_; } // without the path

  private:
    std::filesystem::path path_;
    std::string reason_;
};

// A file of a command's names that holds no image at all (a table, a file in no label
// format the command reads): passed over with the reason, neither failed nor kept apart.
class NotAnImage : public DecodeError {
  public:
    using DecodeError::DecodeError;
};

// A label value its keyword cannot take: not a whole number (a sign, digits and at most
// one unit), or out of the range the keyword allows. The file fails with the keyword named.
class LabelValueError : public std::runtime_error {
  public:
    LabelValueError(const std::string& keyword, const std::string& value);
    const std::string& keyword() const noexcept { return keyword_; }
    const std::string& value() const noexcept { return value_; }

  private:
    std::string keyword_;
    std::string value_;
};

// Thrown by long work inside one file when the run is cancelled: the file is dropped
// unfinished, without being counted as a failure.
class Cancelled : public std::runtime_error {
  public:
    Cancelled() : std::runtime_error("cancelled") {}
};

} // namespace halvorin
