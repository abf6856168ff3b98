/*
 * Checks the Cassini decoder on synthetic VICAR frames, on damaged ones and on real samples where
 * these are present. A Frame describes a layout, Build turns it into file bytes, and Decode runs
 * the decoder on a file and keeps everything it filled in. ExpectFrame then recomputes each pixel
 * from the same pattern functions that Build used, so a change to a pattern reaches both sides at
 * once. The parameterised suites feed this path with whole layouts, cut files and bad labels. The
 * real frames are compared by fingerprint instead, and one of them pixel by pixel with the scaling
 * formula.
 */
#include "bitmap.h"
#include "brightness.h"
#include "cassini.h"
#include "errors.h"
#include "rawdata.h"
#include "temp_dir.h"
#include "vicar_files.h"

#include <gtest/gtest.h>

namespace halvorin {
namespace {
namespace fs = std::filesystem;

struct Decoded {
    DecodeResult result;
    Bitmap bitmap{1024, 1024, PixelFormat::Grey8};
    BrightnessRange range;
    RawData raw;
};

// The context is built from the members of d, so what the decoder writes ends up in the returned
// value. The bitmap starts at 1024 x 1024, and the decoder has to fit it to the frame. An
// exception from the decoder passes through to the caller.
Decoded Decode(const fs::path& input) {
    Decoded d;
    DecodeContext context{d.raw, d.bitmap, d.range, true, input}; // stretch never applies
    d.result = DecodeCassini(input, context);
    return d;
}

// The file name is fixed, so a second call with the same folder overwrites the input but finds the
// .lbl of the first call still there. Two tests rely on this.
Decoded DecodeBytes(const test::TempDir& dir, const std::vector<std::uint8_t>& bytes) {
    const fs::path input = dir / "N1234567890_1.img";
    test::WriteBytes(input, bytes);
    return Decode(input);
}

// Stays within 2 .. 252. It is never 0, the black of missing samples, and never 0xff, the fill of
// headers and prefixes, so neither can pass for a pixel.
std::uint8_t Pattern(int x, int y) {
    return static_cast<std::uint8_t>((x * 7 + y * 13 + x * y) % 251 + 2);
}

int Pattern16(int x, int y) {
    return (x * 97 + y * 31 + x * y) % 4000 + 100; // 100 .. 4099, like 12-bit frames
}

struct Frame {
    int lblsize = 1024;
    int ns = 0, nl = 0;
    int nlb = -1;                   // -1: no NLB item
    int prefix = 0;                 // line prefix bytes
    bool wide = false;              // 16-bit samples
    const char* intfmt = "";        // INTFMT item with its trailing blanks, or none
    std::uint8_t headerByte = 0xff; // fills header records and prefixes
    std::string eolLabel;           // bytes after the last line
};

int Recsize(const Frame& f) {
    return f.prefix + f.ns * (f.wide ? 2 : 1);
}

// Lays the file out as label, header records, then each line with its prefix, then the bytes after
// the image. RECSIZE and NBB are derived from the Frame, so the label agrees with the bytes that
// follow it.
std::vector<std::uint8_t> Build(const Frame& f) {
    std::string items = std::string("FORMAT='") + (f.wide ? "HALF" : "BYTE") +
                        "'  TYPE='IMAGE'  RECSIZE=" + std::to_string(Recsize(f)) +
                        "  ORG='BSQ'  NL=" + std::to_string(f.nl) + "  NS=" + std::to_string(f.ns) +
                        "  NB=1  NBB=" + std::to_string(f.prefix) + "  ";
    // Zero still writes the item; only a negative value leaves it out, and then no header records
    // are written either.
    if (f.nlb >= 0) items += "NLB=" + std::to_string(f.nlb) + "  ";
    items += f.intfmt;
    auto bytes = test::VicarLabel(static_cast<std::size_t>(f.lblsize), items);
    // The byte order of the samples follows the INTFMT text, so label and data cannot disagree.
    // Without the item the high byte comes first.
    const bool le = std::string(f.intfmt).find("LOW") != std::string::npos;
    bytes.resize(bytes.size() + static_cast<std::size_t>(std::max(f.nlb, 0) * Recsize(f)),
                 f.headerByte);
    for (int y = 0; y < f.nl; ++y) {
        bytes.resize(bytes.size() + static_cast<std::size_t>(f.prefix), f.headerByte);
        for (int x = 0; x < f.ns; ++x) {
            if (f.wide)
                test::AppendSample16(bytes, Pattern16(x, y), le);
            else
                bytes.push_back(Pattern(x, y));
        }
    }
    bytes.insert(bytes.end(), f.eolLabel.begin(), f.eolLabel.end());
    return bytes;
}

// (v - min) x 256 / (max - min), truncated, 256 drawn as 255.
ColorWord Scaled(int v, int lo, int hi) {
    // Needs hi > lo, as equal ends would divide by zero. With lo = 22 and hi = 4095, a sample of
    // 4095 gives 256, the case that is drawn as 255.
    return GreyColor((v - lo) * 256 / (hi - lo));
}

// The present argument counts the image samples left in the file, line by line from the top.
// Samples behind it must be black, and they must not take part in the range either.
void ExpectFrame(const Decoded& d, const Frame& f, int rows, std::size_t present) {
    ASSERT_EQ(d.bitmap.width(), f.ns);
    ASSERT_EQ(d.result.rows, rows);
    // The range is found over the samples that are there, not the whole frame, since a cut file is
    // stretched by what it still holds. An 8-bit frame is drawn unscaled and does not use it.
    int lo = 1 << 20, hi = 0;
    for (int y = 0; y < f.nl; ++y)
        for (int x = 0; x < f.ns; ++x)
            if (static_cast<std::size_t>(y) * f.ns + x < present) {
                lo = std::min(lo, Pattern16(x, y));
                hi = std::max(hi, Pattern16(x, y));
            }
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < f.ns; ++x) {
            const bool held = static_cast<std::size_t>(y) * f.ns + x < present;
            const ColorWord want = !held    ? 0
                                   : f.wide ? Scaled(Pattern16(x, y), lo, hi)
                                            : GreyColor(Pattern(x, y));
            ASSERT_EQ(d.bitmap.pixel(x, y), want) << x << "," << y;
        }
}

struct LayoutCase {
    const char* name;
    Frame frame;
};

class CassiniLayouts : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(CassiniLayouts, DrawsTheImageSamplesOnly) {
    const Frame& f = GetParam().frame;
    test::TempDir dir;
    const Decoded d = DecodeBytes(dir, Build(f));
    EXPECT_TRUE(d.result.complete);
    ExpectFrame(d, f, f.nl, static_cast<std::size_t>(f.nl) * f.ns);
}

Frame Narrow(int ns, int nl, int prefix, int nlb) {
    Frame f;
    f.ns = ns;
    f.nl = nl;
    f.prefix = prefix;
    f.nlb = nlb;
    return f;
}

// Mind the order of the last two numbers: prefix bytes first, then header records, as in Narrow.
// An empty intfmt leaves the item out of the label.
Frame Wide(int ns, int nl, int prefix, int nlb, const char* intfmt = "INTFMT='HIGH'  ") {
    Frame f = Narrow(ns, nl, prefix, nlb);
    f.wide = true;
    f.intfmt = intfmt;
    return f;
}

Frame WithEol(Frame f) {
    // A second label after the image, whose text would be bright samples if drawn.
    f.eolLabel = "LBLSIZE=536  EOCI1=0  TARGET_NAME='SATURN'  ~~~~~~~~~~~~~~";
    return f;
}

Frame WithLblsize(Frame f, int lblsize) {
    f.lblsize = lblsize;
    return f;
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, CassiniLayouts,
    ::testing::Values(
        // LBLSIZE 2048, RECSIZE 1024, 1024 x 1024 bytes, no NLB: 1,050,624 bytes.
        LayoutCase{"ByteFrameNoPrefix", WithLblsize(Narrow(1024, 1024, 0, -1), 2048)},
        // RECSIZE 2072: 24-byte prefixes (0xffff, above every sample) and 16-bit samples.
        LayoutCase{"WideFramePrefixesNotInRange", WithLblsize(Wide(1024, 1024, 24, -1), 2048)},
        LayoutCase{"ByteFrameBinaryHeaderSkipped", Narrow(64, 20, 24, 1)},
        LayoutCase{"WideFrameTwoHeaderRecords", Wide(64, 20, 24, 2)},
        LayoutCase{"WideLittleEndian", Wide(64, 20, 24, 1, "INTFMT='LOW'  ")},
        LayoutCase{"WideWithoutIntfmtIsBigEndian", Wide(64, 20, 24, 1, "")},
        LayoutCase{"ByteFrameEolLabelNotDrawn", WithEol(Narrow(64, 20, 24, 1))},
        LayoutCase{"WideFrameEolLabelNotInRange", WithEol(Wide(64, 20, 24, 1))}),
    [](const ::testing::TestParamInfo<LayoutCase>& param) {
        return std::string(param.param.name);
    });

TEST(Cassini, PartExampleFileSizes) {
    EXPECT_EQ(Build(WithLblsize(Narrow(1024, 1024, 0, -1), 2048)).size(), 1050624u);
    // A record is 24 + 1024 = 1048 bytes, and there are 1025 of them: one header record and 1024
    // lines.
    EXPECT_EQ(Build(Narrow(1024, 1024, 24, 1)).size(), 1024u + 1025u * 1048u);
}

// A range of zero width leaves nothing to divide by, so the result is fixed as black. Comparing
// with exactly 32 zeros also checks that the bitmap was cut to 8 x 4.
TEST(Cassini, EqualWideSamplesGiveFlatBlack) {
    Frame f = Wide(8, 4, 24, 1);
    auto bytes = Build(f);
    test::TempDir dir;
    // Rewrite every sample to one value; prefixes and header keep 0xff.
    for (int y = 0; y < f.nl; ++y)
        for (int x = 0; x < f.ns; ++x) {
            // The y + 1 steps over the header record. With RECSIZE 24 + 16 = 40, the first sample
            // is at 1024 + 40 + 24 = 1088.
            const std::size_t p =
                1024 + static_cast<std::size_t>(Recsize(f)) * (y + 1) + 24 + 2 * x;
            bytes[p] = 0x01;
            bytes[p + 1] = 0x23;
        }
    const Decoded d = DecodeBytes(dir, bytes);
    EXPECT_EQ(d.result.rows, 4);
    EXPECT_EQ(d.bitmap.pixels(), std::vector<std::uint8_t>(32, 0));
}

struct ShortCase {
    const char* name;
    Frame frame;
    std::size_t samplesPresent; // image samples left in the file
    int rows;
};

class CassiniShortFiles : public ::testing::TestWithParam<ShortCase> {};

TEST_P(CassiniShortFiles, DrawTheLinesBegunAndTheRestBlack) {
    const ShortCase& c = GetParam();
    const Frame& f = c.frame;
    auto bytes = Build(f);
    const std::size_t width = f.wide ? 2 : 1;
    const std::size_t first = 1024 + static_cast<std::size_t>(Recsize(f)) * std::max(f.nlb, 0);
    const std::size_t line = c.samplesPresent / f.ns, x = c.samplesPresent % f.ns;
    // A cut inside a line keeps that line's prefix; a cut at a line end drops the next prefix too,
    // so that no further line is begun. For ByteInsideALine this is 1088 + 5 x 64 + 24 + 17 = 1449
    // bytes.
    bytes.resize(first + line * Recsize(f) + (x == 0 ? 0 : f.prefix + x * width));
    test::TempDir dir;
    DecodeBytes(dir, Build(f)); // stale bytes of a longer file must not show
    const Decoded d = DecodeBytes(dir, bytes);
    EXPECT_FALSE(d.result.complete);
    ExpectFrame(d, f, c.rows, c.samplesPresent);
}

INSTANTIATE_TEST_SUITE_P(Truncated, CassiniShortFiles,
                         ::testing::Values(
                             // Ends in the middle of line 5 (from 0) of 12: six lines begun.
                             ShortCase{"ByteInsideALine", Narrow(40, 12, 24, 1), 5 * 40 + 17, 6},
                             ShortCase{"WideInsideALine", Wide(40, 12, 24, 1), 5 * 40 + 17, 6},
                             // Ends where a line ends: the lines present, no empty one below.
                             ShortCase{"ByteAtALineEnd", Narrow(40, 12, 24, 1), 10 * 40, 10},
                             ShortCase{"WideAtALineEnd", Wide(40, 12, 24, 1), 10 * 40, 10}),
                         [](const ::testing::TestParamInfo<ShortCase>& param) {
                             return std::string(param.param.name);
                         });

struct BadCase {
    const char* name;
    std::vector<std::uint8_t> bytes;
};

class CassiniBadLabels : public ::testing::TestWithParam<BadCase> {};

// Either exception type counts as a proper refusal, but only DecodeError is asked for its path.
// The missing .lbl shows that the label is checked before the side file is written.
TEST_P(CassiniBadLabels, FailWithAReasonAndWriteNothing) {
    test::TempDir dir;
    const fs::path input = dir / "W1234567890_1.img";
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
    EXPECT_FALSE(fs::exists(dir / "W1234567890_1.lbl"));
}

// The 4000 bytes of body are ample for the 10 x 40 image most cases claim, so these fail for their
// label and not for missing data.
std::vector<std::uint8_t> Labelled(const std::string& items, std::size_t body = 4000) {
    auto bytes = test::VicarLabel(1024, items);
    bytes.resize(bytes.size() + body, 0x40);
    return bytes;
}

std::vector<std::uint8_t> WithoutLblsize() {
    auto bytes = Labelled("RECSIZE=40  NL=10  NS=40  ");
    bytes[0] = 'X'; // XBLSIZE=
    return bytes;
}

std::vector<std::uint8_t> CutInTheHeader() {
    auto bytes = Build(Narrow(40, 12, 24, 1));
    // The header record takes 64 bytes and 60 are left, so the file ends before its first line.
    // That is an error, while a file cut later, within the image, still gives a partial picture.
    bytes.resize(1024 + 60);
    return bytes;
}

// Several values are chosen to catch careless arithmetic. 4294967336 is 2^32 + 40 and would become
// a fitting RECSIZE of 40 if cut to 32 bits. 65000 x 65000 is 4225000000, beyond a signed 32-bit
// number, and so is 2000000000 header records of 40 bytes. NS=4 0 must be refused, although a
// plain 4 would fit the record.
INSTANTIATE_TEST_SUITE_P(
    Labels, CassiniBadLabels,
    ::testing::Values(BadCase{"Empty", {}}, BadCase{"NoLblsize", WithoutLblsize()},
                      BadCase{"NoRecsize", Labelled("NL=10  NS=40  ")},
                      BadCase{"RecsizeBelowNs", Labelled("RECSIZE=30  NL=10  NS=40  ")},
                      BadCase{"RecsizeBeyond32Bits",
                              Labelled("RECSIZE=4294967336  NL=10  NS=40  ")},
                      BadCase{"NlZero", Labelled("RECSIZE=40  NL=0  NS=40  ")},
                      BadCase{"NlMissing", Labelled("RECSIZE=40  NS=40  ")},
                      BadCase{"NsSplitByABlank", Labelled("RECSIZE=40  NL=10  NS=4 0  ")},
                      BadCase{"ClaimsAHugeImage", Labelled("RECSIZE=130000  NL=65000  NS=65000  ")},
                      BadCase{"HeaderRecordsBeyondTheFile",
                              Labelled("RECSIZE=40  NL=10  NS=40  NLB=2000000000  ")},
                      BadCase{"CutInTheHeader", CutInTheHeader()}),
    [](const ::testing::TestParamInfo<BadCase>& param) { return std::string(param.param.name); });

// The first decode writes the label's 1024 bytes unchanged beside the input. The second finds a
// file of that name with other content and must leave it alone.
TEST(Cassini, LabelSideFileHoldsTheLabelAndIsKept) {
    test::TempDir dir;
    const Frame f = Narrow(16, 4, 24, 1);
    const auto bytes = Build(f);
    const Decoded d = DecodeBytes(dir, bytes);
    const fs::path side = dir / "N1234567890_1.lbl";
    EXPECT_EQ(test::ReadBytes(side),
              std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 1024));
    test::WriteText(side, "mine");
    DecodeBytes(dir, bytes);
    EXPECT_EQ(test::ReadBytes(side), std::vector<std::uint8_t>({'m', 'i', 'n', 'e'}));
}

