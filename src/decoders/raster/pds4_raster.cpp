// PDS4 labels (Product_Observational): every Array_2D* and Array_3D* of each
// File_Area_Observational is one array of the data file the area names, found beside the
// label in any case. The offset is a byte offset into any file (raw, FITS, TIFF, a PDS3
// file); pre-release labels without namespace or extension on the file name are read too.
#include "errors.h"
#include "file_access.h"
#include "pds4_axes.h"
#include "pds4_display.h"
#include "pds4_types.h"
#include "pds4_xml.h"
#include "raster_names.h"
#include "raster_readers.h"
#include "rawdata.h"

#include <algorithm>
#include <array>
#include <pugixml.hpp>
#include <string>
#include <string_view>

namespace halvorin {

namespace {

// More arrays than any product holds: a label listing more is damaged or hostile.
constexpr std::size_t kMaxArrays = 4096;

// The constants of Special_Constants that mark stored values as no measurement
// (valid_minimum/valid_maximum bound the measurements instead).
constexpr std::array<std::string_view, 10> kSpecialNames{
    "missing_constant",           "invalid_constant",
    "saturated_constant",         "error_constant",
    "unknown_constant",           "not_applicable_constant",
    "high_instrument_saturation", "high_representation_saturation",
    "low_instrument_saturation",  "low_representation_saturation"};

// Marked noreturn, so functions that return a value can end in a call to it.
[[noreturn]] void Refuse(const RasterSource& source, const std::string& reason) {
    throw DecodeError(source.input, reason);
}

std::string Quoted(std::string_view text) {
    // Label text can be of any length; the cut keeps the message short.
    if (text.size() > 40) text = text.substr(0, 40);
    return "\"" + std::string(text) + "\"";
}

bool IsImageArray(const pugi::xml_node& node) {
    const std::string_view name = Pds4LocalName(node);
    // The prefixes also take the longer names, such as Array_2D_Image. A bare Array does not tell
    // its number of axes, so it is let through and Pds4ArrayShape judges the count.
    return node.type() == pugi::node_element &&
           (name.starts_with("Array_2D") || name.starts_with("Array_3D") || name == "Array");
}

std::int64_t WholeNumber(const RasterSource& source, std::string_view keyword,
                         std::string_view text) {
    const auto value = Pds4Integer(text);
    // A missing element arrives as empty text and is refused here as well, so callers need no test
    // of their own.
    if (!value) Refuse(source, std::string(keyword) + " " + Quoted(text) + " is no whole number");
    return *value;
}

std::vector<Pds4Axis> Axes(const RasterSource& source, const pugi::xml_node& array) {
    std::vector<Pds4Axis> axes;
    for (pugi::xml_node child : array.children()) {
        if (!Pds4Is(child, "Axis_Array")) continue;
        // Tested before the append, so the fourth Axis_Array throws and three still pass.
        if (axes.size() == 3) Refuse(source, "a PDS4 array with more than 3 axes is no image");
        Pds4Axis axis;
        axis.name = Pds4ChildText(child, "axis_name");
        // The size is required and throws when unreadable. The sequence number is not: it becomes
        // 0, and Pds4ArrayShape then goes by the order of the label.
        axis.elements = WholeNumber(source, "elements", Pds4ChildText(child, "elements"));
        axis.sequence = Pds4Integer(Pds4ChildText(child, "sequence_number")).value_or(0);
        axes.push_back(std::move(axis));
    }
    return axes;
}

bool FirstIndexFastest(const pugi::xml_node& array, const pugi::xml_node& element) {
    const std::string_view order = Pds4ChildText(array, "axis_index_order");
    const std::string_view old = Pds4ChildText(element, "order");
    // The older order element counts only when axis_index_order is absent or empty. "Last Index
    // Fastest" does not contain "First" and so gives false, as do two missing elements.
    return order.find("First") != std::string_view::npos ||
           (order.empty() && old.find("First") != std::string_view::npos);
}

void ReadScaling(const RasterSource& source, const pugi::xml_node& element, RasterArray& array) {
    const pugi::xml_node scale = Pds4Child(element, "scaling_factor");
    // value_offset; the pre-release labels call it offset.
    pugi::xml_node base = Pds4Child(element, "value_offset");
    // This offset is a child of Element_Array and is added to values. The offset DescribeArray
    // reads is a child of the array itself and counts bytes.
    if (!base) base = Pds4Child(element, "offset");
    if (scale) {
        const auto value = Pds4Real(scale.child_value());
        // A factor of 0 would turn every stored value into the same number. Without the element
        // the scale stays 1.
        if (!value || *value == 0)
            Refuse(source,
                   "scaling_factor " + Quoted(scale.child_value()) + " is no usable factor");
        array.scale = *value;
    }
    if (base) {
        const auto value = Pds4Real(base.child_value());
        if (!value) Refuse(source, "value_offset " + Quoted(base.child_value()) + " is no number");
        array.base = *value;
    }
}

// Needs array.element to be set already, because the same text stands for different stored values
// in different types.
void ReadSpecials(const pugi::xml_node& node, RasterArray& array) {
    const pugi::xml_node constants = Pds4Child(node, "Special_Constants");
    for (pugi::xml_node child : constants.children()) {
        const std::string_view name = Pds4LocalName(child);
        if (std::find(kSpecialNames.begin(), kSpecialNames.end(), name) == kSpecialNames.end())
            continue;
        // A constant the element cannot hold, or text such as N/A, is passed over and does not
        // fail the label.
        const auto value = Pds4SpecialValue(child.child_value(), array.element);
        // Several constants often name one value: -1 and 4294967295 are the same in an
        // UnsignedMSB4 array. PlaneReader may walk the list for each value read, so it is kept
        // short.
        if (value &&
            std::find(array.specials.begin(), array.specials.end(), *value) == array.specials.end())
            array.specials.push_back(*value);
    }
}

std::string ArrayName(const pugi::xml_node& node, std::size_t index) {
    // The identifier comes first because DescribeArray looks display settings up by this name. An
    // array that has only a name can still match settings for no particular array.
    for (std::string_view key : {"local_identifier", "name"}) {
        const std::string_view text = Pds4ChildText(node, key);
        if (!text.empty()) return std::string(text);
    }
    // The index counts from 0, so the first array without a name is "array 1".
    return "array " + std::to_string(index + 1);
}

// The array's description, without its file; or why it is not drawn.
std::optional<RasterArray> DescribeArray(const RasterSource& source, const pugi::xml_node& node,
                                         std::size_t index, const Pds4Displays& displays,
                                         std::vector<std::string>& refusals) {
    RasterArray array;
    array.name = ArrayName(node, index);
    const pugi::xml_node element = Pds4Child(node, "Element_Array");
    const Pds4Type type = Pds4ElementType(Pds4ChildText(element, "data_type"));
    if (!type.element) {
        // An element type that is not drawn costs only this array, and the reason is kept for
        // ReadPds4Raster. A bad shape, offset or scale throws instead and ends the whole label.
        refusals.push_back(array.name + ": " + type.refusal);
        return std::nullopt;
    }
    // Must precede ReadSpecials, which reads the constants as values of this type.
    array.element = *type.element;
    array.order = type.order;
    const Pds4Shape shape =
        Pds4ArrayShape(source.input, Axes(source, node), FirstIndexFastest(node, element));
    array.samples = shape.samples;
    array.lines = shape.lines;
    array.bands = shape.bands;
    array.storage = shape.storage;
    const pugi::xml_node offset = Pds4Child(node, "offset");
    // Without an offset the values start at the first byte of the file.
    const std::int64_t start = offset ? WholeNumber(source, "offset", offset.child_value()) : 0;
    if (start < 0) Refuse(source, "offset " + std::to_string(start) + " lies before the file");
    array.offset = static_cast<std::uint64_t>(start);
    ReadScaling(source, element, array);
    ReadSpecials(node, array);
    // The name is still the label's own here; MakeArrayNamesUnique runs only after all areas are
    // read, so it cannot disturb this lookup.
    if (const Pds4Display* display = Pds4DisplayOf(displays, array.name)) {
        // With 3 bands the indexes 0 to 2 are held. A label asking for band 4 as red gives index
        // 3, and the whole colour choice is dropped, while the two directions still apply.
        const auto held = [&](int b) { return b >= 0 && b < array.bands; };
        if (display->colour && std::all_of(display->colour->begin(), display->colour->end(), held))
            array.colour = display->colour;
        array.bottomUp = display->bottomUp;
        array.rightToLeft = display->rightToLeft;
    }
    return array;
}

// The data file next to the label: a plain name, in any case. Pre-release labels leave
// the extension off: the usual ones are tried after the name itself.
std::filesystem::path FindDataFile(const RasterSource& source, std::string_view text) {
    const std::string name(text.substr(0, std::min<std::size_t>(text.size(), 255)));
    if (name.empty()) Refuse(source, "the label names no data file (File/file_name)");
    // A separator or a dot name could lead out of the label's folder, so both are refused before a
    // path is built.
    if (name.find_first_of("/\\") != std::string::npos || name == "." || name == "..")
        Refuse(source, "the data file " + Quoted(name) + " is not a plain name beside the label");
    const std::filesystem::path folder = source.input.parent_path();
    // The exact name is tried before any extension is added, so a complete file name is never
    // replaced by a longer one.
    if (auto found = source.files.find(folder / name)) return *found;
    // The extension is appended, not exchanged: "image" is tried as image.dat, then image.img and
    // so on. The first file found wins, so the order matters where several exist.
    for (std::string_view extension : {".dat", ".img", ".fits", ".fit", ".fts", ".qub"})
        if (auto found = source.files.find(folder / (name + std::string(extension)))) return *found;
    Refuse(source, "the data file " + Quoted(name) + " the label names is not there");
}

// Arrays are held in a local list until the area's data file is found, because all arrays of one
// area share that file.
void AddArea(const RasterSource& source, const pugi::xml_node& area, const Pds4Displays& displays,
             RasterLabel& label, std::vector<std::string>& refusals) {
    std::vector<RasterArray> arrays;
    for (pugi::xml_node child : area.children()) {
        if (!IsImageArray(child)) continue;
        // Arrays of earlier areas count too, so both the limit and the numbers in ArrayName run
        // through the whole label.
        if (label.arrays.size() + arrays.size() >= kMaxArrays)
            Refuse(source, "the label lists more than " + std::to_string(kMaxArrays) + " arrays");
        if (auto array = DescribeArray(source, child, label.arrays.size() + arrays.size(), displays,
                                       refusals))
            arrays.push_back(std::move(*array));
    }
    // Returning before the lookup means an area with nothing to draw, such as one of tables, does
    // not fail the label when its file is missing.
    if (arrays.empty()) return;
    const std::filesystem::path file =
        FindDataFile(source, Pds4ChildText(Pds4Child(area, "File"), "file_name"));
    for (RasterArray& array : arrays) {
        array.file = file;
        label.arrays.push_back(std::move(array));
    }
    // Companions are files besides the input, so a label naming itself adds none, and two areas
    // sharing a data file add it once.
    if (file != source.input &&
        std::find(label.companions.begin(), label.companions.end(), file) == label.companions.end())
        label.companions.push_back(file);
}

} // namespace

// Nothing means the file is for another reader to try. Once the root is known to be
// Product_Observational, a label that gives no array throws.
std::optional<RasterLabel> ReadPds4Raster(const RasterSource& source) {
    // A cheap text search that spares other files the XML parse. It can pass a file that merely
    // mentions the element, so the root is checked again after parsing.
    if (!LooksLikePds4(source.bytes.data(), source.size)) return std::nullopt;
    pugi::xml_document document;
    // Nodes and the text views taken from them point into document, which ends with this function.
    // Whatever goes into label is therefore copied into strings.
    const pugi::xml_parse_result parsed =
        document.load_buffer(source.bytes.data(), source.size, pugi::parse_default);
    if (!parsed)
        Refuse(source, std::string("the PDS4 label is no well-formed XML (") +
                           parsed.description() + " at byte " + std::to_string(parsed.offset) +
                           ")");
    const pugi::xml_node root = document.document_element();
    if (!Pds4Is(root, "Product_Observational")) return std::nullopt;
    // Collected before the areas, since DescribeArray needs the settings of the whole label for
    // each array.
    const Pds4Displays displays = Pds4DisplaySettings(root);
    RasterLabel label;
    label.format = "PDS4";
    std::vector<std::string> refusals;
    for (pugi::xml_node area : root.children())
        if (Pds4Is(area, "File_Area_Observational"))
            AddArea(source, area, displays, label, refusals);
    // A label of tables only describes no image; one whose arrays hold values no picture
    // is drawn from fails with the reason.
    if (label.arrays.empty() && refusals.empty())
        throw NotAnImage(source.input, "the PDS4 label describes no image array");
    // Refusals are reported only when no array is left. If at least one is drawn, the others are
    // left out silently.
    if (label.arrays.empty()) {
        std::string reason = "no array of the PDS4 label is drawn";
        for (const std::string& refusal : refusals) reason += "; " + refusal;
        Refuse(source, reason);
    }
    MakeArrayNamesUnique(label.arrays);
    return label;
}

bool LooksLikePds4(const std::uint8_t* head, std::size_t count) {
    const std::string_view text(reinterpret_cast<const char*>(head), count);
    // A UTF-8 byte order mark is three bytes long and may be followed by blanks before the first
    // tag.
    std::size_t start = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    start = text.find_first_not_of(" \t\r\n", start);
    if (start == std::string_view::npos || text[start] != '<') return false;
    // Only an opening tag counts: "<Product_Observational" or "<pds:Product_Observational". In the
    // closing tag a slash comes before the name, and the search moves on.
    for (std::size_t at = text.find("Product_Observational"); at != std::string_view::npos;
         at = text.find("Product_Observational", at + 1)) {
        const char before = at > 0 ? text[at - 1] : ' ';
        if (before == '<' || before == ':') return true;
    }
    return false;
}

} // namespace halvorin
