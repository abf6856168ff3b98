#include "bitmap.h"
#include "brightness.h"
#include "errors.h"
#include "rawdata.h"
#include "temp_dir.h"
#include "vicar_files.h"
#include "voyager_cleaned.h"

#include <gtest/gtest.h>
#include <optional>

namespace halvorin {
namespace {
namespace fs = std::filesystem;

struct Decoded {
    DecodeResult result;
    Bitmap bitmap{4, 3, PixelFormat::Grey8};
    BrightnessRange range;
    RawData raw;
    std::optional<IoError> sideFileError; // the context's, as the run reports it
};

Decoded Decode(const fs::path& input, bool stretch = false) {
    Decoded d;
    DecodeContext context{d.raw, d.bitmap, d.range, stretch, input};
    d.result = DecodeVoyagerCleaned(input, context);
    d.sideFileError = context.sideFileError;
    return d;
}

Decoded DecodeBytes(const test::TempDir& dir, const std::vector<std::uint8_t>& bytes,
                    bool stretch = false) {
    const fs::path input = dir / "c1234567CLEANED.img";
    test::WriteBytes(input, bytes);
    return Decode(input, stretch);
}

// Bytes that vary across the picture and never repeat a row; 5 .. 245, so that bytes
// outside the image can lie beyond its range.
std::uint8_t Pattern(int x, int y) {
    return static_cast<std::uint8_t>((x * 7 + y * 13 + x * y) % 241 + 5);
}

std::vector<std::uint8_t> ByteFile(int lblsize, int ns, int nl, const std::string& extra = "") {
    auto bytes =
        test::VicarLabel(static_cast<std::size_t>(lblsize),
                         "FORMAT='BYTE'  TYPE='IMAGE'  " + extra + "NL=" + std::to_string(nl) +
                             "  NS=" + std::to_string(ns) + "  NB=1");
    for (int y = 0; y < nl; ++y)
        for (int x = 0; x < ns; ++x) bytes.push_back(Pattern(x, y));
    return bytes;
}

void ExpectPattern(const Bitmap& bitmap, int ns, int nl) {
    ASSERT_EQ(bitmap.width(), ns);
    ASSERT_EQ(bitmap.height(), nl);
    for (int y = 0; y < nl; ++y)
        for (int x = 0; x < ns; ++x)
            ASSERT_EQ(bitmap.pixel(x, y), GreyColor(Pattern(x, y))) << x << "," << y;
}

TEST(VoyagerCleaned, ByteFrameIsDrawnAsStored) {
    // LBLSIZE=2000, 800 x 800: 642,000 bytes, pixel (x, y) the byte at 2000 + 800y + x.
    test::TempDir dir;
    const auto bytes = ByteFile(2000, 800, 800);
    ASSERT_EQ(bytes.size(), 642000u);
    const Decoded d = DecodeBytes(dir, bytes);
    EXPECT_TRUE(d.result.complete);
    ExpectPattern(d.bitmap, 800, 800);
}

TEST(VoyagerCleaned, SizeComesFromNsAndNl) {
    test::TempDir dir;
    const Decoded d = DecodeBytes(dir, ByteFile(1000, 600, 400));
    ExpectPattern(d.bitmap, 600, 400);
}

TEST(VoyagerCleaned, StretchMeasuresExactlyTheImageBytes) {
    // Extreme bytes in the label's padding and after the image must not widen the range.
    test::TempDir dir;
    auto bytes = ByteFile(1000, 30, 20);
    bytes[990] = 0;
    bytes.push_back(255);
    const Decoded d = DecodeBytes(dir, bytes, true);
    std::uint8_t lo = 255, hi = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x) {
            lo = std::min(lo, Pattern(x, y));
            hi = std::max(hi, Pattern(x, y));
        }
    ASSERT_GT(lo, 0);
    ASSERT_LT(hi, 255);
    EXPECT_EQ(d.range.Minbyte, lo);
    EXPECT_EQ(d.range.Maxbyte, hi);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x)
            ASSERT_EQ(d.bitmap.pixel(x, y), GreyColor((Pattern(x, y) - lo) * 255 / (hi - lo)));
}

struct HalfCase {
    const char* name;
    const char* intfmt; // label item, empty for none
    bool littleEndian;
};

