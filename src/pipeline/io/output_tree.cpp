/*
 * Maps paths under the start folder to the same relative paths under the output folder. Both
 * folders are normalised once, on construction, and each path is brought to the same form before
 * it is compared, so the tests are purely lexical and follow no links. A default tree has no
 * output folder: it hands paths back unchanged and makes no folders.
 */
#include "output_tree.h"

#include "errors.h"

#include <system_error>

namespace halvorin {
namespace fs = std::filesystem;

namespace {

fs::path Absolute(const fs::path& path) {
    return (path.is_absolute() ? path : fs::absolute(path)).lexically_normal();
}

// Compares whole components, not characters: /a/bc relative to /a/b is ../bc, so it is not below.
// A folder counts as below itself, its relative path being ".".
bool Below(const fs::path& path, const fs::path& folder) {
    const fs::path rel = path.lexically_relative(folder);
    return !rel.empty() && *rel.begin() != "..";
}

// "a/b/" normalises to "a/b/": the trailing empty name would break the comparisons.
fs::path Folder(const fs::path& path) {
    fs::path folder = Absolute(path);
    if (!folder.has_filename() && folder.has_relative_path()) folder = folder.parent_path();
    return folder;
}

} // namespace

OutputTree::OutputTree(const fs::path& start, const fs::path& output)
    : start_(Folder(start)), output_(Folder(output)) {
    if (output_ == start_ || Below(output_, start_) || Below(start_, output_))
        throw IoError(output,
                      "the output folder and the folder converted must not lie inside "
                      "one another",
                      IoDirection::Write);
}

fs::path RelativeToStart(const fs::path& path, const fs::path& start) {
    const fs::path folder = Folder(start);
    const fs::path file = Absolute(path);
    if (!Below(file, folder) && file != folder) return {};
    return file.lexically_relative(folder);
}

fs::path OutputTree::place(const fs::path& path) const {
    if (!mirrors()) return path;
    const fs::path file = Absolute(path);
    // Tested before the start folder, since a path already placed lies outside it and would throw.
    // With start /in and output /out, /in/a/x goes to /out/a/x, and placing that again returns it.
    if (Below(file, output_)) return file;
    if (!Below(file, start_))
        throw IoError(path,
                      "not below the folder converted, so it has no place in the output "
                      "folder",
                      IoDirection::Write);
    return output_ / file.lexically_relative(start_);
}

void OutputTree::makeFolders(const fs::path& placed) const {
    if (!mirrors()) return;
    std::error_code ec;
    // Folders that exist already are no error, so this can run before every file.
    fs::create_directories(placed.parent_path(), ec);
    if (ec) throw IoError(placed.parent_path(), ec.value(), IoDirection::Write);
}

} // namespace halvorin
