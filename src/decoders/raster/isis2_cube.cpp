// The legacy ISIS2 cube: a PVL label (opened by an SFDU line) with a QUBE object in the
// PDS qube's terms (AXIS_NAME, CORE_ITEMS, CORE_ITEM_TYPE, SUFFIX_ITEMS), the data at
// its ^QUBE pointer.
#include "band_caps.h"
#include "errors.h"
#include "isis_label.h"
#include "isis_pixels.h"
#include "label_number.h"
#include "pds3_values.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <string>
#include <vector>

namespace halvorin {
namespace {

struct ItemType {
    Element element;
    Order order;
};

// Takes the type by value because it strips the prefix in place, while the caller's copy keeps the
// label's spelling for its error message. What is left must match whole: SUN_INTEGER of 2 bytes
// gives big-endian S16, PC_REAL of 4 gives little-endian F32, and an unlisted word or width gives
// nothing.
std::optional<ItemType> CoreItemType(std::string type, std::int64_t bytes) {
    std::transform(type.begin(), type.end(), type.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    Order order = Order::Big;
    bool vax = false;
    for (const std::string_view lead : {"PC_", "LSB_", "VAX_"})
        if (type.starts_with(lead)) {
            order = Order::Little;
            // The mark matters only for reals, which have their own VAX elements; VAX_INTEGER is
            // read as an ordinary little-endian integer.
            vax = lead == "VAX_";
            type.erase(0, lead.size());
        }
    for (const std::string_view lead : {"SUN_", "MSB_", "MAC_"})
        if (type.starts_with(lead)) type.erase(0, lead.size());
    if (type == "REAL" || type == "IEEE_REAL") {
        if (bytes == 4) return ItemType{vax ? Element::VaxF32 : Element::F32, order};
        if (bytes == 8) return ItemType{vax ? Element::VaxD64 : Element::F64, order};
        return std::nullopt;
    }
    const bool unsignedType = type == "UNSIGNED_INTEGER";
    if (!unsignedType && type != "INTEGER") return std::nullopt;
    switch (bytes) {
    case 1:
        // One byte is signed unless the type says UNSIGNED, unlike Pds3Element, which makes every
        // 8-bit sample U8.
        return ItemType{unsignedType ? Element::U8 : Element::S8, order};
    case 2:
        return ItemType{unsignedType ? Element::U16 : Element::S16, order};
    case 4:
        return ItemType{unsignedType ? Element::U32 : Element::S32, order};
    default:
        return std::nullopt;
    }
}

// Names the floats rather than the integers, so a new float element must be added here or it would
// take the integer path in ReadSpecials.
bool IsInteger(Element e) {
    return e != Element::F32 && e != Element::F64 && e != Element::VaxF32 && e != Element::VaxD64;
}

// The label's own special values where it gives them (integer cores); ISIS's otherwise.
void ReadSpecials(const PdsLabel& label, RasterArray& array) {
    // Needs array.element set beforehand. The bound below comes from the element even where the
    // label lists its own values, so an S16 core keeps -32753 beside them.
    const IsisPixels defaults = IsisSpecials(array.element);
    array.specialsBelow = defaults.specialsBelow;
    if (!IsInteger(array.element)) return;
    static constexpr std::array<std::string_view, 5> kKeys{
        "QUBE.CORE_NULL", "QUBE.CORE_LOW_REPR_SATURATION", "QUBE.CORE_LOW_INSTR_SATURATION",
        "QUBE.CORE_HIGH_INSTR_SATURATION", "QUBE.CORE_HIGH_REPR_SATURATION"};
    std::vector<double> given;
    for (const auto key : kKeys)
        if (const auto v = label.real(key)) given.push_back(*v);
    // A single keyword from the label replaces the whole default list: a U8 core that gives only
    // CORE_NULL = 0 no longer counts 255 as special.
    std::vector<double> specials = given.empty() ? defaults.specials : given;
    std::sort(specials.begin(), specials.end());
    // Several keywords may give one value, and unique drops only neighbours, hence the sort before
    // it: 0, 0, 0, 255, 255 becomes 0, 255.
    specials.erase(std::unique(specials.begin(), specials.end()), specials.end());
    array.specials = std::move(specials);
}

Storage AxisStorage(const RasterSource& source, const std::vector<std::string>& axes,
                    std::array<int, 3>& order) {
    // Axis names with the fastest-varying first. Each row pairs by index with kStorages, so the
    // two tables must change together; row 0 also fixes the SAMPLE, LINE, BAND sequence in which
    // order is filled.
    static constexpr std::array<std::array<std::string_view, 3>, 3> kOrders{{
        {"SAMPLE", "LINE", "BAND"},
        {"SAMPLE", "BAND", "LINE"},
        {"BAND", "SAMPLE", "LINE"},
    }};
    static constexpr std::array<Storage, 3> kStorages{
        Storage::BandSequential, Storage::LineInterleaved, Storage::SampleInterleaved};
    for (std::size_t i = 0; i < kOrders.size(); ++i) {
        const auto& names = kOrders[i];
        bool same = axes.size() == 3;
        for (std::size_t k = 0; same && k < 3; ++k)
            same = SameNoCase(UnquotePds(axes[k]), names[k]);
        if (!same) continue;
        // Inverts the row: for BAND, SAMPLE, LINE the result is {1, 2, 0}, meaning SAMPLE is axis
        // 1, LINE axis 2 and BAND axis 0.
        for (int k = 0; k < 3; ++k)
            order[static_cast<std::size_t>(k)] = static_cast<int>(
                std::find(names.begin(), names.end(), std::string_view(kOrders[0][k])) -
                names.begin());
        return kStorages[i];
    }
    if (axes.size() == 2 && SameNoCase(UnquotePds(axes[0]), "SAMPLE") &&
        SameNoCase(UnquotePds(axes[1]), "LINE")) {
        // BAND gets place 2, one past the two axes, which the size lookup in ReadIsis2Cube turns
        // into a single band.
        order = {0, 1, 2};
        return Storage::BandSequential;
    }
    throw DecodeError(source.input, "the ISIS2 cube's axes are in an order no cube is stored in");
}

// Sample and line suffixes of a band-sequential core; band suffix planes lie behind the
// last band and are never read.
void ReadSuffixes(const RasterSource& source, const PdsLabel& label, RasterArray& array,
                  const std::array<int, 3>& axisOf) {
    const auto items = label.integers("QUBE.SUFFIX_ITEMS");
    if (!items) return;
    const auto itemBytes = label.integer("QUBE.SUFFIX_BYTES").value_or(4);
    std::array<std::int64_t, 3> suffix{0, 0, 0};
    // A list shorter than three leaves the remaining axes at zero, and entries past the third are
    // ignored.
    for (std::size_t k = 0; k < 3 && k < items->size(); ++k) suffix[k] = (*items)[k];
    // SUFFIX_ITEMS follows the label's axis order, so the counts are looked up through axisOf. The
    // sample suffix is extra items on each line, the line suffix extra lines after each band.
    const std::int64_t sampleSuffix = suffix[static_cast<std::size_t>(axisOf[0])];
    const std::int64_t lineSuffix = suffix[static_cast<std::size_t>(axisOf[1])];
    if (sampleSuffix == 0 && lineSuffix == 0) return;
    if (array.storage != Storage::BandSequential)
        throw DecodeError(source.input,
                          "suffixes of an interleaved ISIS2 cube are not read; only a "
                          "band-sequential cube's are");
    // These bounds, with samples being an int, keep the products below well inside 64 bits.
    constexpr std::int64_t kMaxItems = 1 << 16;
    if (sampleSuffix < 0 || lineSuffix < 0 || sampleSuffix > kMaxItems || lineSuffix > kMaxItems ||
        itemBytes < 0 || itemBytes > 8)
        throw DecodeError(source.input, "the ISIS2 cube's SUFFIX_ITEMS cannot be stored");
    // The array's fields are bytes, not items. With 100 samples, a sample suffix of 2, a line
    // suffix of 1 and 4-byte items, each line is followed by 8 bytes and each band by 1 * (100 +
    // 2) * 4 = 408.
    array.lineSuffix = sampleSuffix * itemBytes;
    // The bottom plane's items, the corner's too, are suffix items, not core values.
    array.bandSuffix = lineSuffix * (array.samples + sampleSuffix) * itemBytes;
}

} // namespace

RasterLabel ReadIsis2Cube(const RasterSource& source, const PdsLabel& label) {
    if (!label.object("QUBE"))
        throw DecodeError(source.input, "the ISIS2 label has no QUBE object: no image");
    const auto axes = label.list("QUBE.AXIS_NAME");
    const auto core = label.integers("QUBE.CORE_ITEMS");
    if (!axes || !core || core->size() != axes->size())
        throw DecodeError(source.input, "the ISIS2 cube's AXIS_NAME and CORE_ITEMS do not "
                                        "describe one cube");
    std::array<int, 3> axisOf{0, 1, 2}; // where SAMPLE, LINE and BAND stand among the axes
    const Storage storage = AxisStorage(source, *axes, axisOf);
    // Takes 0 for SAMPLE, 1 for LINE and 2 for BAND and finds that axis's length wherever the
    // label put it; an axis the label lacks has length 1.
    const auto size = [&](int axis) {
        const auto at = static_cast<std::size_t>(axisOf[static_cast<std::size_t>(axis)]);
        return at < core->size() ? (*core)[at] : 1;
    };
    // Works on the 64-bit lengths, so it has to come before they are narrowed to int below.
    CheckCube(source.input, size(0), size(1), size(2));

    const std::string type = RequireText(source, label, "QUBE.CORE_ITEM_TYPE");
    const auto bytes = RequireInteger(source, label, "QUBE.CORE_ITEM_BYTES");
    const auto item = CoreItemType(type, bytes);
    if (!item)
        throw DecodeError(source.input, "the ISIS2 cube's CORE_ITEM_TYPE " + ShownLabelValue(type) +
                                            " of " + std::to_string(bytes) +
                                            " bytes cannot be read");
    RasterLabel out;
    out.format = "ISIS";
    // PlaceCube fills in the first array of out, so the array must exist before that call.
    RasterArray& array = out.arrays.emplace_back();
    array.name = "QUBE";
    array.samples = static_cast<int>(size(0));
    array.lines = static_cast<int>(size(1));
    array.bands = static_cast<int>(size(2));
    array.storage = storage;
    array.element = item->element;
    array.order = item->order;
    array.base = label.real("QUBE.CORE_BASE").value_or(0.0);
    array.scale = label.real("QUBE.CORE_MULTIPLIER").value_or(1.0);
    // ReadSpecials reads the element, and ReadSuffixes the storage and sample count, so both
    // follow the assignments above.
    ReadSpecials(label, array);
    ReadSuffixes(source, label, array, axisOf);
    const auto offset = label.dataOffset("QUBE");
    if (!offset)
        throw DecodeError(source.input, "the ISIS2 label's ^QUBE pointer cannot be followed");
    PlaceCube(source, label, "QUBE", *offset, out);
    // Comes last because file and offset are only settled by PlaceCube, which may move the offset
    // past the label.
    CheckPlacement(source.input, array);
    return out;
}

} // namespace halvorin
