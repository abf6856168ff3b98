#pragma once

#include "raster.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace halvorin {

// One Axis_Array of a PDS4 array, as the label writes it.
struct Pds4Axis {
    std::string name;          // axis_name
    std::int64_t elements = 0; // elements
    std::int64_t sequence = 0; // sequence_number; 0 when missing or unreadable
};

struct Pds4Shape {
    int samples = 0;
    int lines = 0;
    int bands = 1;
    Storage storage = Storage::BandSequential;
};

// The picture a 2- or 3-axis array makes. Axes are ordered by sequence_number (the label's
// order where those are missing or repeat), slowest first unless firstIndexFastest (the
// pre-release labels' First_Index_Fastest). The names Line, Sample and Band say which axis
// is which; where a name is missing, repeats (a label naming two axes Sample) or is
// another word (Table, Wavelength), the remaining axes take the remaining parts in the
// order band, line, sample, and of two axes named Sample the faster one holds the
// samples. The band axis's place among the others gives the interleave. Samples always
// follow each other within a line: labels that list Sample before Line describe the same
// row-by-row data as those that list Line first (CaSSIS writes both), and no planetary
// image is stored column by column.
// Throws DecodeError naming input for a count of axes other than 2 or 3 and for sizes
// out of bounds (CheckSides; at most kMaxBands bands).
Pds4Shape Pds4ArrayShape(const std::filesystem::path& input, std::vector<Pds4Axis> axes,
                         bool firstIndexFastest);

inline constexpr std::int64_t kMaxBands = 65535;

} // namespace halvorin
