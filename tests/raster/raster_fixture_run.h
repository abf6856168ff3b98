#pragma once

#include "errors.h"
#include "memory_files.h"
#include "raster_readers.h"
#include "rawdata.h"

#include <optional>
#include <string>
#include <vector>

namespace halvorin::test {

// What a reader made of a hand-made file: its description, or the DecodeError's reason.
struct RasterOutcome {
    std::optional<RasterLabel> label;
    std::string error;
    bool notAnImage = false; // the error says the file holds no image: it is passed over
};

// The reader on `bytes` as /in/<name>, with empty data files of the given names beside it.
inline RasterOutcome RunRasterReader(std::optional<RasterLabel> (*reader)(const RasterSource&),
                                     const std::string& name, const std::string& bytes,
                                     const std::vector<std::string>& beside = {"data.img"}) {
    static const std::vector<std::uint8_t> kEmpty;
    const std::filesystem::path input = "/in/" + name;
    const std::vector<std::uint8_t> content(bytes.begin(), bytes.end());
    MemoryFiles files;
    files.files.push_back({input, content});
    for (const std::string& other : beside) files.files.push_back({"/in/" + other, kEmpty});
    RawData raw;
    raw.assign(content.data(), content.size());
    RasterOutcome outcome;
    try {
        outcome.label = reader(RasterSource{input, raw, content.size(), files});
    } catch (const NotAnImage& e) {
        outcome.error = e.reason();
        outcome.notAnImage = true;
    } catch (const DecodeError& e) {
        outcome.error = e.reason();
    }
    return outcome;
}

} // namespace halvorin::test
