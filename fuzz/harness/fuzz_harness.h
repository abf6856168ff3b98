#pragma once

// What every fuzz target runs on one input, shared with the test that replays the inputs
// fuzzing found (tests/fuzz/): bytes in, through the same entries a run uses, nothing on
// disk. A reader may refuse an input (DecodeError, IoError, ImqError and the like); what it
// must never do is crash, read outside its data, allocate for a claim the input cannot
// back, or answer something that breaks its own promises. The last is reported as a Finding.

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace halvorin::fuzz {

// A reader broke a promise (a result that does not fit its bitmap, an exception of a kind
// the run does not expect). The fuzz targets turn it into an abort, the replay test into a
// failure.
class Finding : public std::logic_error {
  public:
    using std::logic_error::logic_error;
};

// Inputs of commands that read companion files hold the files one after the other,
// separated by this line: the listed file first, then the companions in the order the
// command names them (Command::companions).
inline constexpr std::string_view kPartSeparator = "\n@@part@@\n";
std::vector<std::span<const std::uint8_t>> SplitParts(std::span<const std::uint8_t> data);

// Every target by name: "imq", "pds_label", "vicar_label", "label_scans", "recognise",
// "decode_<command id>" for every command that draws, "write_png", "write_jpg", "write_gif".
std::vector<std::string> TargetNames();

// Runs one input through the named target. Throws Finding for a broken promise and
// std::invalid_argument for an unknown target.
void RunTarget(std::string_view target, std::span<const std::uint8_t> data);

} // namespace halvorin::fuzz
