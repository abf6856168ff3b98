#pragma once

#include "raster.h"

#include <filesystem>
#include <string_view>

namespace halvorin {

// The data file a detached label names, beside the label and in any case of its name.
// Only a bare file name is taken: a label is outside input, and one naming
// "../../thesis.img" or an absolute path must not make the run read (and later delete
// with the label) a file the user never listed. Throws DecodeError naming the input for
// such a name, and NotAnImage for a file that is not there (the label alone has nothing
// to draw).
std::filesystem::path FindDataFile(const RasterSource& source, std::string_view name);

} // namespace halvorin
