#pragma once

#include "command.h"

#include <cstdint>
#include <filesystem>
#include <optional>

namespace halvorin {

// The PDS-labelled products' decoders (pathfinder.cpp, mgs.cpp, giotto.cpp, magellan.cpp,
// messenger.cpp), declared for their tests.
DecodeResult DecodePathfinder(const std::filesystem::path& input, DecodeContext& context);
DecodeResult DecodeMgs(const std::filesystem::path& input, DecodeContext& context);
DecodeResult DecodeGiotto(const std::filesystem::path& label, DecodeContext& context);
// Whether a listed ".lbl" is a detached image label rather than another command's copy
// of an attached one. Looked at through files (the run's), never around them.
bool IsGiottoLabel(const std::filesystem::path& label, FileAccess& files = PlainDisk());
DecodeResult DecodeMagellan(const std::filesystem::path& input, DecodeContext& context);
DecodeResult DecodeMessenger(const std::filesystem::path& input, DecodeContext& context);

// Side length and bytes per sample of a MESSENGER file whose label does not describe its
// image, from its size and whether its name starts with C; nothing at or below the
// smallest size.
struct MessengerLayout {
    int side = 0;
    int bytes = 0;
};
std::optional<MessengerLayout> MessengerLadder(std::uint64_t fileSize, bool floatMode);

} // namespace halvorin
