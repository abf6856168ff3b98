/*
 * Exposes the Cassini decoder, which draws into the context's bitmap.
 */
#pragma once

#include "command.h"

#include <filesystem>

namespace halvorin {

DecodeResult DecodeCassini(const std::filesystem::path& input, DecodeContext& context);

} // namespace halvorin
