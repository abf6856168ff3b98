/*
 * Copies the first bytes of a raw buffer and hands them to WriteSideFile under the input's name
 * with ".lbl", leaving the buffer itself unchanged.
 */
#include "label_side_file.h"

#include "names.h"
#include "rawdata.h"
#include "side_file_write.h"

#include <cstdint>
#include <vector>

namespace halvorin {

std::filesystem::path LabelPath(const std::filesystem::path& input) {
    return ReplaceExtension(input, ".lbl");
}

void WriteLabelFile(const RawData& raw, const std::filesystem::path& input, std::size_t n) {
    std::vector<std::uint8_t> label(n);
    raw.copy(0, label.data(), n);
    WriteSideFile(LabelPath(input), label);
}

} // namespace halvorin
