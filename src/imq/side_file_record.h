#pragma once

// The decompression record (decompression_record.h) in the label side file: on disk for
// pcdcomp, through the decode's files (file_access.h) for the in-process first pass.

#include "decompression_record.h"

#include <filesystem>

namespace halvorin {
class FileAccess;
}

namespace halvorin::imq {

// Side files of ours are a label and one line; anything larger was not written by us.
inline constexpr std::size_t kMaxSideFile = std::size_t{1} << 20;

// Puts record at the end of the label side file at path, in place of the line of ours that
// ends it, replacing the file whole and on disk before returning. False, changing nothing,
// when the file does not end in a line of ours: a label we did not write is never touched.
// Throws IoError naming the path.
bool PutRecord(const std::filesystem::path& path, const DecompressionRecord& record);

// The same through files, which replace it by their writeOver (halvorin_imq_files): the
// first pass of a decode from memory touches no disk.
bool PutRecord(FileAccess& files, const std::filesystem::path& path,
               const DecompressionRecord& record);

} // namespace halvorin::imq