// Real frames. 8-bit ones equal an independent VICAR reader's pixels; 16-bit ones that
// reader's samples through (v - min) x 256 / (max - min). Kept as fingerprints.
struct RealFrame {
    const char* file;
    int width, rows;
    bool complete;
    std::uint64_t fingerprint;
};

class CassiniRealFrames : public ::testing::TestWithParam<RealFrame> {};

TEST_P(CassiniRealFrames, MatchAnIndependentReader) {
    const RealFrame& c = GetParam();
    const fs::path sample = test::SamplesDir() / "cassini" / c.file;
    if (!fs::exists(sample)) GTEST_SKIP() << "no sample " << sample;
    test::TempDir dir;
    const fs::path input = dir / c.file;
    // The frame is decoded from a copy because the decoder writes its .lbl next to the input,
    // which would otherwise land among the samples.
    fs::copy_file(sample, input);
    Decoded d = Decode(input);
    EXPECT_EQ(d.bitmap.width(), c.width);
    EXPECT_EQ(d.result.rows, c.rows);
    EXPECT_EQ(d.result.complete, c.complete);
    // Must come before the fingerprint: a cropped frame has 10 rows in its result, and only these
    // belong in the hash.
    d.bitmap.setHeight(d.result.rows); // what the run does with this command's result
    EXPECT_EQ(test::Fnv1a(d.bitmap.pixels()), c.fingerprint);
}

