#pragma once

// What a second pass shows the deletion gate: that the ".xxx" it drew is the whole image
// the first pass decompressed from the ".imq" beside it, as the record in the label side
// file says (decompression_record.h). Without such a record nothing is proved, and both
// files are kept.

#include "command.h"
#include "decompression_record.h"

#include <filesystem>
#include <optional>
#include <vector>

namespace halvorin {

// The first pass's label side file of a ".xxx", as far as the proof goes.
struct SideFileRecord {
    std::optional<std::filesystem::path> path; // nothing: there is none
    imq::FoundRecord found;
};

struct SecondPassProof {
    std::vector<FileProof> files; // the .xxx first, then its .imq where there is one
    bool incomplete = false;      // the record is this image's and says it is not whole
};

// input: the .xxx, read whole into context.raw and drawn as samples x lines.
SecondPassProof ProveSecondPass(const DecodeContext& context, const std::filesystem::path& input,
                                const SideFileRecord& side, int samples, int lines);

} // namespace halvorin
