#pragma once

#include <filesystem>
#include <string>

namespace halvorin {

// A picture drawn from an image that ended early gets a small marker file beside it,
// named after the picture ("c1234.png.incomplete"). A rerun finds it in the folder names
// it reads anyway, so it reports the file again without reading or decoding it, and the
// deletion gate never trusts a marked picture. A file beside the picture, rather than a
// note inside it, keeps the picture a plain picture, costs a rerun no open of any picture,
// and shows itself to the user in any file listing. It is written (and synced) before the
// picture is put in place, so no crash leaves an incomplete picture unmarked.

std::filesystem::path MarkerPath(const std::filesystem::path& output);

// Writes the marker unless one is there; throws IoError when it cannot.
void WriteMarker(const std::filesystem::path& output, const std::string& why);

// Removes a marker this program wrote (found by its first line) once a complete picture
// stands under that name again; anything else under the marker's name stays.
void RemoveOwnMarker(const std::filesystem::path& output);

} // namespace halvorin
