#include "errors.h"

#include <cstring>

namespace halvorin {

IoError::IoError(const std::filesystem::path& path, int error)
    : std::runtime_error(path.string() + ": " + std::strerror(error)), path_(path), error_(error) {}

IoError::IoError(const std::filesystem::path& path, const std::string& reason)
    : std::runtime_error(path.string() + ": " + reason), path_(path) {}

DecodeError::DecodeError(const std::filesystem::path& path, const std::string& reason)
    : std::runtime_error(path.string() + ": " + reason), path_(path) {}

} // namespace halvorin
