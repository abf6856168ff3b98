/*
 * Calls DecodeMariner on single files and checks rows, complete flag, pixels, brightness range,
 * label side file and errors, then the functions that judge file names. The extension decides how
 * a file is read: .img in any case means pixels from byte 136 of each line record and an ASCII
 * label, a numeric extension means pixels from byte 0 and an EBCDIC label. Decode sets up a fresh
 * context for each call and returns what the decoder left in it. Tables of cases feed the
 * parameterized tests.
 */
#include "bitmap.h"
#include "brightness.h"
#include "ebcdic.h"
#include "errors.h"
#include "mariner.h"
#include "rawdata.h"
#include "temp_dir.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace halvorin {
namespace {
namespace fs = std::filesystem;

// Row y lies in record y + 1, at 968 * (y + 1), since record 0 is the label. An archive line ends
// with its record, 136 + 832 = 968; a raw line leaves the last 136 bytes of its record undrawn.
constexpr std::size_t kRecord = 968;

// The EBCDIC spelling of an ASCII text, found through the table (whose own test checks it).
std::vector<std::uint8_t> ToEbcdic(const std::string& text) {
    std::vector<std::uint8_t> out;
    for (char ch : text) {
        // Tries the codes from 0 up and takes the first that the table turns into ch. A character
        // without a code ends the scan at 256, and the check below reports it.
        int code = 0;
        while (code < 256 && EbcdicToAscii(static_cast<std::uint8_t>(code)) != ch) ++code;
        EXPECT_LT(code, 256) << "no EBCDIC code for " << ch;
        out.push_back(static_cast<std::uint8_t>(code));
    }
    return out;
}

// A Mariner file of whole records plus `tail` bytes: the label record holds `label` (the
// rest of the record stays NUL unless fill says otherwise), every other byte a value that
// differs from record to record and from column to column, all 256 values occurring.
std::vector<std::uint8_t> MarinerFile(std::size_t records, const std::vector<std::uint8_t>& label,
                                      std::size_t tail = 0, bool fillLabel = false) {
    std::vector<std::uint8_t> bytes(records * kRecord + tail);
    // The factor 7 is odd, so 256 neighbouring columns take 256 different values; the next record
    // is shifted by 13. Byte 968 is 0 * 7 + 1 * 13 = 13 and byte 969 is 20.
    for (std::size_t k = kRecord; k < bytes.size(); ++k)
        bytes[k] = static_cast<std::uint8_t>((k % kRecord) * 7 + (k / kRecord) * 13);
    // Comes before the label is copied, so that the label overwrites the first of the x bytes.
    if (fillLabel)
        for (std::size_t k = 0; k < std::min(kRecord, bytes.size()); ++k) bytes[k] = 'x';
    std::copy_n(label.begin(), std::min(label.size(), bytes.size()), bytes.begin());
    return bytes;
}

std::vector<std::uint8_t> Ascii(const std::string& text) {
    return {text.begin(), text.end()};
}

struct Decoded {
    DecodeResult result;
    // Starts with a size no Mariner picture has, so the width of 832 and the height seen by the
    // tests must come from the decoder.
    Bitmap bitmap{800, 800, PixelFormat::Grey8};
    BrightnessRange range;
    std::optional<IoError> sideFileError; // the context's, as the run reports it
};

Decoded Decode(const fs::path& input, bool stretch = false) {
    Decoded d;
    RawData raw;
    // The decoder fills d's bitmap and range through the context. The side file error is kept in
    // the context itself and has to be copied out before that goes out of scope.
    DecodeContext context{raw, d.bitmap, d.range, stretch, input};
    d.result = DecodeMariner(input, context);
    d.sideFileError = context.sideFileError;
    return d;
}

// Every pixel of the picture against the file's bytes at the record offset of its kind.
void ExpectEveryPixel(const Bitmap& bitmap, const std::vector<std::uint8_t>& bytes,
                      std::size_t offset, int lines) {
    ASSERT_EQ(bitmap.width(), 832);
    ASSERT_EQ(bitmap.height(), lines);
    for (int y = 0; y < lines; ++y) {
        const std::uint8_t* row = bitmap.row(y);
        for (int x = 0; x < 832; ++x) {
            const std::size_t at =
                kRecord * static_cast<std::size_t>(y + 1) + offset + static_cast<std::size_t>(x);
            ASSERT_EQ(row[x], bytes[at]) << "x " << x << " y " << y;
        }
    }
}

struct LayoutCase {
    // Becomes the end of the test's name, so it must be unique in the suite and hold just letters
    // and digits.
    const char* name;
    const char* file;
    std::size_t records;
    std::size_t tail;
    std::size_t pixelOffset; // 136 for archive files, 0 for raw ones
    int lines;
    bool complete;
};

class MarinerLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(MarinerLayout, DrawsEveryLineFromItsRecord) {
    const LayoutCase& c = GetParam();
    test::TempDir dir;
    const fs::path input = dir / c.file;
    const bool raw = c.pixelOffset == 0;
    const auto bytes = MarinerFile(c.records, raw ? ToEbcdic("LABEL") : Ascii("LABEL"), c.tail);
    test::WriteBytes(input, bytes);
    const Decoded d = Decode(input);
    EXPECT_EQ(d.result.rows, c.lines);
    EXPECT_EQ(d.result.complete, c.complete);
    ExpectEveryPixel(d.bitmap, bytes, c.pixelOffset, c.lines);
}

// A cut record makes a file incomplete when a line is lost with it: 201 records and 1 or 500 more
// bytes give 200 lines and false. With 701 records the 700 lines are there, so 967 more bytes
// change nothing. 1000 records hold 999 lines, of which 700 are drawn.
INSTANTIATE_TEST_SUITE_P(
    Files, MarinerLayout,
    ::testing::Values(
        LayoutCase{"ArchiveTwoRecords", "mr9a0001.img", 2, 0, 136, 1, true},
        LayoutCase{"Archive201Records", "mr9a0001.img", 201, 0, 136, 200, true},
        LayoutCase{"Archive1000RecordsKeeps700Lines", "mr9a0001.img", 1000, 0, 136, 700, true},
        LayoutCase{"ArchiveUpperCaseExtension", "MR9A0001.IMG", 201, 0, 136, 200, true},
        LayoutCase{"ArchiveMixedCaseExtension", "mr9a0001.Img", 3, 0, 136, 2, true},
        LayoutCase{"ArchivePartialRecordIsCut", "mr9a0001.img", 201, 500, 136, 200, false},
        LayoutCase{"Archive701RecordsExact", "mr9a0001.img", 701, 0, 136, 700, true},
        LayoutCase{"PartialRecordBeyond700Lines", "mr9a0001.img", 701, 967, 136, 700, true},
        LayoutCase{"RawTwoRecords", "mme_0123.001", 2, 0, 0, 1, true},
        LayoutCase{"Raw201Records", "mme_0123.001", 201, 0, 0, 200, true},
        LayoutCase{"Raw1000RecordsKeeps700Lines", "mve_0042.123", 1000, 0, 0, 700, true},
        LayoutCase{"RawPartialRecordIsCut", "mme_0123.001", 201, 1, 0, 200, false},
        LayoutCase{"RawOneCharacterExtension", "mme_0123.1", 5, 0, 0, 4, true},
        LayoutCase{"RawFourCharacterExtension", "mme_0123.0001", 5, 0, 0, 4, true}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(Mariner, ArchiveFileOf201RecordsStartsAtTheLinePrefixEnd) {
    // The worked example: pixel (0,0) at 1104, (831,0) at 1935, row 1 from 2072; under a
    // numeric extension the same bytes draw from 968 and 1799.
    test::TempDir dir;
    const auto bytes = MarinerFile(201, Ascii("L"));
    test::WriteBytes(dir / "mr9a0001.img", bytes);
    test::WriteBytes(dir / "mme_0001.001", bytes);
    const Decoded archive = Decode(dir / "mr9a0001.img");
    EXPECT_EQ(archive.bitmap.row(0)[0], bytes[1104]);
    EXPECT_EQ(archive.bitmap.row(0)[831], bytes[1935]);
    EXPECT_EQ(archive.bitmap.row(1)[0], bytes[2072]);
    const Decoded raw = Decode(dir / "mme_0001.001");
    EXPECT_EQ(raw.bitmap.row(0)[0], bytes[968]);
    EXPECT_EQ(raw.bitmap.row(0)[831], bytes[1799]);
}

TEST(Mariner, FileShorterThanTwoRecordsFailsWithItsReasonAndLeavesNothing) {
    // A picture needs the label record and one whole line. The sizes go up to 1935, one byte short
    // of the two records that ArchiveTwoRecords decodes.
    for (std::size_t size :
         {std::size_t{0}, std::size_t{1}, kRecord - 1, kRecord, 2 * kRecord - 1}) {
        for (const char* name : {"mr9a0001.img", "mme_0123.001"}) {
            test::TempDir dir;
            test::WriteBytes(dir / name, std::vector<std::uint8_t>(size, 0xC1));
            // Caught by hand because both the message and the path are checked.
            try {
                Decode(dir / name);
                ADD_FAILURE() << name << " of " << size << " bytes decoded";
            } catch (const DecodeError& e) {
                EXPECT_NE(std::string(e.what()).find("968-byte records"), std::string::npos)
                    << e.what();
                EXPECT_EQ(e.path(), dir / name);
            }
            EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()),
                      1)
                << "a side file was left for " << name << " of " << size << " bytes";
        }
    }
}

TEST(Mariner, MissingFileIsAnIoError) {
    test::TempDir dir;
    EXPECT_THROW(Decode(dir / "mme_0123.001"), IoError);
}

struct LabelCase {
    const char* name;
    const char* file;
    std::vector<std::uint8_t> label; // bytes at the start of the label record
    bool fillLabel;                  // the rest of the record holds 'x' instead of NUL
    // Archive names swap .img for .lbl; raw names first take the extension's characters into the
    // stem, mme_0123.1 giving mme_01231.lbl.
    const char* sideFile;
    std::string text; // what the side file must hold
};

class MarinerLabel : public ::testing::TestWithParam<LabelCase> {};

TEST_P(MarinerLabel, SideFileHoldsTheLabelTextUpToItsFirstNul) {
    const LabelCase& c = GetParam();
    test::TempDir dir;
    test::WriteBytes(dir / c.file, MarinerFile(3, c.label, 0, c.fillLabel));
    Decode(dir / c.file);
    const auto side = test::ReadBytes(dir / c.sideFile);
    EXPECT_EQ(std::string(side.begin(), side.end()), c.text);
}

std::vector<std::uint8_t> Cat(std::vector<std::uint8_t> a, const std::vector<std::uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A text ends at the first NUL, at the first EBCDIC code without an ASCII character, or with the
// record. The cases for 0xB0, 0x3F and 0xBB put 0xC1, an A, behind the stop, so a decoder that
// skipped the code would show it. The two whole-record cases have no NUL and must stop after 968
// bytes, before the first line.
INSTANTIATE_TEST_SUITE_P(
    Labels, MarinerLabel,
    ::testing::Values(
        LabelCase{"AsciiUpToNul", "mr9a0001.img", Ascii("PICNO = 0042\r\nEND"), false,
                  "mr9a0001.lbl", "PICNO = 0042\r\nEND"},
        LabelCase{"AsciiWholeRecordWithoutNul", "mr9a0001.img", Ascii("A"), true, "mr9a0001.lbl",
                  "A" + std::string(967, 'x')},
        LabelCase{"UpperCaseArchiveName", "MR9A0001.IMG", Ascii("ABC"), false, "MR9A0001.lbl",
                  "ABC"},
        // An archive label is not translated: EBCDIC-looking bytes stay as they are.
        LabelCase{"AsciiIsNotTranslated",
                  "mr9a0001.img",
                  {0xC1, 0xC2, 0x40},
                  false,
                  "mr9a0001.lbl",
                  "\xC1\xC2\x40"},
        // "MARINER 9, PIC 123 <A>" in EBCDIC, its record padded with EBCDIC blanks.
        LabelCase{"EbcdicTranslated",
                  "mme_0123.001",
                  {0xD4, 0xC1, 0xD9, 0xC9, 0xD5, 0xC5, 0xD9, 0x40, 0xF9, 0x6B, 0x40, 0xD7,
                   0xC9, 0xC3, 0x40, 0xF1, 0xF2, 0xF3, 0x40, 0x4C, 0xC1, 0x6E, 0x25},
                  false,
                  "mme_0123001.lbl",
                  "MARINER 9, PIC 123 <A>\n"},
        LabelCase{"EbcdicLowerCaseAndSigns", "mve_0007.042", ToEbcdic("time=12:30 (utc) 'x'|ok"),
                  false, "mve_0007042.lbl", "time=12:30 (utc) 'x'|ok"},
        // 0xB0 has no ASCII character: the text ends right before it.
        LabelCase{"EbcdicEndsAtUnlistedCode", "mme_0123.001",
                  Cat(ToEbcdic("PIC 12"), {0xB0, 0xC1, 0xC1}), false, "mme_0123001.lbl", "PIC 12"},
        LabelCase{"EbcdicEndsAt3F", "mme_0123.001", Cat(ToEbcdic("AB"), {0x3F, 0xC1}), false,
                  "mme_0123001.lbl", "AB"},
        LabelCase{"EbcdicEndsAtBB", "mme_0123.001", Cat(ToEbcdic("AB"), {0xBB, 0xC1}), false,
                  "mme_0123001.lbl", "AB"},
        LabelCase{"EbcdicWholeRecord", "mme_0123.001", ToEbcdic(std::string(968, 'Q')), false,
                  "mme_0123001.lbl", std::string(968, 'Q')},
        LabelCase{"OneCharacterExtension", "mme_0123.1", ToEbcdic("ONE"), false, "mme_01231.lbl",
                  "ONE"},
        LabelCase{"FourCharacterExtension", "mme_0123.0001", ToEbcdic("FOUR"), false,
                  "mme_01230001.lbl", "FOUR"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(Mariner, RawPixelsAreNeverTranslated) {
    // Pixel bytes that are EBCDIC letters and unlisted codes come out as they are.
    test::TempDir dir;
    auto bytes = MarinerFile(2, ToEbcdic("L"));
    // The 832 columns run through the 256 byte values more than three times, so each value is seen
    // in the line.
    for (int x = 0; x < 832; ++x)
        bytes[kRecord + static_cast<std::size_t>(x)] = static_cast<std::uint8_t>(x);
    test::WriteBytes(dir / "mme_0123.001", bytes);
    const Decoded d = Decode(dir / "mme_0123.001");
    for (int x = 0; x < 832; ++x) ASSERT_EQ(d.bitmap.row(0)[x], x % 256) << x;
}

TEST(Mariner, AnExistingSideFileStays) {
    test::TempDir dir;
    test::WriteBytes(dir / "mme_0123.001", MarinerFile(2, ToEbcdic("NEW")));
    // Upper case counts as the same side file, so no mme_0123001.lbl may appear; the check for
    // that name needs a file system that tells case apart.
    test::WriteText(dir / "MME_0123001.LBL", "mine");
    test::WriteBytes(dir / "mr9a0001.img", MarinerFile(2, Ascii("NEW")));
    test::WriteText(dir / "mr9a0001.lbl", "mine too");
    // A kept side file is no failure of the decode: the call returns, and the reason stands in
    // sideFileError.
    EXPECT_TRUE(Decode(dir / "mme_0123.001").sideFileError) << "kept, and said so";
    EXPECT_TRUE(Decode(dir / "mr9a0001.img").sideFileError);
    EXPECT_FALSE(fs::exists(dir / "mme_0123001.lbl"));
    const auto kept = test::ReadBytes(dir / "MME_0123001.LBL");
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "mine");
    const auto kept2 = test::ReadBytes(dir / "mr9a0001.lbl");
    EXPECT_EQ(std::string(kept2.begin(), kept2.end()), "mine too");
}

TEST(Mariner, SideFileThatCannotBeWrittenIsReportedWithThePicture) {
    // A raw name of 254 characters gives a side file name of 257, too long for any file
    // system: holds for root too.
    test::TempDir dir;
    // 5 + 245 + 4 = 254 characters. The dot goes and .lbl is added, 254 - 1 + 4 = 257, beyond the
    // usual limit of 255.
    const std::string name = "mme_0" + std::string(245, '1') + ".001";
    test::WriteBytes(dir / name, MarinerFile(2, ToEbcdic("L")));
    const Decoded d = Decode(dir / name);
    EXPECT_EQ(d.result.rows, 1);
    ASSERT_TRUE(d.sideFileError);
    EXPECT_EQ(d.sideFileError->error(), ENAMETOOLONG) << d.sideFileError->what();
}

struct StretchCase {
    const char* name;
    const char* file;
    std::size_t offset;
};

class MarinerStretch : public ::testing::TestWithParam<StretchCase> {};

TEST_P(MarinerStretch, RangeComesFromThePixelsAlone) {
    // Pixels 50..150 while the undrawn bytes of every record hold 0 and 255: the picture
    // still spans the full range.
    const StretchCase& c = GetParam();
    test::TempDir dir;
    auto bytes = MarinerFile(4, Ascii("L"));
    // Record 0 stays as built; its NULs are undrawn too and would pull Minbyte to 0 if they were
    // measured.
    for (std::size_t r = 1; r < 4; ++r) {
        for (std::size_t k = 0; k < kRecord; ++k) {
            const bool pixel = k >= c.offset && k < c.offset + 832;
            // The remainder runs from 0 to 100, and 832 columns cover it several times, so 50 and
            // 150 both occur in each line. The other bytes alternate between 255 and 0; measured
            // with them, the range would be 0 to 255 and the stretch would change nothing.
            bytes[r * kRecord + k] = pixel
                                         ? static_cast<std::uint8_t>(50 + (k - c.offset + r) % 101)
                                         : (k % 2 ? 0 : 255);
        }
    }
    test::WriteBytes(dir / c.file, bytes);
    const Decoded d = Decode(dir / c.file, true);
    EXPECT_EQ(d.range.Minbyte, 50);
    EXPECT_EQ(d.range.Maxbyte, 150);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 832; ++x) {
            const int v = bytes[kRecord * static_cast<std::size_t>(y + 1) + c.offset +
                                static_cast<std::size_t>(x)];
            // Integer division cuts the fraction off: 50 gives 0, 51 gives 255 / 100 = 2 and 150
            // gives 255.
            ASSERT_EQ(d.bitmap.row(y)[x], (v - 50) * 255 / 100) << x << "," << y;
        }
}

INSTANTIATE_TEST_SUITE_P(Kinds, MarinerStretch,
                         ::testing::Values(StretchCase{"Archive", "mr9a0001.img", 136},
                                           StretchCase{"Raw", "mme_0123.001", 0}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(Mariner, StretchOfAFlatPictureLeavesItAsItIs) {
    test::TempDir dir;
    auto bytes = MarinerFile(2, Ascii("L"));
    // Fills the pixels of the one line, bytes 1104 to 1935. With lowest and highest value both 77
    // the stretch formula would divide by 77 - 77 = 0, so the bytes must come out unchanged.
    std::fill(bytes.begin() + kRecord + 136, bytes.end(), 77);
    test::WriteBytes(dir / "mr9a0001.img", bytes);
    const Decoded d = Decode(dir / "mr9a0001.img", true);
    for (int x = 0; x < 832; ++x) ASSERT_EQ(d.bitmap.row(0)[x], 77);
}

struct NameCase {
    const char* path;
    bool numeric;
    const char* base; // the raw output base
};

TEST(MarinerNames, NumericExtensionAndOutputBase) {
    // A numeric extension is digits, optionally followed by e or E, an optional sign and more
    // digits. A sign in front, blanks, a comma, hex or an exponent without digits rule it out. The
    // run of twenty digits shows that the value need not fit an integer type.
    const std::vector<NameCase> cases = {
        {"/d/mme_0123.001", true, "/d/mme_0123001"},
        {"/d/MME_0123.001", true, "/d/MME_0123001"},
        {"/d/mme_0123.1", true, "/d/mme_01231"},
        {"/d/mme_0123.0001", true, "/d/mme_01230001"},
        {"/d/mme_0123.99999999999999999999", true, "/d/mme_012399999999999999999999"},
        {"/d/mme_0123.1e5", true, "/d/mme_01231e5"},   // 0,1e5 reads as a number
        {"/d/mme_0123.2E-3", true, "/d/mme_01232E-3"}, //
        {"/d.x/mme_0.a.001", true, "/d.x/mme_0.a001"}, // only the name's last dot goes
        {"/d/mme_0123001.png", false, "/d/mme_0123001png"},
        {"/d/mme_0123001.lbl", false, "/d/mme_0123001lbl"},
        {"/d/mme_0123.img", false, "/d/mme_0123img"},
        {"/d/mme_0123", false, "/d/mme_0123"},  // no extension
        {"/d/mme_0123.", false, "/d/mme_0123"}, // nothing after the dot
        {"/d.001/mme_0123", false, "/d.001/mme_0123"},
        {"/d/mme_0123.0,1", false, "/d/mme_01230,1"}, // 0,0,1 is no number
        {"/d/mme_0123.0.1", true, "/d/mme_0123.01"},  // the extension is .1
        {"/d/mme_0123.-1", false, "/d/mme_0123-1"},
        {"/d/mme_0123.+1", false, "/d/mme_0123+1"},
        {"/d/mme_0123. 1", false, "/d/mme_0123 1"},
        {"/d/mme_0123.1 ", false, "/d/mme_01231 "},
        {"/d/mme_0123.e5", false, "/d/mme_0123e5"},
        {"/d/mme_0123.1e", false, "/d/mme_01231e"},
        {"/d/mme_0123.1e+", false, "/d/mme_01231e+"},
        {"/d/mme_0123.0x1", false, "/d/mme_01230x1"},
        {"/d/mme_0123.１", false, "/d/mme_0123１"}, // a full-width digit is no digit
    };
    for (const NameCase& c : cases) {
        EXPECT_EQ(HasNumericExtension(c.path), c.numeric) << c.path;
        // Checked for names without a numeric extension as well: the base just drops the last dot
        // and does not ask whether a number follows.
        EXPECT_EQ(MarinerRawOutputBase(c.path), fs::path(c.base)) << c.path;
    }
}

TEST(MarinerNames, ArchiveExtensionIgnoresCase) {
    for (const char* yes : {"/d/a.img", "/d/A.IMG", "/d/a.Img", "/d/x.y.iMg"})
        EXPECT_TRUE(IsMarinerArchiveFile(yes)) << yes;
    // Shorter and longer extensions, a dot in the folder's name and a bare img without a dot do
    // not count.
    for (const char* no : {"/d/a.img2", "/d/a.im", "/d/img", "/d.img/a", "/d/a.001", "/d/aimg"})
        EXPECT_FALSE(IsMarinerArchiveFile(no)) << no;
}

} // namespace
} // namespace halvorin
