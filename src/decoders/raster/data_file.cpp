#include "data_file.h"

#include "errors.h"
#include "file_access.h"
#include "label_number.h"

#include <string>

namespace halvorin {
namespace {

bool IsBareName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    return name.find_first_of("/\\:") == std::string_view::npos;
}

} // namespace

std::filesystem::path FindDataFile(const RasterSource& source, std::string_view name) {
    const std::string shown = ShownLabelValue(name);
    if (!IsBareName(name))
        throw DecodeError(source.input, "the label names its data file \"" + shown +
                                            "\" outside its own folder; only a file beside "
                                            "the label is read");
    const auto found =
        source.files.find(source.input.parent_path() / std::filesystem::path(std::string(name)));
    // Only the label is there (an archive fetched without its data): nothing to draw.
    if (!found)
        throw NotAnImage(source.input,
                         "the data file \"" + shown + "\" the label names is not there");
    // Its own name: the values would be read from the label, and the pair that is one
    // file for the run would be one file twice.
    if (found->filename() == source.input.filename())
        throw DecodeError(source.input, "the label names itself as its data file");
    return *found;
}

} // namespace halvorin
