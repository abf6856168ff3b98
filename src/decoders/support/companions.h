#pragma once

#include "command.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string_view>

namespace halvorin {

class RawData;

// The companion of input with extension ext (".red", ".img") among files, spelt as it is
// there: archives write C1234567.IMG beside the c1234567.lbl we list. Empty when there is
// none.
std::optional<std::filesystem::path>
FindCompanion(FileAccess& files, const std::filesystem::path& input, std::string_view ext);
// The same among the context's files.
std::optional<std::filesystem::path> FindCompanion(const DecodeContext& context,
                                                   const std::filesystem::path& input,
                                                   std::string_view ext);

// Reads a companion file whole into the worker's companion buffer `slot` (0 or 1) and
// returns that buffer; context.raw keeps the listed file. Throws IoError naming the path
// when it cannot be read or is larger than maxBytes (checked before reading), and
// std::invalid_argument when the context carries no companion buffers or slot is out of
// range (a fault of the caller).
const RawData& ReadCompanion(DecodeContext& context, std::size_t slot,
                             const std::filesystem::path& companion, std::size_t maxBytes);

} // namespace halvorin
