/*
 * Builds the exception messages. Those about a file read "path: reason", with both parts also
 * stored so that a handler can use them separately; LabelValueError knows only the keyword and
 * value.
 */
#include "errors.h"

#include <cstring>

namespace halvorin {

std::string SystemReason(int error) {
    char buffer[256];
    // The GNU form returns the text, which may or may not be in the buffer.
    return ::strerror_r(error, buffer, sizeof buffer);
}

IoError::IoError(const std::filesystem::path& path, int error, IoDirection direction)
    : IoError(path, SystemReason(error), direction) {
    // The delegated constructor takes only text and leaves error_ at 0, so the errno value is
    // stored afterwards.
    error_ = error;
}

IoError::IoError(const std::filesystem::path& path, const std::string& reason,
                 IoDirection direction)
    : std::runtime_error(path.string() + ": " + reason), path_(path), direction_(direction),
      reason_(reason) {}

// Goes through the text constructor, so error() is 0 and the direction is Read.
TooLargeError::TooLargeError(const std::filesystem::path& path, std::uintmax_t size,
                             std::uintmax_t cap)
    : IoError(path, std::to_string(size) + " bytes, more than the " + std::to_string(cap) +
                        " bytes this product can be") {}

DecodeError::DecodeError(const std::filesystem::path& path, const std::string& reason)
    : std::runtime_error(path.string() + ": " + reason), path_(path), reason_(reason) {}

LabelValueError::LabelValueError(const std::string& keyword, const std::string& value)
    : std::runtime_error("the label's " + keyword + " = " + value + " is not a value it can take"),
      keyword_(keyword), value_(value) {}

} // namespace halvorin
