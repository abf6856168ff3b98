/*
 * Puts a marker beside an incomplete picture and takes it back later: both steps get the name from
 * MarkerPath, and the first line that WriteMarker puts in is what RemoveOwnMarker compares before
 * it unlinks.
 */
#include "incomplete_marker.h"

#include "errors.h"
#include "safe_write.h"

#include <unistd.h>

namespace halvorin {
namespace fs = std::filesystem;

namespace {

// Markers already on disk hold this text; if it changes, RemoveOwnMarker leaves them in place.
constexpr std::string_view kFirstLine = "halvorin: incomplete picture\n";

} // namespace

fs::path MarkerPath(const fs::path& output) {
    return fs::path(output.string() + ".incomplete");
}

void WriteMarker(const fs::path& output, const std::string& why) {
    const std::string text = std::string(kFirstLine) + output.filename().string() + ": " + why +
                             "\nDelete this file and the picture to convert the file again.\n";
    WriteNewFile(MarkerPath(output),
                 {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, Flush::Yes);
}

void RemoveOwnMarker(const fs::path& output) {
    const fs::path marker = MarkerPath(output);
    try {
        std::uintmax_t size = 0;
        const FileHandle file = OpenReadOnly(marker, size);
        std::string first(kFirstLine.size(), '\0');
        // A file shorter than kFirstLine gives a short count and stays; the reason after that line
        // is not compared.
        if (::read(file.get(), first.data(), first.size()) != static_cast<ssize_t>(first.size()) ||
            first != kFirstLine)
            return;
    } catch (const IoError&) {
        return; // none there, or nothing of ours
    }
    ::unlink(marker.c_str());
}

} // namespace halvorin
