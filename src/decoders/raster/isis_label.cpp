#include "isis_label.h"

#include "data_file.h"
#include "errors.h"

namespace halvorin {
namespace {

[[noreturn]] void Missing(const RasterSource& source, std::string_view path) {
    throw DecodeError(source.input, "the cube's label gives no " + std::string(path) +
                                        ", which its layout needs");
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
    const auto pointer = label.pointer(object);
    if (pointer && !pointer->file.empty()) {
        array.file = FindDataFile(source, pointer->file);
        out.companions.push_back(array.file);
        out.labelBytes = 0;
        return;
    }
    array.file = source.input;
    out.labelBytes = label.length();
    if (offset < out.labelBytes)
        throw DecodeError(source.input, "the cube's values would start at byte " +
                                            std::to_string(offset) + ", inside its own label of " +
                                            std::to_string(out.labelBytes) + " bytes");
}

} // namespace halvorin
