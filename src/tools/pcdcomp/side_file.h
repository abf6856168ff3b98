#pragma once

#include "decompression_record.h"

#include <filesystem>
#include <ostream>

namespace halvorin::pcdcomp {

// Notes record in the input's label side file (X.lbl beside X.imq, found in any spelling,
// the exact one first, as the second pass finds it) when output is the input's own ".xxx":
// the file the second pass reads beside that label. A side file we did not write is left
// as it is, with a warning: the second pass then keeps the compressed file. Throws
// FileError.
void NoteDecompression(const std::filesystem::path& input, const std::filesystem::path& output,
                       const imq::DecompressionRecord& record, std::ostream& err);

} // namespace halvorin::pcdcomp
