/*
 * Tests scanning label bytes for numbers and the end marker, turning two binary label layouts into
 * text within the buffer, and saving a label beside its input. ScanLinesAndSamples writes into
 * variables passed by reference and leaves them alone when it finds no usable value, so the
 * caller's starting values are the defaults. The conversions change the buffer they are given.
 */
#include "errors.h"
#include "labels.h"
#include "rawdata.h"
#include "temp_dir.h"

#include <gtest/gtest.h>
#include <string>

namespace halvorin {
namespace {

RawData FromText(const std::string& text) {
    RawData raw;
    raw.assign(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    return raw;
}

struct ValueCase {
    std::string label;
    int lines; // expected, starting from the default 7
};

class LinesValue : public ::testing::TestWithParam<ValueCase> {};

TEST_P(LinesValue, ReadsDigitsBehindTheEqualsSign) {
    const RawData raw = FromText(GetParam().label);
    // No label in the list names samples, so the 3 must survive; a 7 left in lines shows that no
    // value was taken.
    int samples = 3, lines = 7;
    ScanLinesAndSamples(raw, samples, lines);
    EXPECT_EQ(lines, GetParam().lines);
    EXPECT_EQ(samples, 3);
}

INSTANTIATE_TEST_SUITE_P(
    Labels, LinesValue,
    ::testing::Values(ValueCase{"x LINES = 800\r\n", 800}, ValueCase{"x LINES = 0800\r\n", 800},
                      ValueCase{"x LINES = 8.36\r\n", 836}, ValueCase{"x LINES = -12\r\n", 12},
                      ValueCase{"x LINES = 1056 /* 2 */\r\n", 10562},
                      ValueCase{"x LINES= 800\r\n", 7},          // needs its trailing blank
                      ValueCase{"x LINES =\r\n800\r\n", 7},      // CR ends the value
                      ValueCase{"x LINES = 99999999999\r\n", 7}, // out of range
                      ValueCase{"x LINES = 500\r\n LINES = 800\r\n", 500}, // first wins
                      ValueCase{"x LINES = 800", 800}, // the file's end ends the value
                      ValueCase{"x LINES = ", 7}, ValueCase{"x LINES", 7}, ValueCase{"", 7},
                      ValueCase{"no keyword at all", 7}));

TEST(ScanLinesAndSamples, ReadsSamplesAndFindsTheEndRecord) {
    std::string label(4000, ' ');
    // The text is 22 characters long and replaces as many blanks, so the label stays at 4000
    // bytes; with the 6-byte marker the end is at 4006.
    label.replace(10, 22, " LINE_SAMPLES = 1204\r\n");
    // The literal is split because the hex escape would otherwise swallow the E of END, and the
    // length is given because the text contains zero bytes.
    label += std::string("\x03\x00"
                         "END\x00",
                         6);
    const RawData raw = FromText(label);
    int samples = 0, lines = 0;
    EXPECT_EQ(ScanLinesAndSamples(raw, samples, lines), 4006u);
    EXPECT_EQ(samples, 1204);
    EXPECT_EQ(lines, 0);
}

TEST(ScanLinesAndSamples, EndMarkerOutsideTheWindowIsNotFound) {
    std::string label(19998, ' ');
    label += std::string("\x03\x00"
                         "END\x00",
                         6); // starts inside, ends outside
    const RawData raw = FromText(label);
    int samples = 0, lines = 0;
    // The marker takes bytes 19998 to 20003. The 5 stands for not found, not for the input's size:
    // this label has 20004 bytes, the next one 5.
    EXPECT_EQ(ScanLinesAndSamples(raw, samples, lines), 5u);
    // Cut by the file's end: the missing bytes are not the rest of the marker.
    EXPECT_EQ(ScanLinesAndSamples(FromText(std::string("x\x03\x00"
                                                       "EN",
                                                       5)),
                                  samples, lines),
              5u);
}

TEST(ScanLinesAndSamples, NeverSeesThePreviousFilesBytes) {
    // A worker's buffer keeps a longer file's bytes past the count of a shorter one.
    RawData raw;
    const std::string before = "x LINES = 500\r\n SAMPLE_BITS = 16\r\n";
    raw.assign(reinterpret_cast<const std::uint8_t*>(before.data()), before.size());
    // The same seven bytes as before, so what is left behind them would continue as " = 500"; a
    // scan that ignored the count would read 500 lines and 16 bits.
    raw.assign(reinterpret_cast<const std::uint8_t*>("x LINES"), 7);
    int samples = 0, lines = 7;
    ScanLinesAndSamples(raw, samples, lines);
    EXPECT_EQ(lines, 7);
    EXPECT_EQ(ScanSampleBits(raw), 8);
}

TEST(ScanSampleBits, DefaultsToEight) {
    EXPECT_EQ(ScanSampleBits(FromText("SAMPLE_BITS = 16\r\n")), 16);
    EXPECT_EQ(ScanSampleBits(FromText("nothing here")), 8);
    EXPECT_EQ(ScanSampleBits(FromText("SAMPLE_BITS = none\r\n")), 8);
}

TEST(LabelToText, RecordChainBecomesLines) {
    // Two records, each a two-byte length with the low byte first, its text and a zero byte. The
    // 5, 0 become CR LF, the five characters stay, the zero byte becomes a blank, and the next
    // record starts at byte 8. The length of 14 does not change.
    const std::uint8_t in[] = {5, 0, 'A', '=', '1', ' ', 'B', 0, 3, 0, 'E', 'N', 'D', 0};
    RawData raw;
    raw.assign(in, sizeof in);
    RecordLabelToText(raw, 14);
    const std::string want = "\r\nA=1 B \r\nEND ";
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(raw.data()), 14), want);
}

TEST(LabelToText, NulBytesBecomeLines) {
    // As many bytes come out as went in: 3, 0 become CR LF, ABC stays, and 0, 2, 0 become CR, LF
    // and a blank before XY.
    const std::uint8_t in[] = {3, 0, 'A', 'B', 'C', 0, 2, 0, 'X', 'Y'};
    RawData raw;
    raw.assign(in, sizeof in);
    NulLabelToText(raw, 10);
    const std::string want = "\r\nABC\r\n XY";
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(raw.data()), 10), want);
}

