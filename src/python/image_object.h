#pragma once

#include "product_read.h"

#include <memory>
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <string>
#include <vector>

namespace halvorin::python {

// What halvorin.read gives Python: the stored values, the label and what the file was
// taken for, and where it came from, so that its picture can be drawn afresh.
struct Image {
    pybind11::array data;
    // The label's dict is made when first asked for: a caller after the values alone
    // (most reads of a loop) never pays for a dict of some hundred keywords.
    std::vector<std::uint8_t> head;
    std::vector<FitsHeader> fits;
    pybind11::object label;
    const pybind11::object& labelDict();
    std::string product;
    bool complete = true;
    pybind11::dict fill;
    bool valuesArePicture = false;
    std::shared_ptr<const ReadSource> source;
};

// The stored values as a numpy array that owns them: lines x samples for one band,
// bands x lines x samples for more.
pybind11::array StoredArray(StoredImage&& stored);

// A picture's pixels: lines x samples greys, or lines x samples x 3 for colour.
pybind11::array PictureArray(Bitmap&& picture);

Image MakeImage(ProductImage&& read, std::shared_ptr<const ReadSource> source);

void BindImage(pybind11::module_& module);

} // namespace halvorin::python