class VoyagerHalf : public ::testing::TestWithParam<HalfCase> {};

int HalfValue(int x, int y) {
    return (x * 97 + y * 31) % 5000 - 2000; // -2000 .. 2999: signed, both bytes busy
}

TEST_P(VoyagerHalf, SignedSamplesSpanTheirOwnRange) {
    const HalfCase& c = GetParam();
    // A small frame and one with more samples than there are 16-bit values, which large
    // frames are drawn through.
    for (const auto& [ns, nl] : {std::pair{40, 30}, std::pair{300, 220}}) {
        auto bytes =
            test::VicarLabel(1500, "FORMAT='HALF'  TYPE='IMAGE'  NL=" + std::to_string(nl) +
                                       "  NS=" + std::to_string(ns) + "  " + c.intfmt);
        int lo = 1 << 20, hi = -(1 << 20);
        for (int y = 0; y < nl; ++y)
            for (int x = 0; x < ns; ++x) {
                test::AppendSample16(bytes, HalfValue(x, y), c.littleEndian);
                lo = std::min(lo, HalfValue(x, y));
                hi = std::max(hi, HalfValue(x, y));
            }
        test::TempDir dir;
        for (bool stretch : {false, true}) { // the stretch setting leaves 'HALF' frames alone
            const Decoded d = DecodeBytes(dir, bytes, stretch);
            ASSERT_EQ(d.bitmap.width(), ns);
            ASSERT_EQ(d.bitmap.height(), nl);
            for (int y = 0; y < nl; ++y)
                for (int x = 0; x < ns; ++x)
                    ASSERT_EQ(d.bitmap.pixel(x, y),
                              GreyColor((HalfValue(x, y) - lo) * 255 / (hi - lo)))
                        << x << "," << y << " of " << ns << " x " << nl << " stretch " << stretch;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(ByteOrders, VoyagerHalf,
                         ::testing::Values(HalfCase{"Low", "INTFMT='LOW'  ", true},
                                           HalfCase{"High", "INTFMT='HIGH'  ", false},
                                           HalfCase{"Absent", "", false}),
                         [](const ::testing::TestParamInfo<HalfCase>& param) {
                             return std::string(param.param.name);
                         });

TEST(VoyagerCleaned, EqualHalfSamplesGiveFlatBlack) {
    test::TempDir dir;
    auto bytes = test::VicarLabel(500, "FORMAT='HALF'  NL=3  NS=4  INTFMT='LOW'");
    for (int k = 0; k < 12; ++k) test::AppendSample16(bytes, -77, true);
    const Decoded d = DecodeBytes(dir, bytes);
    EXPECT_EQ(d.bitmap.pixels(), std::vector<std::uint8_t>(12, 0));
}

TEST(VoyagerCleaned, ShortFileDrawsWhatIsThereAndTheRestBlack) {
    test::TempDir dir;
    auto bytes = ByteFile(1000, 50, 40);
    bytes.resize(1000 + 50 * 12 + 17); // 12 lines and 17 samples of the 13th
    // A longer file first, so stale bytes would show if the decoder used them.
    DecodeBytes(dir, ByteFile(1000, 50, 40));
    const Decoded d = DecodeBytes(dir, bytes);
    EXPECT_FALSE(d.result.complete);
    ASSERT_EQ(d.bitmap.height(), 40);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 50; ++x) {
            const bool held = y < 12 || (y == 12 && x < 17);
            ASSERT_EQ(d.bitmap.pixel(x, y), held ? GreyColor(Pattern(x, y)) : 0u) << x << "," << y;
        }
}

struct BadLabel {
    const char* name;
    std::vector<std::uint8_t> bytes;
};

class VoyagerBadLabel : public ::testing::TestWithParam<BadLabel> {};

// Each of these is a failed file: no picture, no side file, and the bitmap of the file
// before is never passed off as this one's.
TEST_P(VoyagerBadLabel, FailsWithItsReasonAndWritesNothing) {
    test::TempDir dir;
    const fs::path input = dir / "c1234567CLEANED.img";
    test::WriteBytes(input, GetParam().bytes);
    try {
        Decode(input);
        FAIL() << "decoded";
    } catch (const DecodeError& e) {
        EXPECT_EQ(e.path(), input);
        EXPECT_STRNE(e.what(), "");
    } catch (const LabelValueError& e) { // a value its keyword cannot take
        EXPECT_STRNE(e.what(), "");
    }
    EXPECT_FALSE(fs::exists(dir / "c1234567CLEANED.lbl"));
}

std::vector<std::uint8_t> Bytes(std::string text) {
    return {text.begin(), text.end()};
}

std::vector<std::uint8_t> LblsizeBeyond6000() {
    // LBLSIZE must stand within the first 6000 bytes.
    auto bytes = Bytes(std::string(5995, ' ') + "LBLSIZE=7000  FORMAT='BYTE'  NL=2  NS=2");
    bytes.resize(7004, 9);
    return bytes;
}

std::vector<std::uint8_t> WithPixels(std::vector<std::uint8_t> label, std::size_t n) {
    label.resize(label.size() + n, 9);
    return label;
}

INSTANTIATE_TEST_SUITE_P(
    Labels, VoyagerBadLabel,
    ::testing::Values(
        BadLabel{"Empty", {}},
        BadLabel{"NoLblsize", WithPixels(Bytes("FORMAT='BYTE'  NL=2  NS=2  "), 100)},
        BadLabel{"LblsizeBeyond6000", LblsizeBeyond6000()},
        BadLabel{"NlZero", WithPixels(test::VicarLabel(100, "NL=0  NS=2"), 100)},
        BadLabel{"NsMissing", WithPixels(test::VicarLabel(100, "NL=2"), 100)},
        BadLabel{"NsSplitByABlank", WithPixels(test::VicarLabel(100, "NL=2  NS=2 2"), 100)},
        BadLabel{"NlBeyond32Bits", WithPixels(test::VicarLabel(100, "NL=4294967298  NS=2"), 100)},
        BadLabel{"ClaimsAHugeImage", WithPixels(test::VicarLabel(100, "NL=65000  NS=65000"), 100)},
        BadLabel{"LabelOnly", test::VicarLabel(100, "NL=2  NS=2")},
        BadLabel{"NotAWholeLine", WithPixels(test::VicarLabel(100, "NL=2  NS=50"), 49)}),
    [](const ::testing::TestParamInfo<BadLabel>& param) { return std::string(param.param.name); });

std::string ReadText(const fs::path& path) {
    const auto bytes = test::ReadBytes(path);
    return {bytes.begin(), bytes.end()};
}

// A label file that no longer matches the raw file is not known to be ours: it stays, and
// the decoding says so.
TEST(VoyagerCleaned, LabelSideFileIsWrittenOnceAndNeverReplaced) {
    test::TempDir dir;
    const fs::path input = dir / "c1234567CLEANED.img";
    test::WriteBytes(input, ByteFile(100, 2, 2));
    EXPECT_FALSE(Decode(input).sideFileError);
    std::string want = "LBLSIZE=100\r\nFORMAT='BYTE'\r\nTYPE='IMAGE'\r\nNL=2\r\nNS=2\r\nNB=1";
    want.resize(100, ' ');
    EXPECT_EQ(ReadText(dir / "c1234567CLEANED.lbl"), want);

    test::WriteBytes(input, ByteFile(100, 3, 2, "TASK='NEW'  "));
    const Decoded changed = Decode(input);
    EXPECT_EQ(changed.result.rows, 2);
    ASSERT_TRUE(changed.sideFileError);
    EXPECT_EQ(changed.sideFileError->path(), dir / "c1234567CLEANED.lbl");
    EXPECT_EQ(ReadText(dir / "c1234567CLEANED.lbl"), want);
}

// A side file costs the label, not the picture: what cannot be written, or is not ours to
// replace, is reported with the decoding.
TEST(VoyagerCleaned, AnUnwritableSideFileIsReportedWithThePicture) {
    test::TempDir dir;
    const fs::path input = dir / "c1234567CLEANED.img";
    test::WriteBytes(input, ByteFile(100, 2, 2));
    fs::create_directory(dir / "c1234567CLEANED.lbl");
    const Decoded d = Decode(input);
    EXPECT_EQ(d.result.rows, 2);
    ASSERT_TRUE(d.sideFileError);
    EXPECT_EQ(d.sideFileError->path(), dir / "c1234567CLEANED.lbl");
    EXPECT_TRUE(fs::is_directory(dir / "c1234567CLEANED.lbl"));
}

TEST(VoyagerCleaned, ALabelFileNotOursIsKeptAndOursFoundAgain) {
    test::TempDir dir;
    const fs::path input = dir / "c1234567CLEANED.img";
    test::WriteBytes(input, ByteFile(100, 2, 2));
    test::WriteText(dir / "C1234567CLEANED.LBL", "the archive's");
    const Decoded kept = Decode(input);
    EXPECT_EQ(kept.result.rows, 2);
    ASSERT_TRUE(kept.sideFileError);
    EXPECT_EQ(kept.sideFileError->reason(), "exists with other contents; kept");
    EXPECT_EQ(ReadText(dir / "C1234567CLEANED.LBL"), "the archive's");

    fs::remove(dir / "C1234567CLEANED.LBL");
    EXPECT_FALSE(Decode(input).sideFileError);
    EXPECT_FALSE(Decode(input).sideFileError) << "our own label from before";
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
}

// Real frames, copied under a name the command's mask matches. Expected pictures were
// taken once from an independent VICAR reader and are kept as fingerprints.
struct RealFrame {
    const char* file;
    int width, height;
    bool complete;
    std::uint64_t fingerprint;
};

class VoyagerRealFrames : public ::testing::TestWithParam<RealFrame> {};

TEST_P(VoyagerRealFrames, MatchAnIndependentReader) {
    const RealFrame& c = GetParam();
    const fs::path sample = test::SamplesDir() / "voyager_vicar" / c.file;
    if (!fs::exists(sample)) GTEST_SKIP() << "no sample " << sample;
    test::TempDir dir;
    const fs::path input = dir / "c2069302CLEANED.img";
    fs::copy_file(sample, input);
    const Decoded d = Decode(input);
    EXPECT_EQ(d.bitmap.width(), c.width);
    EXPECT_EQ(d.bitmap.height(), c.height);
    EXPECT_EQ(d.result.complete, c.complete);
    EXPECT_EQ(test::Fnv1a(d.bitmap.pixels()), c.fingerprint);
    EXPECT_TRUE(fs::exists(dir / "c2069302CLEANED.lbl"));
}

INSTANTIATE_TEST_SUITE_P(
    Samples, VoyagerRealFrames,
    ::testing::Values(
        // 800 x 800 bytes behind a 3200-byte label, as stored.
        RealFrame{"V1NA_0946940_CLEAN.vic.ressar77", 800, 800, true, 0xaafc5c7fd30fdef6u},
        // 118,912 bytes short: 651 lines and 288 samples, the rest black.
        RealFrame{"V1NA_0947132_CLEAN.vic.ressar77", 800, 800, false, 0x7ab4de6bec451fb9u},
        // 'HALF', INTFMT='LOW', -1930 .. 2968: (v + 1930) x 255 / 4898, truncated.
        RealFrame{"C2069302_GEOMED.IMG", 1000, 1000, true, 0xaa8cf8c819636e39u}),
    [](const ::testing::TestParamInfo<RealFrame>& param) {
        return std::string(param.index == 0 ? "Full" : param.index == 1 ? "Truncated" : "Half");
    });

TEST(VoyagerRealFrames, HalfFramePixelsFollowTheFormula) {
    const fs::path sample = test::SamplesDir() / "voyager_vicar" / "C2069302_GEOMED.IMG";
    if (!fs::exists(sample)) GTEST_SKIP() << "no sample " << sample;
    test::TempDir dir;
    const fs::path input = dir / "c2069302CLEANED.img";
    fs::copy_file(sample, input);
    const Decoded d = Decode(input);
    const auto bytes = test::ReadBytes(sample);
    for (int y : {0, 333, 500, 999})
        for (int x : {0, 1, 500, 777, 999}) {
            const std::size_t p = 2000 + 2 * (1000 * static_cast<std::size_t>(y) + x);
            const int v = static_cast<std::int16_t>(bytes[p] | bytes[p + 1] << 8);
            ASSERT_EQ(d.bitmap.pixel(x, y), GreyColor((v + 1930) * 255 / 4898)) << x << "," << y;
        }
}

} // namespace
} // namespace halvorin
