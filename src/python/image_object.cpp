/*
 * Turns a decoded product into the Python Image object and binds that class. MakeImage moves the
 * read's stored values into a numpy array through StoredArray and OwningArray, and keeps the label
 * in its raw form with a share of the source. labelDict builds the dict from that raw form on
 * first use, while PictureArray serves pictures drawn later. What is made here is mostly Python
 * objects, so callers must hold the GIL.
 */
#include "image_object.h"

#include "array_memory.h"
#include "label_dict.h"

#include <utility>
#include <vector>

namespace halvorin::python {
namespace py = pybind11;

namespace {

py::dtype StoredType(StoredImage::Kind kind) {
    switch (kind) {
    case StoredImage::Kind::U8:
        return py::dtype::of<std::uint8_t>();
    case StoredImage::Kind::S8:
        return py::dtype::of<std::int8_t>();
    case StoredImage::Kind::U16:
        return py::dtype::of<std::uint16_t>();
    case StoredImage::Kind::S16:
        return py::dtype::of<std::int16_t>();
    case StoredImage::Kind::U32:
        return py::dtype::of<std::uint32_t>();
    case StoredImage::Kind::S32:
        return py::dtype::of<std::int32_t>();
    case StoredImage::Kind::F32:
        return py::dtype::of<float>();
    case StoredImage::Kind::F64:
        return py::dtype::of<double>();
    }
    // Reached only by a kind outside the cases above; the function still needs a value to return
    // there.
    return py::dtype::of<std::uint8_t>();
}

// An array over bytes it owns, freed with its last reference: no copy of a large image.
py::array OwningArray(std::vector<std::uint8_t>&& bytes, const py::dtype& type,
                      std::vector<py::ssize_t> shape) {
    auto* owned = new std::vector<std::uint8_t>(std::move(bytes));
    const py::capsule free(owned,
                           [](void* p) { delete static_cast<std::vector<std::uint8_t>*>(p); });
    // Passing the capsule as the array's base makes numpy use the bytes in place and hold a
    // reference to it. Without a base, numpy would copy them. The empty strides mean rows lie one
    // after another with no gaps.
    return py::array(type, std::move(shape), {}, owned->data(), free);
}

// The same for stored values, whose memory goes back to the next reads (array_memory.h).
py::array OwningArray(StoredBytes&& bytes, const py::dtype& type, std::vector<py::ssize_t> shape) {
    auto* owned = new StoredBytes(std::move(bytes));
    // Runs when the last array or view over the bytes is gone. The bytes are moved out to
    // FreedArrays first, so the delete then frees only the emptied holder.
    const py::capsule free(owned, [](void* p) {
        auto* done = static_cast<StoredBytes*>(p);
        FreedArrays().give(std::move(*done));
        delete done;
    });
    return py::array(type, std::move(shape), {}, owned->data(), free);
}

// Tests whether a value is present, not whether it is non-zero: a declared 0 gives 0.0, and only
// an absent one gives None.
py::object Optional(const std::optional<double>& value) {
    return value ? py::object(py::float_(*value)) : py::object(py::none());
}

} // namespace

py::array StoredArray(StoredImage&& stored) {
    std::vector<py::ssize_t> shape{stored.lines, stored.samples};
    // A single band gets no axis of its own: 1 band of 800 x 600 gives (800, 600), while 3 bands
    // give (3, 800, 600).
    if (stored.bands != 1) shape.insert(shape.begin(), stored.bands);
    const py::dtype type = StoredType(stored.kind);
    return OwningArray(std::move(stored.bytes), type, std::move(shape));
}

py::array PictureArray(Bitmap&& picture) {
    std::vector<py::ssize_t> shape{picture.height(), picture.width()};
    // Colour goes last here, unlike the bands of StoredArray, as each pixel's three bytes lie
    // together: (800, 600, 3).
    if (picture.format() == PixelFormat::Rgb24) shape.push_back(3);
    std::vector<std::uint8_t> pixels = picture.pixels();
    return OwningArray(std::move(pixels), py::dtype::of<std::uint8_t>(), std::move(shape));
}

const py::object& Image::labelDict() {
    if (!label) {
        // The raw form is cleared only after the dict is made. If building throws, label stays
        // null and the bytes are still there for the next access to try again.
        label = fits.empty() ? LabelDict(head) : FitsDict(fits);
        head = {};
        fits = {};
    }
    return label;
}

Image MakeImage(ProductImage&& read, std::shared_ptr<const ReadSource> source) {
    Image image;
    image.valuesArePicture = read.storedFromPicture;
    image.data = StoredArray(std::move(read.stored));
    image.head = std::move(read.head);
    image.fits = std::move(read.fits);
    // The product the read settled on, not the one asked for, so a later picture is drawn with the
    // same reader.
    image.product = read.product;
    image.complete = read.complete;
    image.fill["missing"] = Optional(read.fill.missing);
    image.fill["saturated"] = Optional(read.fill.saturated);
    image.source = std::move(source);
    return image;
}

// No constructor is bound, so Python gets an Image only from the module's functions. The
// attributes cannot be rebound, but the array's elements can be written; a picture does not show
// such edits, as it is read afresh from source.
void BindImage(py::module_& module) {
    py::class_<Image>(module, "Image", R"(One image file as read by halvorin.

Attributes:
    data: the stored values as a numpy array (uint8, int8, uint16, int16 or float32,
        in the host's byte order), lines x samples, or bands x lines x samples.
        Samples the file does not hold (it ended early) are 0.
    label: the file's label as a dict of keywords: nested by object for PDS3, ISIS and
        VICAR, the XML's elements for PDS4, {HDU name: header} for FITS (see
        halvorin.read).
    product: the id of the product the file was taken for (halvorin.products()).
    complete: False when the file ended, or was cut off, before its image did.
    fill: the special values the label declares, {"missing": v, "saturated": v},
        each None where it declares none.
    values_are_picture: True for products whose reader draws its picture in a way of
        its own: data then holds the picture's 8-bit greys (bands: red, green, blue).)")
        .def_readonly("data", &Image::data)
        .def_property_readonly("label", &Image::labelDict)
        .def_readonly("product", &Image::product)
        .def_readonly("complete", &Image::complete)
        .def_readonly("fill", &Image::fill)
        .def_readonly("values_are_picture", &Image::valuesArePicture)
        .def("__repr__", [](const Image& image) -> std::string {
            // Gives for instance "<halvorin.Image cassini (1024, 1024) uint8>", with " incomplete"
            // before the bracket for a cut-off file. It leaves the label alone, so printing an
            // image does not build the dict.
            const py::object shape = image.data.attr("shape");
            const std::string dtype = py::str(image.data.dtype());
            return "<halvorin.Image " + image.product + " " + std::string(py::str(shape)) + " " +
                   dtype + (image.complete ? "" : " incomplete") + ">";
        });
}

} // namespace halvorin::python
