#pragma once

// What the damaged-file tests share: names a mask lets in, the damage itself, and the one
// promise every decoder keeps on it.
#include "bitmap.h"
#include "brightness.h"
#include "command.h"
#include "decode_file.h"
#include "errors.h"
#include "geometry.h"
#include "rawdata.h"

#include <cstdint>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace halvorin::test::damaged {

// The largest bitmap any decoder may answer with: the toolkit's default caps.
inline constexpr long long kMaxPixels = GeometryCaps{}.maxPixels;

// A name the mask matches: '?' becomes a digit (several commands want numeric names or
// extensions), '*' a few digits.
inline std::string NameFor(const std::string& mask) {
    std::string name;
    for (char c : mask) {
        if (c == '?')
            name += '1';
        else if (c == '*')
            name += "2345";
        else
            name += c;
    }
    return name;
}

inline std::vector<std::uint8_t> Text(const std::string& text) {
    return {text.begin(), text.end()};
}

struct Hostile {
    std::string name;
    std::vector<std::uint8_t> bytes;
    bool mustFail; // nothing in it can be an image
    // What the side and companion files hold when not the same bytes (a detached label's image).
    std::optional<std::vector<std::uint8_t>> companion = std::nullopt;
};

inline std::vector<std::uint8_t> Joined(const std::string& label, std::size_t dataBytes,
                                        std::uint8_t fill) {
    std::vector<std::uint8_t> bytes = Text(label);
    bytes.resize(bytes.size() + dataBytes, fill);
    return bytes;
}

// Decodes input with command: a clean failure or a picture that fits its bitmap.
inline void ExpectCleanDecode(const Command& command, const std::filesystem::path& input,
                              bool stretch, bool mustFail, const std::string& what) {
    RawData raw;
    Bitmap bitmap(16, 16, PixelFormat::Grey8);
    BrightnessRange range;
    DecodeContext context{raw, bitmap, range, stretch, input};
    DecodeResult result;
    try {
        result = DecodeFile(command, input, context);
    } catch (const DecodeError&) {
        return;
    } catch (const IoError&) {
        return;
    } catch (const LabelValueError&) {
        return;
    }
    EXPECT_FALSE(mustFail) << what << ": a file with no image became a picture";
    EXPECT_GE(bitmap.width(), 1) << what;
    EXPECT_GE(bitmap.height(), 1) << what;
    EXPECT_LE(static_cast<long long>(bitmap.width()) * bitmap.height(), kMaxPixels) << what;
    EXPECT_GE(result.rows, 0) << what;
    EXPECT_LE(result.rows, bitmap.height()) << what;
}

inline std::vector<std::uint8_t> Record(const std::string& text) {
    std::vector<std::uint8_t> out{static_cast<std::uint8_t>(text.size() % 256),
                                  static_cast<std::uint8_t>(text.size() / 256)};
    out.insert(out.end(), text.begin(), text.end());
    if (text.size() % 2 == 1) out.push_back(0);
    return out;
}

inline std::vector<std::uint8_t> Records(const std::vector<std::string>& texts) {
    std::vector<std::uint8_t> out;
    for (const std::string& t : texts) {
        const auto r = Record(t);
        out.insert(out.end(), r.begin(), r.end());
    }
    return out;
}

inline std::vector<std::uint8_t> Joined(std::vector<std::uint8_t> a, std::size_t fill,
                                        std::uint8_t v) {
    a.insert(a.end(), fill, v);
    return a;
}

} // namespace halvorin::test::damaged