INSTANTIATE_TEST_SUITE_P(
    Samples, CassiniRealFrames,
    ::testing::Values(RealFrame{"N1489034146_2.IMG", 1024, 1024, true, 0x6edf83024fa066c6u},
                      // EOL = 1: the label's second part after the image is not drawn.
                      RealFrame{"N1488210398_2.IMG", 512, 512, true, 0x9bb6e8293c67ed56u},
                      // 16-bit, samples 22 .. 4095.
                      RealFrame{"N1727539187_1.IMG", 1024, 1024, true, 0xcf3f484aa8498135u},
                      // Cut to 10 of 1024 lines; the 16-bit one's samples span 68 .. 73.
                      RealFrame{"N1472853667_1.cropped.img", 1024, 10, false, 0x5846e65956bde11au},
                      RealFrame{"W1472855646_5.cropped.img", 1024, 10, false, 0x92a3662fda948df8u}),
    [](const ::testing::TestParamInfo<RealFrame>& param) {
        std::string name = param.param.file;
        // Test names may hold only letters, digits and underscores, so the name ends before the
        // first dot. The part in front of it must therefore be unique among the samples.
        return name.substr(0, name.find('.'));
    });

// Works out file positions by hand, without the decoder's label reading, so a wrong offset shows
// up at a definite pixel where a fingerprint would merely differ. Pixel 0,0 is read at 4144 + 2072
// + 24 = 6240.
TEST(CassiniRealFrames, WideFramePixelsFollowTheFormula) {
    const fs::path sample = test::SamplesDir() / "cassini" / "N1727539187_1.IMG";
    if (!fs::exists(sample)) GTEST_SKIP() << "no sample " << sample;
    test::TempDir dir;
    fs::copy_file(sample, dir / "N1727539187_1.IMG");
    const Decoded d = Decode(dir / "N1727539187_1.IMG");
    const auto bytes = test::ReadBytes(sample);
    for (int y : {0, 1, 512, 1023})
        for (int x : {0, 3, 600, 1023}) {
            // LBLSIZE 4144, one header record, RECSIZE 2072, 24-byte prefix.
            const std::size_t p = 4144 + 2072 * (1 + static_cast<std::size_t>(y)) + 24 + 2 * x;
            const int v = bytes[p] << 8 | bytes[p + 1];
            ASSERT_EQ(d.bitmap.pixel(x, y), Scaled(v, 22, 4095)) << x << "," << y;
        }
}

} // namespace
} // namespace halvorin
