#pragma once

#include <array>
#include <map>
#include <optional>
#include <pugixml.hpp>
#include <string>
#include <string_view>

namespace halvorin {

// How a PDS4 label asks for an array to be shown (disp:Display_Settings).
struct Pds4Display {
    std::optional<std::array<int, 3>> colour; // red, green, blue bands, from 0
    bool bottomUp = false;                    // vertical_display_direction Bottom to Top
    bool rightToLeft = false;                 // horizontal_display_direction Right to Left
};

// Display_Settings of the label by the local_identifier they refer to; "" for settings
// that name no array.
using Pds4Displays = std::map<std::string, Pds4Display, std::less<>>;
Pds4Displays Pds4DisplaySettings(const pugi::xml_node& root);

// An array's settings: its own, else those naming no array; null for none.
const Pds4Display* Pds4DisplayOf(const Pds4Displays& displays, std::string_view identifier);

} // namespace halvorin
