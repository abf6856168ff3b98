#pragma once

#include "command.h"

#include <cstddef>
#include <filesystem>

namespace halvorin {

class RawData;

// Label length: the first zero byte at or after position 1, or the whole file.
std::size_t FindFirstZero(const RawData& raw);
// The first line record's prefix marker (2,0,0,0 ... byte 126 = 30 or 31), or count - 127.
std::ptrdiff_t FindLineMarker(const RawData& raw);
bool GalileoNameFilter(const std::filesystem::path& input);
DecodeResult DecodeGalileo(const std::filesystem::path& input, DecodeContext& context);

} // namespace halvorin
