/*
 * Tests the Galileo decoder: where it finds the first line record, which pixels and how many rows
 * it draws, how it treats short or damaged files, and what is left on disk. Built files come from
 * GalileoFile and pass through Decode, which stores them in a temporary folder and hands back the
 * bitmap with the result. Expected pixels are taken straight from the input bytes, at 1000 bytes a
 * line with 800 pixels starting 200 bytes in. The marker search is held against a plain walk, and
 * tests on real frames are skipped without samples.
 */
#include "bitmap.h"
#include "brightness.h"
#include "errors.h"
#include "galileo.h"
#include "rawdata.h"
#include "run.h"
#include "temp_dir.h"

#include <gtest/gtest.h>
#include <optional>

namespace halvorin {
namespace {
namespace fs = std::filesystem;

// A Galileo-like file: a short label ended by a zero byte, then bytes that never form a
// line marker (no 0 or 2), with a marker planted where the case asks.
std::vector<std::uint8_t> GalileoFile(std::size_t size, std::optional<std::size_t> marker,
                                      std::uint8_t byte126 = 30) {
    std::vector<std::uint8_t> bytes(size);
    // Values run from 3 to 252, so neither 0 nor 2 turns up by chance, and neighbouring bytes
    // differ, so a start that is one byte off gives wrong pixels.
    for (std::size_t k = 0; k < size; ++k) bytes[k] = static_cast<std::uint8_t>(k % 250 + 3);
    const std::string label = "LABEL";
    // Files of five bytes or fewer get no label and no zero byte at all.
    if (size > label.size()) {
        std::copy(label.begin(), label.end(), bytes.begin());
        bytes[label.size()] = 0;
    }
    // The caller must leave room for the marker: byte marker + 126 has to lie inside the file.
    if (marker) {
        bytes[*marker] = 2;
        bytes[*marker + 1] = bytes[*marker + 2] = bytes[*marker + 3] = 0;
        bytes[*marker + 126] = byte126;
    }
    return bytes;
}

// What one decode gave, kept together so that a test can look at the pixels after the decoder's
// context is gone.
struct Decoded {
    int rows;
    Bitmap bitmap;
    RawData raw;
    bool complete = true;
};

// Writes the bytes as 1234.img, replacing one from an earlier call, and decodes that file. A
// DecodeError passes through to the caller. A label side file from an earlier call in the same
// folder stays, which the side file test relies on.
Decoded Decode(const test::TempDir& dir, const std::vector<std::uint8_t>& bytes) {
    const fs::path input = dir / "1234.img";
    test::WriteBytes(input, bytes);
    Decoded d{0, Bitmap(800, 800, PixelFormat::Grey8), RawData()};
    BrightnessRange range;
    // The context refers to the buffers inside d, so d must exist first and outlive the decode.
    DecodeContext context{d.raw, d.bitmap, range, false, input};
    const DecodeResult result = DecodeGalileo(input, context);
    d.rows = result.rows;
    d.complete = result.complete;
    return d;
}

// One built file and what must come of it. A case with no marker but a start of 0 or more expects
// the decoder to find the start without one.
struct OffsetCase {
    std::size_t size;
    std::optional<std::size_t> marker;
    std::ptrdiff_t start; // first line record; -1: no image behind the label, a failed file
    int rows;
    bool complete;
};

class GalileoOffsets : public ::testing::TestWithParam<OffsetCase> {};

TEST_P(GalileoOffsets, DrawsFromTheFirstLineRecord) {
    const OffsetCase& c = GetParam();
    test::TempDir dir;
    const auto bytes = GalileoFile(c.size, c.marker);
    if (c.start < 0) {
        EXPECT_THROW(Decode(dir, bytes), DecodeError);
        EXPECT_FALSE(fs::exists(dir / "1234.lbl")) << "no output for a failed file";
        return;
    }
    const Decoded d = Decode(dir, bytes);
    EXPECT_EQ(d.rows, c.rows);
    EXPECT_EQ(d.complete, c.complete);
    // In the 295-row case row 400 lies past the end of the file, so this also checks that rows
    // never reached stay 0.
    for (int y : {0, 1, 400, c.rows - 1}) {
        for (int x : {0, 1, 799}) {
            // For size 812345 and start 12845, the last line's pixels begin at 12845 + 200 +
            // 799000 = 812045. Pixels 0 to 299 are in the file, and x 799 would be byte 812844,
            // past the end, so 0 is expected there.
            const std::size_t b = static_cast<std::size_t>(c.start) + 200 +
                                  1000 * static_cast<std::size_t>(y) + static_cast<std::size_t>(x);
            const ColorWord want = b < c.size ? GreyColor(bytes[b]) : 0;
            ASSERT_EQ(d.bitmap.pixel(x, y), want) << "x " << x << " y " << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Examples, GalileoOffsets,
    ::testing::Values(OffsetCase{900000, 100000, 100000, 800, true}, // size a multiple of 1000
                      OffsetCase{810500, 10500, 10500, 800, true},
                      OffsetCase{812345, std::nullopt, 12845, 800, false}, // 300 pixels of 799
                      OffsetCase{850123, std::nullopt, -1, 0, false},
                      OffsetCase{800500, 500, -1, 0, false}, // marker too early
                      OffsetCase{900000, 500, -1, 0, false}, // even with a size a multiple of 1000
                      OffsetCase{300100, 5123, 5123, 295, false}), // ends inside line 294
    [](const ::testing::TestParamInfo<OffsetCase>& param) {
        // Test names must be unique, and size 900000 occurs twice, so the marker is part of the
        // name.
        return "size" + std::to_string(param.param.size) + "_marker" +
               (param.param.marker ? std::to_string(*param.param.marker) : std::string("none"));
    });

TEST(Galileo, MarkerWithTheWrongByte126IsPassedOver) {
    test::TempDir dir;
    auto bytes = GalileoFile(810001, 6001);
    // A decoy ahead of the real marker: the 2 and three zeros are right, but byte 126 is 29 where
    // 30 or 31 is wanted.
    bytes[2000] = 2;
    bytes[2001] = bytes[2002] = bytes[2003] = 0;
    bytes[2126] = 29;
    RawData raw;
    raw.assign(bytes.data(), bytes.size());
    EXPECT_EQ(FindLineMarker(raw), 6001);
}

// The first marker as a byte-by-byte walk finds it, to hold the search against.
std::ptrdiff_t MarkerByteByByte(const std::vector<std::uint8_t>& b) {
    // Signed, because for an empty file the loop's limit is -128 and the result -127; unsigned
    // arithmetic would wrap round to a huge limit.
    const auto count = static_cast<std::ptrdiff_t>(b.size());
    // Byte 0 is not examined. The last start tried is count - 128, so for 129 bytes only position
    // 1 is.
    for (std::ptrdiff_t p = 1; p <= count - 128; ++p)
        if (b[p] == 2 && b[p + 1] == 0 && b[p + 2] == 0 && b[p + 3] == 0 &&
            (b[p + 126] == 30 || b[p + 126] == 31))
            return p;
    // With no marker the result is one past the last place tried, which callers must tell from a
    // find: 128 bytes give 1 although nothing was examined.
    return count - 127;
}

// Sizes around the marker's reach, bytes dense with 2, 0, 30 and 31 (decoys that fail one
// test each), and markers planted at the first and last places one can stand.
TEST(Galileo, FindLineMarkerFindsTheFirstMarkerAsAWalkDoes) {
    std::uint32_t seed = 12345;
    // A fixed seed makes every run see the same bytes, so a failure can be repeated. The
    // multiplication wraps at 32 bits, and the upper half is used below because the low bits of
    // such a generator repeat quickly.
    const auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    for (const std::size_t size : {0u, 1u, 127u, 128u, 129u, 130u, 255u, 256u, 1000u, 4099u})
        for (int variant = 0; variant < 40; ++variant) {
            std::vector<std::uint8_t> bytes(size);
            constexpr std::uint8_t kDense[] = {0, 2, 30, 31, 0, 0, 7};
            for (auto& b : bytes) b = kDense[(next() >> 16) % 7];
            // Ten of the 40 variants get a marker, five at position 1 and five at size - 128. At
            // size 128 the latter is byte 0, which the search must ignore.
            if (size >= 128 && variant % 4 == 1) {
                const std::size_t at = variant % 8 == 1 ? 1 : size - 128;
                bytes[at] = 2;
                bytes[at + 1] = bytes[at + 2] = bytes[at + 3] = 0;
                bytes[at + 126] = 31;
            }
            RawData raw;
            raw.assign(bytes.data(), bytes.size());
            EXPECT_EQ(FindLineMarker(raw), MarkerByteByByte(bytes))
                << "size " << size << " variant " << variant;
        }
}

TEST(Galileo, SmallFilesNeverReadOutsideTheData) {
    test::TempDir dir;
    for (std::size_t size : {0u, 1u, 128u, 129u, 1126u, 5000u, 6000u}) {
        auto bytes = GalileoFile(size, std::nullopt);
        if (size > 5) bytes[5] = 7; // no label end either
        // None holds a line record: each must fail cleanly, never draw what is not there.
        EXPECT_THROW(Decode(dir, bytes), DecodeError) << size;
        fs::remove(dir / "1234.lbl");
    }
}

// The side file holds the five label bytes without the zero that ends them. The second decode
// reads a label starting with X, yet the file from the first must stay as it was.
TEST(Galileo, LabelSideFileHoldsTheTextAndIsNotReplaced) {
    test::TempDir dir;
    Decode(dir, GalileoFile(810500, 10500));
    EXPECT_EQ(test::ReadBytes(dir / "1234.lbl"),
              std::vector<std::uint8_t>({'L', 'A', 'B', 'E', 'L'}));
    auto other = GalileoFile(810500, 10500);
    other[0] = 'X';
    Decode(dir, other);
    EXPECT_EQ(test::ReadBytes(dir / "1234.lbl")[0], 'L');
}

TEST(Galileo, LabelWithoutZeroByteIsTheWholeFile) {
    RawData raw;
    const std::vector<std::uint8_t> bytes = {0, 5, 6, 7};
    raw.assign(bytes.data(), bytes.size());
    // With no zero after byte 0 the result is the byte count, here 4.
    EXPECT_EQ(FindFirstZero(raw), 4u) << "byte 0 is never examined";
}

// Characters after the fourth do not matter: 1234a passes on 1234, while c1234 fails on c123.
TEST(Galileo, NameFilterWantsFourCharactersThatReadAsANumber) {
    const std::pair<const char*, bool> cases[] = {
        {"1234.img", true},   {"12345.img", true},  {"1234a.img", true},
        {"c1234.img", false}, {"abcde.img", false}, {"$abc.img", true},
        {"-123.img", true},   {"12 4.img", false},  {"12.img", false}};
    for (const auto& [name, converted] : cases)
        EXPECT_EQ(GalileoNameFilter(fs::path("/v") / name), converted) << name;
}

// Files named like frames with no image behind a label: none is taken for a frame (the
// one too large to be one fails unread), so the run writes no picture and, with deletion
// on, deletes nothing.
TEST(Galileo, FilesWithoutAnImageFailAndAreKept) {
    test::TempDir dir;
    // Cutting to 5000 bytes removes the marker at 13000, and the VICAR text overwrites the zero at
    // byte 5, so a label is left with neither an end nor an image.
    auto cut = GalileoFile(831488, 13000);
    const std::string vicar = "LBLSIZE=2000  FORMAT='BYTE'";
    std::copy(vicar.begin(), vicar.end(), cut.begin());
    cut.resize(5000);
    const std::pair<const char*, std::vector<std::uint8_t>> files[] = {
        {"10001.img", {}},
        {"10002.img", {'L'}},
        {"10003.img", cut},
        {"10004.img", std::vector<std::uint8_t>(900000, 0)},
    };
    for (const auto& [name, bytes] : files) test::WriteBytes(dir / "tree" / name, bytes);
    // A thousand megabytes of zeros, sparse on disk: refused before it is read.
    test::WriteBytes(dir / "tree/10005.img", {});
    fs::resize_file(dir / "tree/10005.img", 1'000'000'000);

    for (int k = 1; k <= 5; ++k) {
        const fs::path input = dir / "tree" / ("1000" + std::to_string(k) + ".img");
        RawData raw;
        Bitmap bitmap(800, 800, PixelFormat::Grey8);
        BrightnessRange range;
        DecodeContext context{raw, bitmap, range, false, input};
        try {
            DecodeGalileo(input, context);
            ADD_FAILURE() << input << " became a picture";
        } catch (const DecodeError&) {
        } catch (const IoError&) {
        }
        // RawData is new for each file, so its count shows how much this decode read: at most
        // 2,000,000 bytes, even of the huge file.
        EXPECT_LT(raw.count(), 2'000'001u) << "read whole: " << input;
    }

    struct Quiet : RunObserver {
    } observer;
    RunControl control;
    control.setOptions(RunOptions{false, false, true, true, false}); // PNG, delete raw data
    const RunSummary summary =
        ConvertTree(*FindCommand("galileo"), dir / "tree", {}, control, observer);
    EXPECT_EQ(summary.failed, 1u);
    EXPECT_EQ(summary.notProduct, 4u);
    EXPECT_EQ(summary.pictures, 0u);
    for (int k = 1; k <= 5; ++k) {
        const std::string stem = "1000" + std::to_string(k);
        EXPECT_TRUE(fs::exists(dir / "tree" / (stem + ".img"))) << stem << " was deleted";
        EXPECT_FALSE(fs::exists(dir / "tree" / (stem + ".png"))) << stem;
    }
}

TEST(Galileo, RealFramesCutOffAreIncompleteOrFailed) {
    const fs::path frame = test::SamplesDir() / "galileo" / "6300r.img";
    if (!fs::exists(frame)) GTEST_SKIP() << "no sample files";
    const auto whole = test::ReadBytes(frame);
    for (std::size_t size : {std::size_t{5000}, std::size_t{13500}, std::size_t{400000}}) {
        test::TempDir dir;
        const std::vector<std::uint8_t> cut(whole.begin(),
                                            whole.begin() + static_cast<std::ptrdiff_t>(size));
        // This frame's records begin at 13000, so a cut below 14000 holds no whole record and must
        // fail, not give a partial picture.
        if (size < 13000 + 1000) {
            EXPECT_THROW(Decode(dir, cut), DecodeError) << size;
            continue;
        }
        const Decoded d = Decode(dir, cut);
        EXPECT_FALSE(d.complete) << size;
        // A line counts once its first pixel is there. For 400000 bytes, 386800 / 1000 gives 386,
        // plus 1 is 387 rows.
        EXPECT_EQ(d.rows, static_cast<int>((size - 13000 - 200) / 1000 + 1)) << size;
    }
}

TEST(Galileo, RealFramesStartWhereTheirRecordsBegin) {
    const fs::path folder = test::SamplesDir() / "galileo";
    if (!fs::exists(folder)) GTEST_SKIP() << "no sample files";
    // Each frame with the offset of its first line record, which differs from file to file.
    // Checking the first and last rows shows that the start is right and the 1000-byte step holds
    // to the end.
    const std::pair<const char*, std::size_t> frames[] = {
        {"6300r.img", 13000}, {"C0003061900R.IMG", 4000}, {"C0532836239R.IMG", 8000}};
    for (const auto& [name, start] : frames) {
        test::TempDir dir;
        const auto bytes = test::ReadBytes(folder / name);
        const Decoded d = Decode(dir, bytes);
        EXPECT_EQ(d.rows, 800) << name;
        EXPECT_TRUE(d.complete) << name;
        for (int y : {0, 799})
            for (int x : {0, 400, 799})
                EXPECT_EQ(d.bitmap.pixel(x, y),
                          GreyColor(bytes[start + 200 + 1000 * static_cast<std::size_t>(y) +
                                          static_cast<std::size_t>(x)]))
                    << name;
    }
}

} // namespace
} // namespace halvorin
