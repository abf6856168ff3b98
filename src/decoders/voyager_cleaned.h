/*
 * Lets other code call the cleaned-frame decoder directly, without its Command.
 */
#pragma once

#include "command.h"

#include <filesystem>

namespace halvorin {

DecodeResult DecodeVoyagerCleaned(const std::filesystem::path& input, DecodeContext& context);

} // namespace halvorin
