// The PNG filters, Paeth's many-bytes-at-a-time path among them, swept against the rule
// written out byte by byte: every filter, every pixel width the writer uses (grey, 16-bit
// grey, RGB) and more, rows of every length around the vector widths and a long one, with
// bytes anywhere from 0 to 255 (the distances of the predictor reach both ends).
#include "png_filter.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace halvorin {
namespace {

std::uint8_t Expected(PngFilter filter, int x, int a, int b, int c) {
    switch (filter) {
    case PngFilter::None:
        return static_cast<std::uint8_t>(x);
    case PngFilter::Sub:
        return static_cast<std::uint8_t>(x - a);
    case PngFilter::Up:
        return static_cast<std::uint8_t>(x - b);
    case PngFilter::Average:
        return static_cast<std::uint8_t>(x - (a + b) / 2);
    case PngFilter::Paeth: {
        const int p = a + b - c;
        const int pa = std::abs(p - a);
        const int pb = std::abs(p - b);
        const int pc = std::abs(p - c);
        const int predicted = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
        return static_cast<std::uint8_t>(x - predicted);
    }
    }
    return 0;
}

std::vector<std::uint8_t> Row(std::size_t length, int kind, std::mt19937& random) {
    std::vector<std::uint8_t> row(length);
    for (std::size_t i = 0; i < length; ++i) {
        switch (kind) {
        case 0: // anything
            row[i] = static_cast<std::uint8_t>(random());
            break;
        case 1: // only the ends of the range
            row[i] = random() % 2 ? 255 : 0;
            break;
        default: // smooth, as pictures are
            row[i] = static_cast<std::uint8_t>(i * 3 + random() % 5);
        }
    }
    return row;
}

TEST(PngFilter, EveryFilterAsTheRuleByteByByte) {
    std::mt19937 random(5);
    std::vector<std::size_t> lengths;
    for (std::size_t n = 0; n <= 70; ++n) lengths.push_back(n);
    lengths.push_back(1027);
    for (const PngFilter filter :
         {PngFilter::None, PngFilter::Sub, PngFilter::Up, PngFilter::Average, PngFilter::Paeth})
        for (const std::size_t bpp : {1, 2, 3, 4, 6, 8})
            for (const std::size_t length : lengths)
                for (int kind = 0; kind < 3; ++kind) {
                    const std::vector<std::uint8_t> prev = Row(length, kind, random);
                    const std::vector<std::uint8_t> row = Row(length, (kind + 1) % 3, random);
                    std::vector<std::uint8_t> out(length + 1, 0xee);
                    FilterPngRow(filter, row.data(), prev.data(), length, bpp, out.data());
                    ASSERT_EQ(out[0], static_cast<std::uint8_t>(filter));
                    for (std::size_t i = 0; i < length; ++i) {
                        const int a = i >= bpp ? row[i - bpp] : 0;
                        const int c = i >= bpp ? prev[i - bpp] : 0;
                        ASSERT_EQ(out[i + 1], Expected(filter, row[i], a, prev[i], c))
                            << "filter " << static_cast<int>(filter) << " bpp " << bpp << " length "
                            << length << " kind " << kind << " at " << i;
                    }
                }
}

} // namespace
} // namespace halvorin
