#pragma once

#include "raster.h"

#include <vector>

namespace halvorin {

// Arrays of one name would write their pictures under one name: each later one of a name
// already taken gets its place in the file (from 1) after a dash.
void MakeArrayNamesUnique(std::vector<RasterArray>& arrays);

} // namespace halvorin
