// The halvorin module: the readers of halvorin-cli for Python, over numpy.
#include "command.h"
#include "convert_run.h"
#include "errors.h"
#include "image_object.h"
#include "label_dict.h"
#include "product_read.h"

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>
#include <pybind11/stl/filesystem.h>

namespace py = pybind11;
using namespace halvorin;
using namespace halvorin::python;

namespace {

// Matches the exact lower-case words. None gives an empty Stretch, which leaves the choice to the
// reader's default; any other word raises ValueError in Python.
Stretch ParseStretch(const std::optional<std::string>& stretch) {
    if (!stretch) return std::nullopt;
    if (*stretch == "minmax") return StretchMode::MinMax;
    if (*stretch == "percentile") return StretchMode::Percentile;
    throw py::value_error("stretch takes None, \"minmax\" or \"percentile\", not \"" + *stretch +
                          "\"");
}

// The shared path of read and read_bytes. The source is taken by value, so it stays alive while
// the lock is released and is then handed on to the Image for later pictures.
Image ReadWithoutLock(std::shared_ptr<const ReadSource> source, const std::string& product) {
    ProductImage read;
    {
        // Other Python threads run during the read, so nothing in this block may touch a Python
        // object. If ReadProduct throws, the lock is taken again as the block unwinds, before the
        // error is translated for Python.
        const py::gil_scoped_release unlocked;
        read = ReadProduct(*source, product);
    }
    // Outside the block because MakeImage creates arrays and dicts, which needs the lock. That is
    // also why read is declared before the block.
    return MakeImage(std::move(read), std::move(source));
}

Image Read(const std::filesystem::path& path, const std::optional<std::string>& product) {
    auto source = std::make_shared<ReadSource>();
    source->path = path;
    // An empty product id stands for None, so an explicit "" from Python also asks for the product
    // to be recognised.
    return ReadWithoutLock(std::move(source), product.value_or(""));
}

// Copies the buffer, so the source neither depends on the caller's object nor sees later changes
// to it. The byte count is elements times element size: 200 uint16 values give 400 bytes.
std::vector<std::uint8_t> Bytes(const py::buffer& data) {
    const py::buffer_info info = data.request();
    const auto* begin = static_cast<const std::uint8_t*>(info.ptr);
    return {begin, begin + info.size * info.itemsize};
}

Image ReadBytes(const py::buffer& data, const std::filesystem::path& name,
                const std::optional<std::string>& product,
                const std::map<std::filesystem::path, py::buffer>& companions) {
    auto source = std::make_shared<ReadSource>();
    // The image itself goes in first and the companions follow in the map's path order;
    // source->path stays empty. All copying is done here, under the lock, since ReadWithoutLock
    // releases it and py::buffer may not be used without it.
    source->memory.push_back({name, Bytes(data)});
    for (const auto& [companion, bytes] : companions)
        source->memory.push_back({companion, Bytes(bytes)});
    return ReadWithoutLock(std::move(source), product.value_or(""));
}

// Follows the same steps as ReadWithoutLock but calls DecompressProduct, which takes no product
// id.
Image Decompress(const std::filesystem::path& path) {
    auto source = std::make_shared<ReadSource>();
    source->path = path;
    ProductImage read;
    {
        const py::gil_scoped_release unlocked;
        read = DecompressProduct(*source);
    }
    return MakeImage(std::move(read), std::move(source));
}

py::array Picture(const Image& image, const std::optional<std::string>& stretch) {
    // Checked before the read, so a wrong word raises at once and costs no file access.
    const Stretch mode = ParseStretch(stretch);
    ProductImage read;
    {
        const py::gil_scoped_release unlocked;
        // Repeats the whole read rather than working from image.data, so a file on disk must still
        // be there, and a changed one gives a changed picture. Only C++ members of image are used
        // while the lock is released; the caller's reference keeps the object alive.
        read = ReadProduct(*image.source, image.product, {true, mode});
    }
    return PictureArray(std::move(read.picture));
}

py::list Products() {
    py::list products;
    for (const Command& command : Commands()) {
        // Commands that can neither decode nor decompress are left out, as no read could use their
        // ids.
        if (!command.decode && !command.decompress) continue;
        std::string caption = command.caption;
        // Removes each & from a copy of the caption, so "A&B" is listed as "AB"; the command table
        // is left as it is.
        std::erase(caption, '&');
        products.append(py::make_tuple(command.id, caption));
    }
    return products;
}

// Errors carry the path they are about, as halvorin.Error's path attribute.
void RegisterErrors(py::module_& module) {
    // Static because the translator below is registered as a plain function and so cannot capture;
    // it reaches the exception type this way, and for as long as the module lives.
    static py::exception<std::runtime_error> error(module, "Error");
    error.doc() = "A file halvorin cannot use. args: (message,); path: the file; reason: why.";
    // Rethrowing is how the thrown type is found out. Anything other than the two types caught
    // here leaves this function again, and pybind11 passes it to its other translators, which is
    // how value_error still becomes ValueError.
    py::register_exception_translator([](std::exception_ptr thrown) {
        const auto raise = [](const std::filesystem::path& path, const std::string& message,
                              const std::string& reason) {
            // Seen as a plain object, the exception type is called as a Python class and returns
            // an instance. The attributes have to be on that instance before PyErr_SetObject makes
            // it the pending error.
            py::object value = py::reinterpret_borrow<py::object>(error)(message);
            value.attr("path") = py::str(path.string());
            value.attr("reason") = reason;
            PyErr_SetObject(error.ptr(), value.ptr());
        };
        try {
            std::rethrow_exception(thrown);
        } catch (const IoError& e) {
            raise(e.path(), e.what(), e.reason());
        } catch (const DecodeError& e) {
            raise(e.path(), e.what(), e.reason());
        }
    });
}

// Builds Python objects, so it runs only after the conversion is over and the lock is held again.
// The keys are what Python callers look up, so renaming one breaks their code even where the C++
// field keeps its name.
py::dict Counts(const ConvertResult& result) {
    const RunSummary& s = result.summary;
    py::dict counts;
    counts["files"] = s.files;
    counts["written"] = s.written;
    counts["pictures"] = s.pictures;
    counts["decompressed"] = s.decompressed;
    counts["incomplete"] = s.incomplete;
    counts["already_done"] = s.alreadyDone;
    counts["passed_over"] = s.passedOver;
    counts["failed"] = s.failed;
    counts["unreadable_folders"] = s.unreadableFolders;
    counts["not_product"] = s.notProduct;
    counts["not_reached"] = s.notReached;
    counts["deleted"] = s.deleted;
    counts["kept"] = s.kept;
    counts["cancelled"] = s.cancelled;
    py::list problems;
    // The order path, reason, product is part of the interface, as callers unpack these tuples by
    // position.
    for (const ConvertProblem& p : result.problems)
        problems.append(py::make_tuple(py::str(p.path.string()), p.detail, p.product));
    counts["problems"] = problems;
    return counts;
}

// One folder or file, or a list of them.
std::vector<std::filesystem::path> Inputs(const py::object& inputs) {
    // A single path has to be caught first: pybind11's conversion to a vector refuses a str, and a
    // pathlib.Path is no sequence, so either would fail on the line below.
    if (py::isinstance<py::str>(inputs) || py::hasattr(inputs, "__fspath__"))
        return {inputs.cast<std::filesystem::path>()};
    return inputs.cast<std::vector<std::filesystem::path>>();
}

// Checks and translates all arguments while the lock is held, then runs the conversion without it.
// A wrong format or stretch therefore raises ValueError before any file is touched.
py::dict Convert(const py::object& inputs, const std::string& command,
                 const std::vector<std::string>& formats, unsigned jobs,
                 const std::optional<std::string>& stretch, bool png16, bool deleteRaw,
                 bool dryRun) {
    ConvertRequest request;
    request.inputs = Inputs(inputs);
    request.command = command;
    request.jobs = jobs;
    request.dryRun = dryRun;
    // Cleared first so that only the formats named switch a picture on; ["jpg"] must not write
    // PNGs as well, whatever the option's default is.
    request.options.png = false;
    for (const std::string& format : formats) {
        if (format == "png")
            request.options.png = true;
        else if (format == "jpg")
            request.options.jpg = true;
        else if (format == "gif")
            request.options.gif = true;
        else
            throw py::value_error("formats are \"png\", \"jpg\" and \"gif\", not \"" + format +
                                  "\"");
    }
    // Asking for 16-bit PNGs also asks for PNG: formats ["jpg"] with png16 writes both, and an
    // empty list with png16 passes the next check.
    if (png16) request.options.png = request.options.png16 = true;
    // Catches an empty list, which the loop above accepts without complaint.
    if (!request.options.png && !request.options.jpg && !request.options.gif)
        throw py::value_error("formats names no picture format");
    // With None both stretch fields keep their defaults; the mode is set only together with the
    // flag that turns it on.
    if (const Stretch mode = ParseStretch(stretch)) {
        request.options.stretch = true;
        request.options.stretchMode = *mode;
    }
    request.options.deleteRaw = deleteRaw;
    bool interrupted = false;
    ConvertResult result;
    {
        const py::gil_scoped_release unlocked;
        // The callback tells ConvertFolders whether to cancel. Python only notes a Ctrl+C until
        // its signal handlers get to run, which PyErr_CheckSignals does, so without this call the
        // key would have no effect during the run. The lock is taken just for that check.
        result = ConvertFolders(request, [&interrupted] {
            const py::gil_scoped_acquire locked;
            interrupted = PyErr_CheckSignals() != 0;
            return interrupted;
        });
    }
    // The signal handler has left its exception pending, usually KeyboardInterrupt;
    // error_already_set picks it up and carries it to the caller in place of the counts. This
    // needs the lock, so it stands after the block.
    if (interrupted) throw py::error_already_set();
    return Counts(result);
}

} // namespace

