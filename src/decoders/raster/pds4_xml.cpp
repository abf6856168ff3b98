/*
 * Finds elements and their text by local name, so the rest of the PDS4 reader need not care about
 * namespace prefixes. The views returned point into the document and must not outlive it.
 */
#include "pds4_xml.h"

namespace halvorin {

std::string_view Pds4LocalName(const pugi::xml_node& node) {
    const std::string_view name = node.name();
    // "pds:File" gives "File".
    const auto colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

bool Pds4Is(const pugi::xml_node& node, std::string_view name) {
    return node.type() == pugi::node_element && Pds4LocalName(node) == name;
}

pugi::xml_node Pds4Child(const pugi::xml_node& node, std::string_view name) {
    for (pugi::xml_node child : node.children())
        if (Pds4Is(child, name)) return child;
    return {};
}

std::string_view Pds4ChildText(const pugi::xml_node& node, std::string_view name) {
    // An empty node has the text "", so no test is needed.
    return Pds4Child(node, name).child_value();
}

} // namespace halvorin
