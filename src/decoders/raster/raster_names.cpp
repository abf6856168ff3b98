/*
 * Compares each array's name with those before it, as already renamed, and adds its position on a
 * repeat: A, B, A becomes A, B, A-3.
 */
#include "raster_names.h"

#include <algorithm>
#include <string>

namespace halvorin {

void MakeArrayNamesUnique(std::vector<RasterArray>& arrays) {
    for (std::size_t j = 1; j < arrays.size(); ++j) {
        const auto taken = [&](const std::string& name) {
            return std::any_of(arrays.begin(), arrays.begin() + static_cast<std::ptrdiff_t>(j),
                               [&](const RasterArray& a) { return a.name == name; });
        };
        if (taken(arrays[j].name)) arrays[j].name += "-" + std::to_string(j + 1);
    }
}

} // namespace halvorin
