#pragma once

#include "raster.h"

#include <filesystem>

namespace halvorin {

class VicarLabel;

// How a VICAR file stores its values, from its FORMAT, ORG, INTFMT, REALFMT and HOST.
struct VicarValues {
    Element element = Element::U8;
    Order order = Order::Big;
    Storage storage = Storage::BandSequential;
};

// Throws DecodeError naming input for what cannot be drawn: complex values, or a
// FORMAT, ORG, INTFMT or REALFMT no VICAR writer uses.
VicarValues ReadVicarValues(const std::filesystem::path& input, const VicarLabel& label);

} // namespace halvorin
