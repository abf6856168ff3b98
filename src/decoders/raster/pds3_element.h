#pragma once

#include "raster.h"

#include <optional>
#include <string_view>

namespace halvorin {

struct StoredKind {
    Element element;
    Order order;
};

// A PDS3 SAMPLE_TYPE or CORE_ITEM_TYPE with its width in bits: MSB_/SUN_/MAC_ (or no
// prefix) store the most significant byte first, LSB_/PC_/VAX_ the least; REAL, FLOAT
// and IEEE_REAL are floats (VAX_REAL VAX ones), the rest integers, UNSIGNED or not.
// 8-bit samples are bytes whatever their type says: archives write LSB_INTEGER and
// MSB_INTEGER for unsigned 8-bit images. Nothing for what no element holds.
std::optional<StoredKind> Pds3Element(std::string_view type, long long bits);

} // namespace halvorin
