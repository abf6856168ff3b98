#pragma once

#include <pybind11/pybind11.h>
#include <string_view>

namespace halvorin::python {

// A PDS4 label (XML) as nested dicts: {root element's name: its content}. An element with
// child elements is a dict of them by name (with its namespace prefix where written), an
// element met again under one parent makes that name's value a list in document order.
// A leaf element is its text, as int or float where the whole text is a plain decimal
// number (digits, sign, point, exponent: never "NaN" or "inf"), else str with its outer
// blanks removed. Attributes (unit, xmlns ...) are kept by name beside the children; a
// leaf with attributes becomes {"value": text, "unit": "s", ...}. Comments and
// processing instructions are left out; text pugixml cannot parse gives an empty dict.
pybind11::dict XmlDict(std::string_view text);

// Whether text (a file's head) opens an XML document.
bool IsXml(std::string_view text) noexcept;

} // namespace halvorin::python
