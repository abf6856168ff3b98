/*
 * Notes a finished decompression in the label side file beside the input. This happens only when
 * the output is the input's own .xxx in the same folder and a .lbl is found there; otherwise the
 * call returns without a word. PutRecord does the writing, and its refusal gives a warning while
 * an I/O failure becomes a FileError.
 */
#include "side_file.h"

#include "errors.h"
#include "file_io.h"
#include "side_file_record.h"

#include <algorithm>
#include <optional>
#include <string>
#include <system_error>

namespace halvorin::pcdcomp {

namespace {

namespace fs = std::filesystem;

// Passing both ends makes names of different lengths unequal. Only A to Z are folded, whatever the
// locale.
bool SameNoCase(const std::string& a, const std::string& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

fs::path FolderOf(const fs::path& path) {
    return path.has_parent_path() ? path.parent_path() : fs::path(".");
}

// The image the second pass draws beside the input's label: X.xxx in X.imq's folder.
bool IsOwnOutput(const fs::path& input, const fs::path& output) {
    std::error_code ec;
    // For d/X.imq, d/X.xxx and d/X.XXX pass, while d/x.xxx and other/X.xxx do not: the stem must
    // match in case. The folders are compared on disk, so two spellings of one folder agree.
    return output.stem() == input.stem() && SameNoCase(output.extension().string(), ".xxx") &&
           fs::equivalent(FolderOf(input), FolderOf(output), ec);
}

std::optional<fs::path> FindSideFile(const fs::path& input) {
    const fs::path exact = fs::path(input).replace_extension(".lbl");
    std::error_code ec;
    // symlink_status does not follow links, so a link whose target is gone still counts as found.
    if (fs::exists(fs::symlink_status(exact, ec))) return exact;
    const std::string name = exact.filename().string();
    // Finds X.LBL where X.lbl was expected. A folder that cannot be opened gives an empty loop
    // through ec, and the result keeps the folder as the input spelled it.
    for (const auto& entry : fs::directory_iterator(FolderOf(input), ec))
        if (SameNoCase(entry.path().filename().string(), name))
            return exact.parent_path() / entry.path().filename();
    return std::nullopt;
}

} // namespace

void NoteDecompression(const fs::path& input, const fs::path& output,
                       const imq::DecompressionRecord& record, std::ostream& err) {
    if (!IsOwnOutput(input, output)) return;
    const auto side = FindSideFile(input);
    if (!side) return; // run by hand, without a first pass: nothing to note it in
    try {
        if (imq::PutRecord(*side, record)) return;
    } catch (const IoError& e) {
        throw FileError(e.path(), e.reason());
    }
    // Reached when PutRecord returns false; this is a warning only and leaves the exit status
    // alone.
    err << "pcdcomp: " << side->string()
        << ": warning: not a label side file of ours, left as it is; the second pass "
           "will keep the compressed file\n";
}

} // namespace halvorin::pcdcomp
