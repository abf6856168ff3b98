#pragma once

#include <cstddef>
#include <filesystem>
#include <string_view>

namespace halvorin::bench {

// Fills folder (ten subfolders, as an archive volume spreads its frames) with count
// files for one command, copied byte for byte from the real frames of the sample folder
// in turn and named as the command searches them:
//   galileo               the three Galileo SSI frames (Io, Europa, black sky)
//   voyager-pass2         the decompressed Voyager frames (".raw4" beside the IMQ files)
//   viking-orbiter-pass2  the decompressed Viking Orbiter frame
// Returns the number of distinct frames used; 0 (nothing written) when the samples or
// the command are missing.
std::size_t WriteRealCorpus(const std::filesystem::path& samples, std::string_view command,
                            const std::filesystem::path& folder, std::size_t count);

} // namespace halvorin::bench
