/*
 * Gathers the display settings of a label into a map keyed by the identifier they refer to, and
 * looks an array's settings up in it. One walk from the root fills the map, each Display_Settings
 * being read whole as it is met. The pointer a lookup returns points into that map, so the map
 * must outlive it. Settings that cannot be read throw nothing here: they leave the colour empty or
 * a direction at its default.
 */
#include "pds4_display.h"

#include "pds4_types.h"
#include "pds4_xml.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

namespace halvorin {

namespace {

// Deeper than any Discipline_Area nests its settings.
constexpr int kMaxDepth = 8;

bool Says(std::string_view text, std::string_view words) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return std::equal(text.begin(), text.end(), words.begin(), words.end(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) ==
               std::tolower(static_cast<unsigned char>(b));
    });
}

std::optional<std::array<int, 3>> Colour(const pugi::xml_node& settings) {
    const pugi::xml_node colour = Pds4Child(settings, "Color_Display_Settings");
    std::array<int, 3> bands{};
    const std::array<std::string_view, 3> names{"red_channel_band", "green_channel_band",
                                                "blue_channel_band"};
    for (std::size_t i = 0; i < names.size(); ++i) {
        const auto band = Pds4Integer(Pds4ChildText(colour, names[i]));
        // Labels count bands from 1. The upper bound keeps the cast to int in range; whether the
        // array has such a band is checked in DescribeArray. One bad channel drops all three.
        if (!band || *band < 1 || *band > (std::int64_t{1} << 30)) return std::nullopt;
        bands[i] = static_cast<int>(*band - 1);
    }
    return bands;
}

Pds4Display Display(const pugi::xml_node& settings) {
    Pds4Display display;
    display.colour = Colour(settings);
    const pugi::xml_node direction = Pds4Child(settings, "Display_Direction");
    display.bottomUp =
        Says(Pds4ChildText(direction, "vertical_display_direction"), "Bottom to Top");
    display.rightToLeft =
        Says(Pds4ChildText(direction, "horizontal_display_direction"), "Right to Left");
    return display;
}

void Collect(const pugi::xml_node& node, int depth, Pds4Displays& displays) {
    // The root is depth 0, so settings are found down to nine levels below it, and a deeply nested
    // label cannot exhaust the stack.
    if (depth > kMaxDepth) return;
    for (pugi::xml_node child : node.children()) {
        if (!Pds4Is(child, "Display_Settings")) {
            Collect(child, depth + 1, displays);
            continue;
        }
        const std::string_view target = Pds4ChildText(Pds4Child(child, "Local_Internal_Reference"),
                                                      "local_identifier_reference");
        // emplace keeps the first settings for an identifier and ignores later ones. Without a
        // reference the target is "", the key Pds4DisplayOf falls back to.
        displays.emplace(std::string(target), Display(child));
    }
}

} // namespace

Pds4Displays Pds4DisplaySettings(const pugi::xml_node& root) {
    Pds4Displays displays;
    Collect(root, 0, displays);
    return displays;
}

const Pds4Display* Pds4DisplayOf(const Pds4Displays& displays, std::string_view identifier) {
    if (auto own = displays.find(identifier); own != displays.end()) return &own->second;
    if (auto any = displays.find(std::string_view()); any != displays.end()) return &any->second;
    return nullptr;
}

} // namespace halvorin
