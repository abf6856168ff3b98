#pragma once

#include "fits_headers.h"

#include <cstdint>
#include <pybind11/pybind11.h>
#include <vector>

namespace halvorin::python {

// The label at the start of head as a dict of keywords. A PDS3 label nests by OBJECT and
// GROUP (an object named twice becomes a list of dicts); a VICAR label keeps its system
// items at the top, its property items under "PROPERTY" by property name and its history
// items under "TASK", one dict per task in the order run. Values are ints and floats where
// the whole value is one, lists for parenthesised lists, and text otherwise (quotes
// removed). A PDS4 label (the head is XML) nests as xml_dict.h says. A file without a
// label gives an empty dict.
pybind11::dict LabelDict(const std::vector<std::uint8_t>& head);

// A FITS file's headers: {HDU name: {keyword: value}} in the file's order (fits_headers.h
// names the HDUs). Values are bool (T, F), int, float or str (quotes removed); a complex
// value is its text; COMMENT, HISTORY and blank keywords hold their text, a keyword met
// again in one header a list of every value.
pybind11::dict FitsDict(const std::vector<FitsHeader>& headers);

} // namespace halvorin::python
