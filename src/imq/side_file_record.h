#pragma once

// The decompression record (decompression_record.h) on disk, for pcdcomp and the
// in-process first pass alike.

#include "decompression_record.h"

#include <filesystem>

namespace halvorin::imq {

// Side files of ours are a label and one line; anything larger was not written by us.
inline constexpr std::size_t kMaxSideFile = std::size_t{1} << 20;

// Puts record at the end of the label side file at path, in place of the line of ours that
// ends it, replacing the file whole and on disk before returning. False, changing nothing,
// when the file does not end in a line of ours: a label we did not write is never touched.
// Throws IoError naming the path.
bool PutRecord(const std::filesystem::path& path, const DecompressionRecord& record);

} // namespace halvorin::imq
