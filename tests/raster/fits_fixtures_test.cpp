// Hand-made FITS files: every BITPIX, scaling, BLANK, extensions, and damaged or hostile
// headers, each of which must give a description or a DecodeError with its reason.
#include "raster_fixture_run.h"
#include "raster_plane.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace halvorin {
namespace {

// FITS files are built of blocks of 2880 bytes, which is 36 cards of 80.
constexpr std::size_t kBlock = 2880;

// Makes one 80-byte card: the key in columns 1 to 8, "= ", then the value. Numbers and logicals
// are set right to end in column 30, while quoted strings start in column 11. Card("NAXIS", "2")
// has 19 blanks before the 2. The value must not be empty, because its first character is read.
std::string Card(const std::string& key, const std::string& value) {
    std::string card = key;
    card.resize(8, ' ');
    card += "= ";
    card += std::string(value.size() < 20 && value.front() != '\'' ? 20 - value.size() : 0, ' ');
    card += value;
    card.resize(80, ' ');
    return card;
}

std::string Padded(std::string bytes, char fill) {
    // Rounds up to whole blocks: 240 bytes become 2880, 2880 stay as they are, 2881 become 5760.
    // Nothing stays nothing, so an HDU without values has no data block.
    bytes.resize((bytes.size() + kBlock - 1) / kBlock * kBlock, fill);
    return bytes;
}

// One HDU: its cards, END, then `values` zero bytes, each part padded to whole blocks.
std::string Hdu(const std::vector<std::string>& cards, std::size_t values) {
    std::string header;
    for (const std::string& card : cards) header += card;
    // Three letters and 77 blanks make END a full card.
    header += std::string("END").append(77, ' ');
    return Padded(header, ' ') + Padded(std::string(values, '\0'), '\0');
}

// The first side is the samples, the second the lines, the third the bands. No sides give a lone
// NAXIS card of 0, a header without data.
std::vector<std::string> Axes(const std::vector<int>& sides) {
    std::vector<std::string> cards{Card("NAXIS", std::to_string(sides.size()))};
    for (std::size_t i = 0; i < sides.size(); ++i)
        cards.push_back(Card("NAXIS" + std::to_string(i + 1), std::to_string(sides[i])));
    return cards;
}

// FITS fixes the order of the first cards, so SIMPLE, BITPIX and the axes go before `more`. The
// data size `values` is in bytes and is not checked against the sides, which lets a header claim
// far more than the file holds.
std::string Primary(int bitpix, const std::vector<int>& sides,
                    const std::vector<std::string>& more = {}, std::size_t values = 0) {
    std::vector<std::string> cards{Card("SIMPLE", "T"), Card("BITPIX", std::to_string(bitpix))};
    for (const std::string& card : Axes(sides)) cards.push_back(card);
    cards.insert(cards.end(), more.begin(), more.end());
    return Hdu(cards, values);
}

// As Primary, with PCOUNT and GCOUNT straight after the axes, as FITS demands of extensions. With
// two sides, GCOUNT is the seventh card, at byte 6 * 80; the table_without_gcount case relies on
// that.
std::string Extension(const std::string& type, int bitpix, const std::vector<int>& sides,
                      const std::vector<std::string>& more = {}, std::size_t values = 0) {
    std::vector<std::string> cards{Card("XTENSION", "'" + type + "'"),
                                   Card("BITPIX", std::to_string(bitpix))};
    for (const std::string& card : Axes(sides)) cards.push_back(card);
    cards.push_back(Card("PCOUNT", "0"));
    cards.push_back(Card("GCOUNT", "1"));
    cards.insert(cards.end(), more.begin(), more.end());
    return Hdu(cards, values);
}

test::RasterOutcome Read(const std::string& bytes) {
    return test::RunRasterReader(ReadFitsRaster, "frame.fits", bytes, {});
}

struct BitpixCase {
    int bitpix;
    Element element;
};

class FitsBitpix : public testing::TestWithParam<BitpixCase> {};

TEST_P(FitsBitpix, EveryValueTypeIsBigEndian) {
    // Six values of up to 8 bytes: enough data for the widest type, and more than the others need.
    // The six cards with END fit one block, so the values start at kBlock.
    const auto out = Read(Primary(GetParam().bitpix, {3, 2}, {}, 6 * 8));
    ASSERT_TRUE(out.label) << out.error;
    const RasterArray& a = out.label->arrays.at(0);
    EXPECT_EQ(a.element, GetParam().element);
    EXPECT_EQ(a.order, Order::Big);
    EXPECT_EQ(a.samples, 3);
    EXPECT_EQ(a.lines, 2);
    EXPECT_EQ(a.offset, kBlock);
    EXPECT_TRUE(a.bottomUp) << "FITS keeps the first line at the bottom";
    EXPECT_EQ(a.file, "/in/frame.fits");
    EXPECT_EQ(out.label->labelBytes, kBlock);
}

INSTANTIATE_TEST_SUITE_P(All, FitsBitpix,
                         testing::Values(BitpixCase{8, Element::U8}, BitpixCase{16, Element::S16},
                                         BitpixCase{32, Element::S32}, BitpixCase{64, Element::S64},
                                         BitpixCase{-32, Element::F32},
                                         BitpixCase{-64, Element::F64}));

// 64-bit integers: the stored values as numbers, BLANK kept out, the picture bottom up.
TEST(FitsFile, SixtyFourBitValuesReadAsStored) {
    std::string file = Primary(64, {2, 2}, {Card("BLANK", "-9000000000")}, 32);
    // Writes one value big-endian after the header block: byte 0 takes the top eight bits (shift
    // 56), byte 7 the lowest (shift 0).
    const auto put = [&](int index, std::int64_t value) {
        for (int i = 0; i < 8; ++i)
            file[kBlock + static_cast<std::size_t>(index) * 8 + static_cast<std::size_t>(i)] =
                static_cast<char>(static_cast<std::uint64_t>(value) >> (56 - 8 * i));
    };
    // This BLANK does not fit in 32 bits, so a reader that narrowed it or the values would miss
    // the match.
    put(0, -9000000000);
    put(1, 5);
    put(2, 1LL << 40);
    put(3, -7);
    const auto out = Read(file);
    ASSERT_TRUE(out.label) << out.error;
    const RasterArray& a = out.label->arrays.at(0);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(file.data());
    const RasterPlane plane = ReadBand(a, bytes, file.size(), 0);
    ASSERT_EQ(plane.values.size(), 4u);
    // The file holds the lines (BLANK, 5) and (2^40, -7), the bottom one first. Turned over, the
    // plane reads 2^40, -7, NaN, 5. As a power of two, 2^40 is exact in a float.
    EXPECT_EQ(plane.values[0], static_cast<float>(1LL << 40));
    EXPECT_EQ(plane.values[1], -7);
    EXPECT_TRUE(std::isnan(plane.values[2]));
    EXPECT_EQ(plane.values[3], 5);
}

// The offsets follow from the blocks. The primary takes block 0, the first image's header block 1
// and its 48 bytes block 2; the table takes 3 and 4, the floats' header 5 and their values 6. HDUs
// count from 0 at the primary, so the last, unnamed one is hdu4.
TEST(FitsFile, ExtensionsGiveOneArrayEachWithScalingBlankAndName) {
    const std::string file =
        Primary(8, {}) +
        Extension("IMAGE   ", 16, {4, 3, 2},
                  {Card("BZERO", "32768"), Card("BSCALE", "2.5"), Card("BLANK", "-1"),
                   Card("EXTNAME", "'SCI'")},
                  48) +
        Extension("BINTABLE", 8, {4, 1}, {Card("TFIELDS", "1"), Card("TFORM1", "'1J'")}, 4) +
        Extension("IMAGE   ", -32, {5, 5}, {Card("BLANK", "7"), Card("EXTNAME", "'SCI'")}, 100) +
        Extension("IMAGE   ", 32, {2, 2, 1, 1}, {}, 16);
    const auto out = Read(file);
    ASSERT_TRUE(out.label) << out.error;
    ASSERT_EQ(out.label->arrays.size(), 3u) << "the empty primary and the table give none";
    const RasterArray& sci = out.label->arrays[0];
    EXPECT_EQ(sci.name, "SCI");
    EXPECT_EQ(sci.offset, 2 * kBlock);
    EXPECT_EQ(sci.bands, 2);
    EXPECT_EQ(sci.storage, Storage::BandSequential);
    EXPECT_EQ(sci.base, 32768);
    EXPECT_EQ(sci.scale, 2.5);
    // Compared before scaling: the list holds -1, not -1 * 2.5 + 32768 = 32765.5.
    EXPECT_EQ(sci.specials, std::vector<double>{-1}) << "BLANK is a stored value";
    const RasterArray& floats = out.label->arrays[1];
    EXPECT_NE(floats.name, "SCI") << "two HDUs of one EXTNAME would share their pictures' name";
    EXPECT_EQ(floats.offset, 6 * kBlock);
    EXPECT_TRUE(floats.specials.empty()) << "floats mark theirs as NaN, not by BLANK";
    EXPECT_EQ(out.label->arrays[2].name, "hdu4");
    EXPECT_EQ(out.label->arrays[2].bands, 1) << "axes of length 1 beyond the third are no bands";
    EXPECT_TRUE(out.label->companions.empty());
}

TEST(FitsFile, ValuesCutShortStillDescribeTheWholeArray) {
    // The last block unpadded, or the values missing altogether: the drawing path draws
    // what there is.
    const std::string whole = Primary(16, {10, 10}, {}, 200);
    // The whole file is two blocks. The sizes are 2881, the header and a single byte of values,
    // and 2880, the header alone.
    for (std::size_t size : {whole.size() - kBlock + 1, whole.size() - kBlock}) {
        const auto out = Read(whole.substr(0, size));
        ASSERT_TRUE(out.label) << size << ": " << out.error;
        EXPECT_EQ(out.label->arrays.at(0).lines, 10);
    }
}

TEST(FitsFile, AnArrayBeyondTheFirstUnreadableHeaderIsNotNeeded) {
    // The second header breaks off after 120 bytes, without an END. The array already found is
    // kept and no error is given.
    const std::string file =
        Primary(8, {2, 2}, {}, 4) + "XTENSION= 'IMAGE   '" + std::string(100, '\x01');
    const auto out = Read(file);
    ASSERT_TRUE(out.label) << out.error;
    EXPECT_EQ(out.label->arrays.size(), 1u);
}

// cfitsio would set aside a column description for each claimed column before checking
// the count (under ASan: an abort); the walk ends before such a header instead.
TEST(FitsFile, ATableClaimingMillionsOfColumnsEndsTheWalk) {
    const std::string file =
        Primary(8, {2, 2}, {}, 4) +
        Extension("BINTABLE", 8, {4, 1}, {Card("TFIELDS", "100000000000")}, 4) +
        Extension("IMAGE   ", 8, {2, 2}, {}, 4);
    // The image after the table is well formed, yet one array is expected: the walk stops at the
    // table and does not step over it.
    const auto out = Read(file);
    ASSERT_TRUE(out.label) << out.error;
    EXPECT_EQ(out.label->arrays.size(), 1u);
    // With no array found before the bad table, its fault becomes the error of the whole file.
    const auto alone =
        Read(Primary(8, {}) + Extension("BINTABLE", 8, {4, 1}, {Card("TFIELDS", "x")}, 4));
    EXPECT_NE(alone.error.find("TFIELDS"), std::string::npos) << alone.error;
    EXPECT_FALSE(alone.notAnImage) << "a damaged file is no table to pass over";
}

// `what` becomes the test's name, so it must be unique and hold only letters, digits and
// underscores. `reason` need only occur somewhere in the error.
struct DamageCase {
    std::string what;
    std::string bytes;
    std::string reason;
    bool notAnImage = false; // a file of tables or headers only is passed over, not failed
};

class FitsDamage : public testing::TestWithParam<DamageCase> {};

TEST_P(FitsDamage, FailsWithItsReason) {
    const auto out = Read(GetParam().bytes);
    EXPECT_FALSE(out.label);
    EXPECT_NE(out.error.find(GetParam().reason), std::string::npos) << out.error;
    EXPECT_EQ(out.notAnImage, GetParam().notAnImage);
}

// Three cards and then blanks to the block's end, so a search for END runs out of file.
std::string NoEnd() {
    std::string header = Card("SIMPLE", "T") + Card("BITPIX", "8") + Card("NAXIS", "0");
    return Padded(header, ' ');
}

// The cut at 200 bytes falls halfway through the third card. The oversized headers carry no data,
// so they must be refused on their claims alone: 100000 x 2 is few pixels but too long a side,
// while 60000 x 60000 is 3.6 billion pixels, more than a signed 32-bit count holds.
INSTANTIATE_TEST_SUITE_P(
    All, FitsDamage,
    testing::Values(
        DamageCase{"headers_only", Primary(8, {}), "holds no image", true},
        DamageCase{"table_only",
                   Primary(8, {}) + Extension("BINTABLE", 8, {4, 1},
                                              {Card("TFIELDS", "1"), Card("TFORM1", "'1J'")}, 4),
                   "holds no image", true},
        DamageCase{"no_end_card", NoEnd(), "cannot be read"},
        DamageCase{"cut_in_the_header", Primary(8, {2, 2}).substr(0, 200), "cannot be read"},
        DamageCase{"no_such_bitpix", Primary(7, {2, 2}, {}, 4), "valid BITPIX card"},
        DamageCase{"table_without_gcount",
                   Primary(8, {}) +
                       Extension("BINTABLE", 8, {4, 1}).replace(6 * 80, 80, std::string(80, 'x')),
                   "valid GCOUNT card"},
        DamageCase{"huge_side", Primary(8, {100000, 2}), "exceeds the largest side"},
        DamageCase{"too_many_pixels", Primary(8, {60000, 60000}), "exceeds"},
        DamageCase{"absurd_bands", Primary(8, {2, 2, 100000}), "100000 bands"},
        DamageCase{"one_axis", Primary(8, {10}, {}, 10), "1-axis array is no image"},
        DamageCase{"four_axes", Primary(8, {2, 2, 2, 2}, {}, 16), "4-axis array is no image"}),
    [](const testing::TestParamInfo<DamageCase>& param) { return param.param.what; });

TEST(FitsFile, QuickLookWantsSimpleTrue) {
    const std::string good = Card("SIMPLE", "T");
    const std::string other = Card("SIMPLE", "F");
    const auto bytes = [](const std::string& s) {
        return reinterpret_cast<const std::uint8_t*>(s.data());
    };
    EXPECT_TRUE(LooksLikeFits(bytes(good), good.size()));
    // The T stands in column 30, at index 29, so the first 29 bytes end just before it.
    EXPECT_FALSE(LooksLikeFits(bytes(good), 29)) << "only the bytes given are looked at";
    EXPECT_FALSE(LooksLikeFits(bytes(other), other.size()));
    EXPECT_FALSE(
        test::RunRasterReader(ReadFitsRaster, "x.fits", "PDS_VERSION_ID = PDS3", {}).label);
}

} // namespace
} // namespace halvorin
