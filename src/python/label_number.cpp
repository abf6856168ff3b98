/*
 * Tries an integer first, then a double, each over the whole text: 12 gives an int, 12.0 a float,
 * 12 KM None, and an integer beyond 64 bits a float.
 */
#include "label_number.h"

#include <charconv>

namespace halvorin::python {

pybind11::object LabelNumber(std::string_view text) {
    const char* end = text.data() + text.size();
    long long whole = 0;
    if (auto [p, ec] = std::from_chars(text.data(), end, whole); ec == std::errc{} && p == end)
        return pybind11::int_(whole);
    double real = 0;
    if (auto [p, ec] = std::from_chars(text.data(), end, real); ec == std::errc{} && p == end)
        return pybind11::float_(real);
    return pybind11::none();
}

} // namespace halvorin::python
