#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace halvorin::bench {

enum class MarinerKind { Archive, Raw };

// One Mariner file of 701 records: a label record (ASCII for archive files, EBCDIC for raw
// ones), then 700 lines of 832 pixels at record offset 136 (archive) or 0 (raw), the rest
// of each record engineering bytes. The pixels show cratered terrain with shading and
// vidicon noise, so the pictures compress like real frames.
std::vector<std::uint8_t> MarinerFrame(MarinerKind kind, unsigned seed);

// count files in ten subfolders of folder: "mme_0NNN.XXX" / "mve_0NNN.XXX" raw files or
// "mr9NNNNN.img" archive files, by the command id.
void WriteMarinerCorpus(const std::filesystem::path& folder, const char* command, int count);

} // namespace halvorin::bench
