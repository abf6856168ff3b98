#pragma once

#include <cstdint>
#include <pybind11/pybind11.h>
#include <vector>

namespace halvorin::python {

// The label at the start of head as a dict of keywords. A PDS3 label nests by OBJECT and
// GROUP (an object named twice becomes a list of dicts); a VICAR label keeps its system
// items at the top, its property items under "PROPERTY" by property name and its history
// items under "TASK", one dict per task in the order run. Values are ints and floats where
// the whole value is one, lists for parenthesised lists, and text otherwise (quotes
// removed). A file without a label gives an empty dict.
pybind11::dict LabelDict(const std::vector<std::uint8_t>& head);

} // namespace halvorin::python
