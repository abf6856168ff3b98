// Label values a keyword cannot take, edited into real and built frames.
#include "damaged_files.h"
#include "recognise.h"
#include "run.h"
#include "temp_dir.h"
#include "test_locations.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <tuple>
#include <vector>
namespace halvorin {
namespace {
namespace fs = std::filesystem;
using namespace test::damaged;

// Real frames (and built ones where no sample is kept) with one label value edited. 0 is a
// size the decoder's own checks refuse; a negative or real value the label reader refuses,
// naming the keyword: before, "-5" read as 5 and "1e9" as 19 or 1, and drew a picture.
struct EditedLabel {
    const char* command;
    const char* name;    // a name the command's masks match
    const char* keyword; // the keyword the error names
    // The file with the value edited; nothing when its sample is absent.
    std::function<std::optional<std::vector<std::uint8_t>>(const std::string&)> file;
};

// The sample with `item` (its first occurrence) given `value`, blanks filling the rest of
// the old value so that nothing behind it moves.
std::function<std::optional<std::vector<std::uint8_t>>(const std::string&)>
EditedSample(const char* sample, std::string item, std::string keyword) {
    return [=](const std::string& value) -> std::optional<std::vector<std::uint8_t>> {
        const fs::path path = halvorin::test::SamplesDir() / sample;
        if (!fs::exists(path)) return std::nullopt;
        std::vector<std::uint8_t> bytes = test::ReadBytes(path);
        std::string edited = keyword + value;
        if (edited.size() > item.size()) return std::nullopt;
        edited.resize(item.size(), ' ');
        const auto at = std::search(bytes.begin(), bytes.end(), item.begin(), item.end());
        if (at == bytes.end()) return std::nullopt;
        std::copy(edited.begin(), edited.end(), at);
        return bytes;
    };
}

std::vector<EditedLabel> EditedLabels() {
    return {
        {"cassini", "N1489034146_2.IMG", "NL",
         EditedSample("cassini/N1489034146_2.IMG", "  NL=1024", "  NL=")},
        {"cassini", "N1727539187_1.IMG", "NS",
         EditedSample("cassini/N1727539187_1.IMG", "  NS=1024", "  NS=")},
        {"voyager-cleaned", "c1234567CLEANED.img", "NL",
         EditedSample("voyager_vicar/V1NA_0946940_CLEAN.vic.ressar77", "  NL=800", "  NL=")},
        {"mgs", "FHA01118.IMG", "LINES",
         EditedSample("mgs/FHA01118.IMG", "LINES = 3200", "LINES = ")},
        {"messenger", "EN0001426030M.IMG", "LINE_SAMPLES",
         EditedSample("messenger/EN0001426030M_truncated.IMG", "LINE_SAMPLES = 128",
                      "LINE_SAMPLES = ")},
        {"viking-dtm", "m1.img", "LINE_SAMPLES",
         [](const std::string& value) -> std::optional<std::vector<std::uint8_t>> {
             return Joined(Records({"PDS_VERSION_ID = PDS3", "OBJECT = IMAGE", "  LINES = 2",
                                    "  LINE_SAMPLES = " + value, "  SAMPLE_BITS = 8",
                                    "END_OBJECT = IMAGE", "END"}),
                           64, 9);
         }},
        {"viking-lander", "ABCDEFG.sun", "LINES",
         [](const std::string& value) -> std::optional<std::vector<std::uint8_t>> {
             return Joined(Text(" LINES = " + value + "\r\n LINE_SAMPLES = 4\r\nEND\r\n"), 64, 9);
         }},
    };
}

class EditedLabelValues : public ::testing::TestWithParam<EditedLabel> {};

TEST_P(EditedLabelValues, FailTheFileNamingTheKeyword) {
    const EditedLabel& c = GetParam();
    const Command& command = *FindCommand(c.command);
    for (const std::string value : {"0", "-5", "1e9", "8.5"}) {
        SCOPED_TRACE(value);
        const auto bytes = c.file(value);
        if (!bytes) GTEST_SKIP() << "no sample";
        test::TempDir dir;
        const fs::path input = dir / c.name;
        test::WriteBytes(input, *bytes);
        RawData raw;
        Bitmap bitmap(800, 800, PixelFormat::Grey8);
        BrightnessRange range;
        DecodeContext context{raw, bitmap, range, false,
                              command.outputBase ? command.outputBase(input) : input};
        try {
            DecodeFile(command, input, context);
            ADD_FAILURE() << "drawn";
        } catch (const LabelValueError& e) {
            EXPECT_NE(value, "0") << e.what();
            EXPECT_EQ(e.keyword(), c.keyword);
            EXPECT_EQ(e.value(), value);
        } catch (const DecodeError& e) {
            EXPECT_EQ(value, "0") << e.what();
        }
        // Recognition reads the same label first and must take it without throwing.
        RawData head;
        EXPECT_NO_THROW(RecogniseProduct(Commands(), input, head));
    }
}

INSTANTIATE_TEST_SUITE_P(Labels, EditedLabelValues, ::testing::ValuesIn(EditedLabels()),
                         [](const ::testing::TestParamInfo<EditedLabel>& param) {
                             std::string name =
                                 std::string(param.param.command) + "_" + param.param.keyword;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

// What the run makes of it: the file failed with the keyword named, and "delete raw data"
// keeps it.
class Problems : public RunObserver {
  public:
    void fileProblem(const FileProblem& problem) override {
        std::lock_guard lock(mutex_);
        details.push_back(problem.detail);
    }
    std::vector<std::string> details;

  private:
    std::mutex mutex_;
};

TEST(EditedLabelValues, TheRunReportsTheKeywordAndKeepsTheRawFile) {
    const auto bytes = EditedSample("cassini/N1489034146_2.IMG", "  NL=1024", "  NL=")("1e9");
    if (!bytes) GTEST_SKIP() << "no sample";
    test::TempDir dir;
    const fs::path input = dir / "N1489034146_2.IMG";
    test::WriteBytes(input, *bytes);
    RunControl control;
    control.setOptions(RunOptions{false, false, true, true, false});
    Problems observer;
    RunSettings settings;
    settings.jobs = 1;
    const RunSummary summary =
        ConvertTree(*FindCommand("cassini"), dir.path(), settings, control, observer);
    EXPECT_EQ(summary.failed, 1u);
    EXPECT_EQ(summary.deleted, 0u);
    ASSERT_EQ(observer.details.size(), 1u);
    EXPECT_NE(observer.details[0].find("NL = 1e9"), std::string::npos) << observer.details[0];
    EXPECT_TRUE(fs::exists(input));
}

} // namespace
} // namespace halvorin
