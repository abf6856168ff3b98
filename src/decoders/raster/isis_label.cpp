#include "isis_label.h"

#include "data_file.h"
#include "errors.h"
#include "label_number.h"
#include "pds3_values.h"

#include <algorithm>
#include <optional>
#include <string>

namespace halvorin {
namespace {

[[noreturn]] void Missing(const RasterSource& source, std::string_view path) {
    throw DecodeError(source.input, "the cube's label gives no " + std::string(path) +
                                        ", which its layout needs");
}

// The data file a detached label's pointer names: quoted as PDS writes it, or bare
// (^Core = name.cub) as ISIS3 does. Nothing for a pointer into the label's own file.
std::optional<std::string> DataFileName(const RasterSource& source, const PdsLabel& label,
                                        std::string_view object) {
    const PdsStatement* statement = label.find("^" + std::string(object));
    if (statement == nullptr) return std::nullopt;
    if (const auto pointer = ParsePdsPointer(statement->value))
        return pointer->file.empty() ? std::nullopt : std::optional(pointer->file);
    const std::string_view value = TrimPds(statement->value);
    if (!value.empty() && value.find_first_of(" \t\"'(){},") == std::string_view::npos &&
        !ParsePdsNumber(value))
        return std::string(value);
    throw DecodeError(source.input, "the label's ^" + std::string(object) + " pointer \"" +
                                        ShownLabelValue(value) + "\" cannot be followed");
}

} // namespace

std::int64_t RequireInteger(const RasterSource& source, const PdsLabel& label,
                            std::string_view path) {
    const auto value = label.integer(path);
    if (!value) Missing(source, path);
    return *value;
}

std::string RequireText(const RasterSource& source, const PdsLabel& label, std::string_view path) {
    auto value = label.text(path);
    if (!value || value->empty()) Missing(source, path);
    return *value;
}

void PlaceCube(const RasterSource& source, const PdsLabel& label, std::string_view object,
               std::uint64_t offset, RasterLabel& out) {
    RasterArray& array = out.arrays.front();
    array.offset = offset;
    if (const auto name = DataFileName(source, label, object)) {
        array.file = FindDataFile(source, *name);
        out.companions.push_back(array.file);
        out.labelBytes = 0;
        return;
    }
    array.file = source.input;
    out.labelBytes = label.length();
    // Values never share bytes with the label's text: a pointer into it (a cube cut down
    // by a tool that rewrote its label but not its pointer) means the values follow the
    // label, as the PDS3 reader takes them. A copy of the label alone then holds none.
    array.offset = std::max<std::uint64_t>(offset, out.labelBytes);
}

} // namespace halvorin