TEST(LabelToText, RecordLengthsPastTheFileChangeNothingOutside) {
    // The length bytes claim 65535, with a single byte of data behind them.
    const std::uint8_t in[] = {0xff, 0xff, 'A'};
    RawData raw;
    raw.assign(in, sizeof in);
    RecordLabelToText(raw, 3); // the claimed record runs far past the data
    EXPECT_EQ(raw.count(), 3u);
    EXPECT_EQ(raw.at(2), 'A');
}

TEST(WriteLabelFile, WritesOnceAndNeverReplaces) {
    test::TempDir dir;
    const auto input = dir / "C1234567.IMQ";
    RawData raw = FromText("first label");
    WriteLabelFile(raw, input, 5);
    EXPECT_NO_THROW(WriteLabelFile(raw, input, 5)) << "our own copy";
    raw = FromText("other label");
    EXPECT_THROW(WriteLabelFile(raw, input, 11), IoError);
    EXPECT_EQ(test::ReadBytes(dir / "C1234567.lbl"),
              std::vector<std::uint8_t>({'f', 'i', 'r', 's', 't'}));
}

TEST(WriteLabelFile, ExistingSideFileInOtherCaseCounts) {
    test::TempDir dir;
    test::WriteText(dir / "C1234567.LBL", "theirs");
    const RawData raw = FromText("ours");
    EXPECT_THROW(WriteLabelFile(raw, dir / "C1234567.IMQ", 4), IoError);
    EXPECT_FALSE(std::filesystem::exists(dir / "C1234567.lbl"));
    EXPECT_EQ(test::ReadBytes(dir / "C1234567.LBL"),
              std::vector<std::uint8_t>({'t', 'h', 'e', 'i', 'r', 's'}));
}

TEST(WriteLabelFile, DoesNotFollowAPlantedLink) {
    test::TempDir dir;
    const auto victim = dir / "victim.txt";
    test::WriteText(victim, "keep");
    // A link planted where the side file goes must never be written through.
    std::filesystem::create_symlink(dir / "missing", dir / "x.lbl");
    const RawData raw = FromText("label");
    EXPECT_THROW(WriteLabelFile(raw, dir / "x.img", 5), IoError) << "kept, and said so";
    // Writing through the link would have created this file.
    EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "x.lbl"));
    EXPECT_EQ(test::ReadBytes(victim), std::vector<std::uint8_t>({'k', 'e', 'e', 'p'}));
}

TEST(WriteLabelFile, UnwritableSideFileNamesThePath) {
    test::TempDir dir;
    // An ordinary file in the folder's place makes creating x.lbl fail whatever rights the user
    // has.
    test::WriteText(dir / "file", "");
    const RawData raw = FromText("label");
    try {
        WriteLabelFile(raw, dir / "file" / "x.img", 5); // a file where a folder should be
        FAIL() << "no error";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("x.lbl"), std::string::npos);
    }
}

} // namespace
} // namespace halvorin
