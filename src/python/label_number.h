#pragma once

#include <pybind11/pybind11.h>
#include <string_view>

namespace halvorin::python {

// The whole text as an int, else as a float; None when it is neither in full. Every
// label kind's values become numbers by this one rule.
pybind11::object LabelNumber(std::string_view text);

} // namespace halvorin::python
