// VICAR images of any mission: LBLSIZE, then NLB binary header records of RECSIZE bytes,
// each image record with NBB binary prefix bytes; an EOL label behind the image is left
// alone. IBIS tables share the label and are passed over as no image.
#include "band_caps.h"
#include "errors.h"
#include "raster_readers.h"
#include "rawdata.h"
#include "vicar_format.h"
#include "vicar_items.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

namespace halvorin {
namespace {

// A label without its LBLSIZE is read no further than this for its other items.
constexpr std::size_t kLabelWindow = 65536;

std::int64_t Required(const std::filesystem::path& input, const VicarLabel& label,
                      std::string_view keyword) {
    const auto value = label.number(keyword);
    if (!value)
        throw DecodeError(input, "the VICAR label gives no " + std::string(keyword) +
                                     ", which its layout needs");
    return *value;
}

// IBIS tables and other non-image VICAR files share the label; they hold no lines.
void RefuseTable(const std::filesystem::path& input, const VicarLabel& label) {
    std::string type = label.text("TYPE").value_or("IMAGE");
    std::transform(type.begin(), type.end(), type.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    if (type == "TABULAR")
        throw NotAnImage(input, "a VICAR table (TYPE='TABULAR', an IBIS file), not an image");
    if (label.number("NL").value_or(1) == 0)
        throw NotAnImage(input, "a VICAR file of no lines (NL=0): a table, not an image");
}

// Values of one record: a line of one band (BSQ, BIL) or of all bands (BIP).
std::int64_t RecordValues(const RasterArray& a) {
    return a.storage == Storage::SampleInterleaved ? std::int64_t{a.samples} * a.bands : a.samples;
}

void ReadRecords(const std::filesystem::path& input, const VicarLabel& label, RasterArray& a) {
    const std::int64_t prefix = label.number("NBB").value_or(0);
    const std::int64_t need = prefix + RecordValues(a) * ElementBytes(a.element);
    const std::int64_t record = label.number("RECSIZE").value_or(need);
    if (record < need)
        throw DecodeError(input, "records of RECSIZE=" + std::to_string(record) +
                                     " bytes cannot hold NBB=" + std::to_string(prefix) +
                                     " and a line of " + std::to_string(RecordValues(a)) +
                                     " values of " + std::to_string(ElementBytes(a.element)) +
                                     " bytes");
    a.linePrefix = prefix;
    a.lineSuffix = record - need;
    const std::int64_t labelSize = Required(input, label, "LBLSIZE");
    a.offset = static_cast<std::uint64_t>(labelSize + label.number("NLB").value_or(0) * record);
}

} // namespace

bool LooksLikeVicar(const std::uint8_t* head, std::size_t count) {
    constexpr std::string_view kOpening = "LBLSIZE=";
    if (head == nullptr || count <= kOpening.size()) return false;
    if (!std::equal(kOpening.begin(), kOpening.end(), head)) return false;
    std::size_t at = kOpening.size();
    while (at < count && head[at] == ' ') ++at;
    return at < count && std::isdigit(head[at]) != 0;
}

std::optional<RasterLabel> ReadVicarRaster(const RasterSource& source) {
    const std::size_t count = std::min(source.size, source.bytes.count());
    const std::uint8_t* data = source.bytes.data();
    if (!LooksLikeVicar(data, count)) return std::nullopt;
    const VicarLabel label = VicarLabel::Read(data, count, std::min(count, kLabelWindow));
    const std::filesystem::path& input = source.input;
    if (Required(input, label, "LBLSIZE") < 1)
        throw DecodeError(input, "LBLSIZE=0: the VICAR label gives no size");
    RefuseTable(input, label);

    const auto samples = Required(input, label, "NS");
    const auto lines = Required(input, label, "NL");
    const auto bands = label.number("NB").value_or(1);
    CheckCube(input, samples, lines, bands);
    const VicarValues values = ReadVicarValues(input, label);

    RasterLabel out;
    out.format = "VICAR";
    RasterArray& array = out.arrays.emplace_back();
    array.name = "IMAGE";
    array.file = input;
    array.samples = static_cast<int>(samples);
    array.lines = static_cast<int>(lines);
    array.bands = static_cast<int>(bands);
    array.element = values.element;
    array.order = values.order;
    array.storage = values.storage;
    ReadRecords(input, label, array);
    CheckPlacement(input, array);
    out.labelBytes = static_cast<std::uint64_t>(Required(input, label, "LBLSIZE"));
    return out;
}

} // namespace halvorin
