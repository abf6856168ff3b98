/*
 * The tests decode small detached labels, and the images written beside them, in temporary folders
 * and compare the greys, the row count and the completeness flag. HmcLabel makes the label text
 * and Decode runs DecodeGiotto on it, so a test chooses only the size, the bit depth and the image
 * bytes. A second group asks IsGiottoLabel whether a label is taken at all, which depends both on
 * its text and on what lies beside it. Errors are checked by type and content, since a user has to
 * learn which file or keyword was at fault.
 */
#include "errors.h"
#include "pds_decoders.h"
#include "pds_fixtures.h"

#include <gtest/gtest.h>

namespace halvorin {
namespace {
namespace fs = std::filesystem;
using test::Decoded;

// A detached label as the Halley archive writes it (SFDU header, ^IMAGE naming the file).
std::string HmcLabel(int lines, int samples, int bits,
                     const std::string& pointer = "\"HMC00271.IMG\"") {
    // Samples above 8 bits fill two bytes each, so 4 samples of 12 bits give RECORD_BYTES = 8, the
    // same as for 16 bits.
    return test::LabelText(
        {"CCSD3ZF0000100000001NJPL3IF0PDS200000001 = SFDU_LABEL", "/* File Format and Length */",
         "RECORD_TYPE = FIXED_LENGTH",
         "RECORD_BYTES = " + std::to_string(samples * (bits > 8 ? 2 : 1)),
         "FILE_RECORDS = " + std::to_string(lines), "DATA_SET_ID = \"GIO-C-HMC-3-RDR-HALLEY-V1.0\"",
         "/* Record Pointer to Object */", "^IMAGE = " + pointer, "OBJECT = IMAGE",
         "LINES = " + std::to_string(lines), "LINE_SAMPLES = " + std::to_string(samples),
         "SAMPLE_TYPE = MSB_INTEGER", "SAMPLE_BITS = " + std::to_string(bits), "END_OBJECT = IMAGE",
         "END"});
}

Decoded Decode(const fs::path& label) {
    return test::DecodeFile(DecodeGiotto, label);
}

// The label's name is in lower case and the image's in upper case, so a plain lookup of
// hmc00271.img fails on a case-sensitive file system.
TEST(Giotto, EightBitImageDrawnAsStoredFromAnyCaseSpelling) {
    test::TempDir dir;
    test::WriteText(dir / "hmc00271.lbl", HmcLabel(40, 37, 8));
    const auto pixels = test::Pattern(40 * 37);
    test::WriteBytes(dir / "HMC00271.IMG", pixels);
    const Decoded d = Decode(dir / "hmc00271.lbl");
    ASSERT_EQ(d.bitmap.width(), 37);
    EXPECT_EQ(d.result.rows, 40);
    EXPECT_TRUE(d.result.complete);
    EXPECT_EQ(d.bitmap.pixels(), pixels);
    EXPECT_FALSE(fs::exists(dir / "hmc00271.img")) << "no file of its own is written";
}

TEST(Giotto, SixteenBitImageScaledFromItsOwnRange) {
    // The 12-bit label goes with the same two-byte words, all below 4096, and must give the same
    // greys: the scale comes from the smallest and largest sample, 500 and 1600, not from the bit
    // depth.
    for (int bits : {16, 12}) {
        test::TempDir dir;
        test::WriteText(dir / "a.lbl", HmcLabel(3, 4, bits));
        const std::vector<std::uint16_t> words = {500,  600,  700,  800,  900,  1000,
                                                  1100, 1200, 1300, 1400, 1500, 1600};
        // The label's pointer still says HMC00271.IMG, which does not exist here; the image is
        // found under the label's own name.
        test::WriteBytes(dir / "a.img", test::WordsMsb(words));
        const Decoded d = Decode(dir / "a.lbl");
        ASSERT_EQ(d.bitmap.width(), 4);
        EXPECT_EQ(d.result.rows, 3);
        for (std::size_t k = 0; k < words.size(); ++k)
            EXPECT_EQ(d.bitmap.pixels()[k], test::LinearGrey(words[k], 500, 1600))
                << bits << " " << k;
    }
}

TEST(Giotto, OddLengthSixteenBitImageReadsTheMissingByteAsZero) {
    test::TempDir dir;
    test::WriteText(dir / "b.lbl", HmcLabel(2, 3, 16));
    auto bytes = test::WordsMsb({0x0200, 0x0300, 0x0400, 0x0500});
    bytes.push_back(0x06); // sample 4: high byte 6, low byte missing: 0x0600, the maximum
    test::WriteBytes(dir / "b.img", bytes);
    const Decoded d = Decode(dir / "b.lbl");
    // The 9 bytes fill row 0 (6 bytes) and half of row 1. A row that has begun counts, so rows is
    // 2 although complete is false.
    EXPECT_EQ(d.result.rows, 2);
    EXPECT_FALSE(d.result.complete);
    // The range runs from 512 to 1536, so 0x0300 gives 256 * 255 / 1024 = 63.75, cut to 63. The
    // sixth sample has no byte at all and stays 0 without entering the range; as a minimum of 0 it
    // would lift the first grey to 85.
    const std::vector<std::uint8_t> want = {0, 63, 127, 191, 255, 0};
    EXPECT_EQ(d.bitmap.pixels(), want);
}

// For a 16-bit PNG the words are kept as stored, the cut last sample with its missing low
// byte 0 like its grey; pixels past the data are 0.
TEST(Giotto, SixteenBitSamplesAreKeptForA16BitPicture) {
    test::TempDir dir;
    test::WriteText(dir / "b.lbl", HmcLabel(2, 3, 16));
    auto bytes = test::WordsMsb({0x0200, 0xFFFF, 0x0400, 0x0500});
    bytes.push_back(0x06);
    test::WriteBytes(dir / "b.img", bytes);
    // The extra arguments ask for the 16-bit words; the plain Decode at the end goes without them
    // and must get none.
    const Decoded d = test::DecodeFile(DecodeGiotto, dir / "b.lbl", false, true);
    ASSERT_TRUE(d.bitmap.hasWords());
    const std::uint16_t want[] = {0x0200, 0xFFFF, 0x0400, 0x0500, 0x0600, 0};
    // Index k runs along the rows of three: k = 4 is column 1 of row 1, the cut sample.
    for (int k = 0; k < 6; ++k) EXPECT_EQ(d.bitmap.word(k % 3, k / 3), want[k]) << k;
    EXPECT_FALSE(Decode(dir / "b.lbl").bitmap.hasWords()) << "only when the PNG will hold them";
}

TEST(Giotto, ShortImageLeavesTheRestBlack) {
    test::TempDir dir;
    test::WriteText(dir / "c.lbl", HmcLabel(4, 5, 8));
    const auto pixels = test::Pattern(12);
    test::WriteBytes(dir / "c.img", pixels);
    const Decoded d = Decode(dir / "c.lbl");
    // 12 bytes at 5 a row are two full rows and two pixels of a third, so pixel 11 is the last one
    // stored and column 2 of row 2 the first one left black.
    EXPECT_EQ(d.result.rows, 3);
    EXPECT_FALSE(d.result.complete);
    EXPECT_EQ(d.bitmap.row(2)[1], pixels[11]);
    EXPECT_EQ(d.bitmap.row(2)[2], 0);
}

TEST(Giotto, PointerOffsetIntoTheImageFile) {
    test::TempDir dir;
    // The byte offset counts from 1: 3 <BYTES> skips the two 99s and starts at the third byte.
    test::WriteText(dir / "d.lbl", HmcLabel(2, 2, 8, "(\"D.IMG\", 3 <BYTES>)"));
    test::WriteBytes(dir / "d.img", {99, 99, 1, 2, 3, 4});
    EXPECT_EQ(Decode(dir / "d.lbl").bitmap.pixels(), (std::vector<std::uint8_t>{1, 2, 3, 4}));
}

TEST(Giotto, AllEqualSixteenBitSamplesGiveFlatBlack) {
    test::TempDir dir;
    test::WriteText(dir / "e.lbl", HmcLabel(2, 2, 16));
    // Minimum and maximum are both 7, a range of width zero that the scaling must not divide by.
    test::WriteBytes(dir / "e.img", test::WordsMsb({7, 7, 7, 7}));
    const Decoded d = Decode(dir / "e.lbl");
    EXPECT_EQ(d.result.rows, 2);
    EXPECT_TRUE(test::AllBlack(d.bitmap));
}

TEST(Giotto, MissingImageFileIsNamed) {
    test::TempDir dir;
    test::WriteText(dir / "f.lbl", HmcLabel(2, 2, 8));
    try {
        Decode(dir / "f.lbl");
        FAIL() << "decoded without its image";
    } catch (const IoError& e) {
        // The path reported is built from the label's name with .img, not from the HMC00271.IMG in
        // its pointer.
        EXPECT_EQ(e.path(), dir / "f.img");
        EXPECT_NE(std::string(e.what()).find("f.img"), std::string::npos);
    }
}

TEST(Giotto, LabelWindowEndsAtTheLabelsEnd) {
    test::TempDir dir;
    // LINES has no value before the label file ends: nothing beyond it is read, and an
    // empty value is none LINES can take.
    test::WriteText(dir / "g.lbl", "LINE_SAMPLES = 4\r\nSAMPLE_BITS = 8\r\nLINES =");
    // With an image in place, the empty LINES is the one thing left to fail on.
    test::WriteBytes(dir / "g.img", test::Pattern(16));
    try {
        Decode(dir / "g.lbl");
        FAIL() << "decoded";
    } catch (const LabelValueError& e) {
        EXPECT_EQ(e.keyword(), "LINES");
        EXPECT_EQ(e.value(), "");
    }
}

struct IdentifyCase {
    const char* name;
    std::string label;
    // With nullopt no image is written, which is a different case from an image holding unrelated
    // bytes.
    std::optional<std::vector<std::uint8_t>> image; // the ".img" beside it
    bool giotto;
};

class GiottoIdentify : public ::testing::TestWithParam<IdentifyCase> {};

TEST_P(GiottoIdentify, OnlyDetachedImageLabelsCount) {
    const IdentifyCase& c = GetParam();
    test::TempDir dir;
    test::WriteText(dir / "x.lbl", c.label);
    // The image's name is in upper case, so the cases that depend on its content also need the
    // lookup to ignore case.
    if (c.image) test::WriteBytes(dir / "X.IMG", *c.image);
    EXPECT_EQ(IsGiottoLabel(dir / "x.lbl"), c.giotto);
}

// Makes image content: the text, then `extra` bytes of 42 standing for pixels. Bytes("", 4) is
// bare pixels, while Bytes(kNoPointer, 4) is a file that starts with its own label.
std::vector<std::uint8_t> Bytes(const std::string& text, std::size_t extra = 0) {
    std::vector<std::uint8_t> bytes(text.begin(), text.end());
    bytes.resize(bytes.size() + extra, 42);
    return bytes;
}

// Its ^IMAGE = 2 is a record number without a file name, so it points into the file the label was
// copied from.
const std::string kAttached =
    test::LabelText({"PDS_VERSION_ID = PDS3", "RECORD_BYTES = 512", "LABEL_RECORDS = 1",
                     "^IMAGE = 2", "LINES = 2", "LINE_SAMPLES = 2", "END"});
// The text alone does not settle this one: beside bare pixels it counts as detached, beside a file
// that begins with the same text it is a copy of that file's label.
const std::string kNoPointer = test::LabelText({"LINES = 2", "LINE_SAMPLES = 2", "END"});

INSTANTIATE_TEST_SUITE_P(
    Labels, GiottoIdentify,
    ::testing::Values(
        IdentifyCase{"HalleyLabel", HmcLabel(2, 2, 8), Bytes("", 4), true},
        IdentifyCase{"HalleyLabelWithoutImage", HmcLabel(2, 2, 8), std::nullopt, true},
        IdentifyCase{"DetachedWithoutPointer", kNoPointer, Bytes("", 4), true},
        IdentifyCase{"CopyOfAnAttachedLabel", kAttached, std::nullopt, false},
        IdentifyCase{"CopyBesideItsImage", kNoPointer, Bytes(kNoPointer, 4), false},
        IdentifyCase{"NoImageSize", test::LabelText({"^TABLE = \"X.TAB\"", "ROWS = 5"}),
                     std::nullopt, false},
        IdentifyCase{"VicarText", "LBLSIZE=2048  FORMAT='BYTE'  NL=1024  NS=1024", Bytes("", 4),
                     false},
        IdentifyCase{"Empty", "", Bytes("", 4), false}),
    [](const ::testing::TestParamInfo<IdentifyCase>& c) { return std::string(c.param.name); });

TEST(Giotto, UnreadableLabelIsLeftToTheDecoderToReport) {
    test::TempDir dir;
    // A folder in the label's place cannot be read by any user, whereas taking away read
    // permission would not stop root. Answering true for it lets the decoder raise the IoError
    // instead of the file being passed over silently.
    fs::create_directory(dir / "folder.lbl");
    EXPECT_TRUE(IsGiottoLabel(dir / "folder.lbl"));
    EXPECT_TRUE(IsGiottoLabel(dir / "missing.lbl"));
    EXPECT_THROW(Decode(dir / "folder.lbl"), IoError);
}

} // namespace
} // namespace halvorin
