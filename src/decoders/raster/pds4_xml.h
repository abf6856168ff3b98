#pragma once

#include <pugixml.hpp>
#include <string_view>

namespace halvorin {

// PDS4 labels write their elements with a namespace prefix (pds:File) or under a default
// namespace (File); the pre-release ones with none. Names are compared without it.
std::string_view Pds4LocalName(const pugi::xml_node& node);
bool Pds4Is(const pugi::xml_node& node, std::string_view name);
// The first child element of that name, or an empty node.
pugi::xml_node Pds4Child(const pugi::xml_node& node, std::string_view name);
// Its text, or "" when there is no such child.
std::string_view Pds4ChildText(const pugi::xml_node& node, std::string_view name);

} // namespace halvorin
