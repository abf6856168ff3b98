#pragma once

#include "errors.h"
#include "file_access.h"
#include "raster_readers.h"
#include "raster_test_support.h"
#include "rawdata.h"

#include <cctype>
#include <filesystem>
#include <optional>
#include <string>

namespace halvorin::test {

// The refusal's text: a DecodeError's reason naming the input, or the keyword and value
// of a LabelValueError. Empty when the reader described the file; anything else thrown
// escapes and fails the test.
inline std::string RefusalOf(RasterReader reader, const std::filesystem::path& path) {
    try {
        ReadRasterFile(reader, path);
    } catch (const DecodeError& e) {
        return e.path() == path ? e.reason() : "DecodeError naming another path: " + e.reason();
    } catch (const LabelValueError& e) {
        return e.keyword() + " = " + e.value();
    }
    return {};
}

// Whether text holds part, letters compared without regard to case.
inline bool Mentions(std::string text, std::string part) {
    for (auto* s : {&text, &part})
        for (char& c : *s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return !part.empty() && text.find(part) != std::string::npos;
}

} // namespace halvorin::test
