#pragma once

#include "file_access.h"
#include "raster_readers.h"
#include "rawdata.h"

#include <filesystem>
#include <optional>

namespace halvorin::test {

using RasterReader = std::optional<RasterLabel> (*)(const RasterSource&);

// A reader run on a file as a run hands it over: read whole, companions found on disk.
inline std::optional<RasterLabel> ReadRasterFile(RasterReader reader,
                                                 const std::filesystem::path& path) {
    RawData raw;
    const std::size_t size = ReadRawFile(raw, path);
    DiskFiles files;
    return reader(RasterSource{path, raw, size, files});
}

} // namespace halvorin::test
