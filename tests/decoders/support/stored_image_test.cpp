// The stored values a library caller gets beside the picture (DecodeContext::stored).
#include "bitmap.h"
#include "brightness.h"
#include "draw_image.h"
#include "rawdata.h"
#include "stored_image.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace halvorin {
namespace {

// The stored values read back in the host's order, as numpy sees them.
template <typename T> std::vector<T> Values(const StoredImage& stored) {
    std::vector<T> values(stored.bytes.size() / sizeof(T));
    std::memcpy(values.data(), stored.bytes.data(), stored.bytes.size());
    return values;
}

struct StoreCase {
    std::string name;
    std::vector<std::uint8_t> bytes;
    RowLayout layout;
    StoredImage::Kind kind;
    std::vector<double> values; // row after row
};

std::vector<double> AsDoubles(const StoredImage& stored) {
    switch (stored.kind) {
    case StoredImage::Kind::U8: {
        const auto v = Values<std::uint8_t>(stored);
        return {v.begin(), v.end()};
    }
    case StoredImage::Kind::S8: {
        const auto v = Values<std::int8_t>(stored);
        return {v.begin(), v.end()};
    }
    case StoredImage::Kind::U16: {
        const auto v = Values<std::uint16_t>(stored);
        return {v.begin(), v.end()};
    }
    case StoredImage::Kind::S16: {
        const auto v = Values<std::int16_t>(stored);
        return {v.begin(), v.end()};
    }
    case StoredImage::Kind::U32: {
        const auto v = Values<std::uint32_t>(stored);
        return {v.begin(), v.end()};
    }
    case StoredImage::Kind::S32: {
        const auto v = Values<std::int32_t>(stored);
        return {v.begin(), v.end()};
    }
    case StoredImage::Kind::F32: {
        const auto v = Values<float>(stored);
        return {v.begin(), v.end()};
    }
    case StoredImage::Kind::F64: {
        const auto v = Values<double>(stored);
        return {v.begin(), v.end()};
    }
    }
    return {};
}

TEST(StoreRows, KeepsValuesInTheHostsOrderAndZeroWhereTheFileEnds) {
    using K = StoredImage::Kind;
    const StoreCase cases[] = {
        {"BytesBehindAPrefix",
         {7, 1, 2, 7, 3, 4},
         {0, 0, 1, 2, 2, SampleType::U8},
         K::U8,
         {1, 2, 3, 4}},
        {"SignedBytes", {0xff, 0x80}, {0, 0, 0, 2, 1, SampleType::S8}, K::S8, {-1, -128}},
        {"BigEndianWords",
         {0x12, 0x34, 0xff, 0xfe},
         {0, 0, 0, 2, 1, SampleType::U16BE},
         K::U16,
         {0x1234, 0xfffe}},
        {"LittleEndianSigned",
         {0x34, 0x12, 0xfe, 0xff},
         {0, 0, 0, 2, 1, SampleType::S16LE},
         K::S16,
         {0x1234, -2}},
        {"BigEndianFloat",
         {0x3f, 0xc0, 0, 0, 0xc1, 0x20, 0, 0},
         {0, 0, 0, 2, 1, SampleType::F32BE},
         K::F32,
         {1.5, -10}},
        {"LittleEndianFloat",
         {0, 0, 0xc0, 0x3f},
         {0, 0, 0, 1, 1, SampleType::F32LE},
         K::F32,
         {1.5}},
        // Three rows of two words; the file ends inside the second row's second word.
        {"CutOff",
         {0, 1, 0, 2, 0, 3, 0},
         {0, 0, 0, 2, 3, SampleType::U16BE},
         K::U16,
         {1, 2, 3, 0, 0, 0}},
        // A file cut at its start: the image put at its end begins before the data.
        {"CutAtTheStart", {5, 6, 7}, {-1, 0, 0, 2, 2, SampleType::U8}, K::U8, {0, 5, 6, 7}},
    };
    // Into fresh bytes, and into bytes a caller kept from an earlier image (larger, every
    // byte set), which must not show where the file holds no sample.
    for (const StoreCase& c : cases)
        for (const bool reused : {false, true}) {
            SCOPED_TRACE(c.name + (reused ? " into reused bytes" : ""));
            RawData raw;
            raw.assign(c.bytes.data(), c.bytes.size());
            StoredImage stored;
            if (reused) stored.bytes.assign(64, 0xab);
            StoreRows(raw, c.layout, stored);
            EXPECT_EQ(stored.kind, c.kind);
            EXPECT_EQ(stored.bands, 1);
            EXPECT_EQ(stored.lines, c.layout.lines);
            EXPECT_EQ(stored.samples, c.layout.samples);
            EXPECT_EQ(AsDoubles(stored), c.values);
        }
}

// Only a caller that asks gets the values; the picture is the same either way.
TEST(StoreRows, DrawImageFillsTheSinkOnlyWhenSet) {
    const std::vector<std::uint8_t> bytes = {0x01, 0x00, 0x02, 0x00, 0x03, 0x00, 0x04, 0x00};
    const RowLayout layout{0, 0, 0, 2, 2, SampleType::U16LE};
    RawData raw;
    raw.assign(bytes.data(), bytes.size());
    Bitmap plain;
    Bitmap kept;
    BrightnessRange range;
    DecodeContext without{raw, plain, range, false, {}};
    DrawImage("plain.img", layout, without, false);
    StoredImage stored;
    DecodeContext with{raw, kept, range, false, {}};
    with.stored = &stored;
    DrawImage("kept.img", layout, with, false);
    EXPECT_EQ(plain.pixels(), kept.pixels());
    EXPECT_EQ(AsDoubles(stored), (std::vector<double>{1, 2, 3, 4}));
}

} // namespace
} // namespace halvorin
