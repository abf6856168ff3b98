/*
 * Turns XML text into nested Python dicts. XmlDict parses the text with pugixml and hands the root
 * to Element, which calls itself for each child element and gathers attributes and children
 * through Put. Leaf text and attribute values pass through Typed, which yields a number or a str.
 * The functions build Python objects, so XmlDict needs the GIL held; IsXml looks at plain bytes
 * alone.
 */
#include "xml_dict.h"

#include "label_number.h"

#include <charconv>
#include <pugixml.hpp>
#include <string>

namespace halvorin::python {
namespace py = pybind11;

namespace {

std::string_view Trimmed(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

py::str Text(std::string_view text) {
    // The decode returns a new reference, which steal takes over without a second count. With
    // "replace", bytes that are not UTF-8 become U+FFFD instead of raising.
    return py::reinterpret_steal<py::str>(
        PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "replace"));
}

// A number only where the whole text is written as one in decimal: "NaN", "inf", "0x1F"
// and dates stay text.
py::object Typed(std::string_view written) {
    const std::string_view text = Trimmed(written);
    const bool decimal =
        !text.empty() && text.find_first_not_of("0123456789+-.eE") == std::string_view::npos;
    // The character test is only a first filter: 2004-01-02 passes it, so LabelNumber has the last
    // word, and None from it falls through to text.
    if (decimal)
        if (py::object number = LabelNumber(text); !number.is_none()) return number;
    return Text(text);
}

// A name met again turns its value into a list of every value.
void Put(py::dict& dict, const char* name, const py::object& value) {
    const py::str key = Text(name);
    if (!dict.contains(key)) {
        dict[key] = value;
        return;
    }
    // With values 1, 2, 3 under one name, the dict holds 1, then [1, 2], then the same list with 3
    // appended.
    py::object held = dict[key];
    // A list here is one this function made: no element or attribute is one itself.
    if (py::isinstance<py::list>(held)) {
        held.cast<py::list>().append(value);
        return;
    }
    py::list both;
    both.append(held);
    both.append(value);
    dict[key] = both;
}

py::object Element(const pugi::xml_node& node) {
    // Any child element makes this node a parent, and text standing beside child elements is then
    // dropped.
    bool parent = false;
    for (const pugi::xml_node& child : node.children())
        if (child.type() == pugi::node_element) parent = true;
    py::dict dict;
    // Attributes go in first, so a child element sharing an attribute's name joins it in a list,
    // the attribute's value leading.
    for (const pugi::xml_attribute& a : node.attributes()) Put(dict, a.name(), Typed(a.value()));
    if (!parent) {
        const py::object value = Typed(node.child_value());
        if (py::len(dict) == 0) return value;
        // A second dict puts "value" ahead of the attributes: <a unit="s">5</a> gives {"value": 5,
        // "unit": "s"}.
        py::dict leaf;
        leaf["value"] = value;
        for (const auto& item : dict) leaf[item.first] = item.second;
        return leaf;
    }
    for (const pugi::xml_node& child : node.children())
        if (child.type() == pugi::node_element) Put(dict, child.name(), Element(child));
    return dict;
}

} // namespace

bool IsXml(std::string_view text) noexcept {
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    // Only the first 64 bytes after a byte order mark count, so a long run of blanks before the
    // "<" makes this false.
    return Trimmed(text.substr(0, 64)).starts_with("<");
}

py::dict XmlDict(std::string_view text) {
    pugi::xml_document document;
    py::dict dict;
    if (!document.load_buffer(text.data(), text.size(), pugi::parse_default)) return dict;
    const pugi::xml_node root = document.document_element();
    if (root) dict[Text(root.name())] = Element(root);
    return dict;
}

} // namespace halvorin::python
