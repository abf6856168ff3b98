#include "mirrored_files.h"

namespace halvorin {
namespace fs = std::filesystem;

bool MirroredFiles::writeSide(const fs::path& path, std::span<const std::uint8_t> bytes) {
    const fs::path placed = tree_.place(path);
    tree_.makeFolders(placed);
    return disk_.writeSide(placed, bytes);
}

bool MirroredFiles::writeNew(const fs::path& path, std::span<const std::uint8_t> bytes) {
    const fs::path placed = tree_.place(path);
    tree_.makeFolders(placed);
    return disk_.writeNew(placed, bytes);
}

} // namespace halvorin
