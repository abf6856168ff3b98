#pragma once

#include "command.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace halvorin {

// "Delete raw data" may destroy a user's only copy, so one gate decides it, from what the
// decode proved rather than from what a decoder says. A file goes only when all hold:
// the picture is complete and made from files whose every byte the decoder accounted
// for; the file was recognised as the product by its label, not merely by a fitting
// layout; no side file failed; and, checked right before unlinking, the name still
// stands for the very file that was read, which is not write-protected and has no case
// twin in its folder. Each answer is the reason to keep, in English, or nothing.

// The conditions on the decode as a whole.
std::optional<std::string> WhyKeepDecode(const DecodeResult& result, Specificity recognised);

// The conditions on one file about to be deleted (the listed file or a companion that goes
// with it), asked right before it is unlinked. caseTwins: how many entries of its folder
// are spelled like its name without regard to case (1 when it stands alone).
std::optional<std::string> WhyKeepFile(const DecodeResult& result,
                                       const std::filesystem::path& file, std::size_t caseTwins);

// A picture the settings ask for of one raw file, as the run found or made it.
enum class PictureState { Missing, Incomplete, Complete };
struct WantedPicture {
    std::filesystem::path path;
    PictureState state = PictureState::Missing;
};

// The condition on the pictures: a raw file goes only when a complete picture stands for
// every format switched on that the command makes of it. A run makes one new picture, so
// the run that makes the last one deletes; until then the raw file is needed for the rest.
std::optional<std::string> WhyKeepPictures(const std::vector<WantedPicture>& pictures);

// The proof the decode gave for path, if any.
const FileProof* ProofFor(const DecodeResult& result, const std::filesystem::path& path);

} // namespace halvorin
