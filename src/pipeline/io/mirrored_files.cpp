/*
 * Sends each new file to the path the output tree gives it, making the folders down to that path
 * first because the tree only computes names, then leaves the writing and its result to the
 * wrapped disk.
 */
#include "mirrored_files.h"

namespace halvorin {
namespace fs = std::filesystem;

bool MirroredFiles::writeSide(const fs::path& path, std::span<const std::uint8_t> bytes) {
    const fs::path placed = tree_.place(path);
    tree_.makeFolders(placed);
    return disk_.writeSide(placed, bytes);
}

bool MirroredFiles::writeNew(const fs::path& path, std::span<const std::uint8_t> bytes) {
    return placeNew(path, bytes).written;
}

FileAccess::Placed MirroredFiles::placeNew(const fs::path& path,
                                           std::span<const std::uint8_t> bytes) {
    const fs::path placed = tree_.place(path);
    tree_.makeFolders(placed);
    return disk_.placeNew(placed, bytes);
}

} // namespace halvorin