PYBIND11_MODULE(halvorin, module) {
    module.doc() = R"(Halvorin's readers of raw planetary probe images, for Python.

Reads the raw frames of Cassini, Galileo, Voyager (compressed and cleaned), Viking
Orbiter and Lander, Mariner 9 and 10, Magellan, MGS, Mars Pathfinder, MESSENGER and
Giotto into numpy arrays, with the same readers as halvorin-cli.

    >>> import halvorin
    >>> image = halvorin.read("N1489034146_2.IMG")
    >>> image.data.shape, image.data.dtype, image.product
    ((1024, 1024), dtype('uint8'), 'cassini')
    >>> image.label["PROPERTY"]["IDENTIFICATION"]["TARGET_NAME"]
    'ENCELADUS'
    >>> grey = halvorin.picture(image, stretch="percentile")

Functions: read, read_bytes, decompress, picture, convert, products.
Errors: halvorin.Error, with the file's path as .path and why as .reason.
Reading releases the GIL, so threads read files side by side.)";
    // Runs once, when the module is imported, and puts Error into the module under that name.
    RegisterErrors(module);
    // Comes before the functions below, so that the signatures pybind11 writes into their help
    // show the Python class Image and not its C++ name.
    BindImage(module);

    module.def("read", &Read, py::arg("path"), py::arg("product") = py::none(),
               R"(Read one image file.

path: the file. product: the id of its product (see products()); None recognises it
from its name and label, as halvorin-cli's "auto" does. A compressed Voyager or Viking
Orbiter image (.imq) is decompressed in memory.

Returns an Image: .data (the stored values), .label (a dict of the label's keywords,
nested by OBJECT and GROUP; a VICAR label's properties under "PROPERTY" and its history
under "TASK"; a PDS4 label's XML as nested dicts by element name, repeated elements as
lists, a leaf with attributes as {"value": ..., "unit": ...}; a FITS file's headers as
{HDU name: {keyword: value}}, "PRIMARY" first, then by EXTNAME or "HDU2" ...), .product,
.complete and .fill. Values are int, float (where the whole text is a decimal number),
bool (FITS T/F) or str. Nothing is written beside the file.

Raises halvorin.Error (with .path) for a file that cannot be read or holds no image, and
ValueError for an unknown product.)");
    // The default for companions is turned into an empty Python dict here, at import, using the
    // map and path conversions of the stl headers included above.
    module.def("read_bytes", &ReadBytes, py::arg("data"), py::arg("name"),
               py::arg("product") = py::none(),
               py::arg("companions") = std::map<std::filesystem::path, py::buffer>{},
               R"(Read one image file already in memory, with the readers read() uses.

data: the file's bytes (bytes, bytearray, memoryview or a uint8 array). name: its file
name, which products are recognised by. companions: {name: bytes} of files the product
reads beside it (a colour frame's other channels, a detached image). Touches no file.)");
    module.def("decompress", &Decompress, py::arg("path"),
               R"(Decompress a compressed Voyager or Viking Orbiter image (.imq) in memory.

Returns an Image whose .data is the decompressed 8-bit image (lines x samples, as the
first pass's .xxx file holds it) and whose .label is its label; .complete is False for
an image not decoded whole. Writes nothing.)");
    module.def("picture", &Picture, py::arg("image"), py::arg("stretch") = py::none(),
               R"(The 8-bit picture halvorin-cli makes of an image: lines x samples greys
(lines x samples x 3 for colour products), as a uint8 array.

stretch: None (the CLI's default), "minmax" or "percentile" (its --stretch=...). The file
is read again from where read() found it (or from the bytes given to read_bytes).)");
    // Everything after inputs has to be named in the call, so no flag can be set by position.
    // noconvert makes delete_raw accept a real bool only: 1 or a non-empty string raises
    // TypeError, where the usual conversion could take a merely truthy value as leave to delete
    // files.
    module.def("convert", &Convert, py::arg("inputs"), py::kw_only(), py::arg("command") = "auto",
               py::arg("formats") = std::vector<std::string>{"png"}, py::arg("jobs") = 0u,
               py::arg("stretch") = py::none(), py::arg("png16") = false,
               py::arg("delete_raw").noconvert() = false, py::arg("dry_run") = false,
               R"(Convert the files below folders (or files named themselves), as
halvorin-cli does: the same command, pictures, names and counts.

inputs: a folder or file, or a list of them. command: a product id or "auto". formats: any of
"png", "jpg", "gif". jobs: worker threads (0: one a core). stretch: None, "minmax" or
"percentile". png16: 16-bit PNGs of 16-bit products. dry_run: write and delete nothing.
delete_raw: only when True (a bool) is a raw file deleted, and only after its complete
picture is on disk and the run's proof allows it, as with --delete-raw.

Returns the run's counts as a dict (files, written, incomplete, failed, deleted, kept,
...), with "problems": a list of (path, reason, product). Ctrl+C cancels the run after
the files in hand and raises KeyboardInterrupt.)");
    module.def("products", &Products,
               "The products read() and convert() know: a list of (id, caption).");
}
