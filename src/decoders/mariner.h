#pragma once

#include "command.h"

#include <filesystem>

namespace halvorin {

// Mariner 9 and 10 files: 968-byte records, a label record, then one 832-pixel line per record.
inline constexpr std::size_t kMarinerRecord = 968;
inline constexpr int kMarinerWidth = 832;
inline constexpr int kMarinerMaxLines = 700;
inline constexpr std::size_t kMarinerArchivePrefix = 136; // line prefix of the ".img" files
// A frame is 701 records (679 KB); files with a few records more still convert, but
// nothing this large is a Mariner file.
inline constexpr std::size_t kMaxMarinerFile = std::size_t{4} << 20;

// ".img" in any case: the archive form with an ASCII label and prefixed lines.
bool IsMarinerArchiveFile(const std::filesystem::path& input);
// The extension (from the name's last dot on) read as the fraction "0,ext" is a number.
bool HasNumericExtension(const std::filesystem::path& input);
// Raw files name their pictures and label from the path without the extension's dot.
std::filesystem::path MarinerRawOutputBase(const std::filesystem::path& input);

DecodeResult DecodeMariner(const std::filesystem::path& input, DecodeContext& context);

} // namespace halvorin
