#pragma once

#include <cstddef>
#include <filesystem>

namespace halvorin {

class RawData;

// Writes the first n raw bytes to the input's ".lbl" side file unless one exists (in
// any spelling), by WriteSideFile's rule (side_file_write.h): another file there is kept
// and named in the IoError thrown.
void WriteLabelFile(const RawData& raw, const std::filesystem::path& input, std::size_t n);

// The label side file of an input: its extension replaced by ".lbl".
std::filesystem::path LabelPath(const std::filesystem::path& input);

} // namespace halvorin
