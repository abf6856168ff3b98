/*
 * Runs the Mariner commands over folder trees in a temporary directory and checks the files left
 * on disk, the counts in the summary and the reports made on the way. MarinerFile builds the
 * inputs, RunCommand finds a command by its id and passes it to ConvertTree, and ExpectPicture
 * reads a PNG back and compares it with the input's bytes. A Recorder gathers the reports and
 * comes back with the summary in one Outcome. Several tests run more than once over one folder,
 * because earlier outputs decide what a later run does.
 */
#include "command.h"
#include "ebcdic.h"
#include "mariner.h"
#include "pipeline/picture_readers.h"
#include "run.h"
#include "temp_dir.h"

#include <gtest/gtest.h>
#include <mutex>
#include <set>
#include <string>

namespace halvorin {
namespace {
namespace fs = std::filesystem;

// A file is a label record followed by one record for each picture line. A line has 832 pixels,
// which start at byte 0 of the record in raw files and at byte 136 in archive files.
constexpr std::size_t kRecord = 968;

// Raw files carry an EBCDIC label ("MARINER" is D4 C1 D9 C9 D5 C5 D9), archive files an
// ASCII one; the label names the mission, as the deletion gate wants;
// the pixel bytes differ with the seed so that no two pictures of a test are alike.
std::vector<std::uint8_t> MarinerFile(std::size_t records, bool raw, int seed) {
    // The vector starts out as zeros, so the label record is NUL behind the seven letters and the
    // label side file must end there.
    std::vector<std::uint8_t> bytes(records * kRecord);
    // Starts behind the label record. The sum wraps at 256: with seed 1 the first byte of the
    // first line record is 0 * 3 + 1 * 5 + 11 = 16, the next one 19.
    for (std::size_t k = kRecord; k < bytes.size(); ++k)
        bytes[k] = static_cast<std::uint8_t>((k % kRecord) * 3 + (k / kRecord) * 5 +
                                             static_cast<std::size_t>(seed) * 11);
    const std::vector<std::uint8_t> label =
        raw ? std::vector<std::uint8_t>{0xD4, 0xC1, 0xD9, 0xC9, 0xD5, 0xC5, 0xD9}
            : std::vector<std::uint8_t>{'M', 'A', 'R', 'I', 'N', 'E', 'R'};
    std::copy(label.begin(), label.end(), bytes.begin());
    return bytes;
}

// The picture's pixels are the file's line bytes at the record offset of its kind.
void ExpectPicture(const fs::path& png, const std::vector<std::uint8_t>& bytes,
                   std::size_t offset) {
    ASSERT_TRUE(fs::exists(png)) << png;
    const test::DecodedPicture picture = test::ReadPng(test::ReadBytes(png));
    // The label record gives no line, so 201 records make 200 lines. The 700-line limit is not
    // applied here, so callers pass at most 701 records.
    const int lines = static_cast<int>(bytes.size() / kRecord - 1);
    ASSERT_EQ(picture.width, 832);
    ASSERT_EQ(picture.height, lines);
    for (int y = 0; y < lines; ++y)
        for (int x = 0; x < 832; ++x)
            ASSERT_EQ(
                picture.pixels[static_cast<std::size_t>(y) * 832 + static_cast<std::size_t>(x)],
                bytes[kRecord * static_cast<std::size_t>(y + 1) + offset +
                      static_cast<std::size_t>(x)])
                << png << " x " << x << " y " << y;
}

std::string Text(const fs::path& path) {
    const auto bytes = test::ReadBytes(path);
    return {bytes.begin(), bytes.end()};
}

// Collects the reports of a run. With several jobs the callbacks may come from more than one
// thread, so each takes the mutex; the tests read the fields without it, after RunCommand has
// returned.
class Recorder : public RunObserver {
  public:
    void fileStarted(const FileStarted& file) override {
        std::lock_guard lock(mutex_);
        // Gives the full path and then text such as " (1 von 10)"; CaptionsCountEveryListedFile
        // compares the whole string.
        captions.push_back(file.path.string() + " (" + std::to_string(file.number) + " von " +
                           std::to_string(file.total) + ")");
    }
    void pictureWritten(const fs::path& picture, const Bitmap&) override {
        std::lock_guard lock(mutex_);
        pictures.insert(picture);
    }
    void fileProblem(const FileProblem& problem) override {
        std::lock_guard lock(mutex_);
        problems.push_back(problem);
        // An incomplete file still gets its picture, so it is kept in problems but left out of
        // failures.
        if (problem.problem != Problem::Incomplete)
            failures.push_back(problem.path.filename().string() + ": " + problem.detail);
    }
    std::vector<std::string> captions;
    std::set<fs::path> pictures;
    std::vector<FileProblem> problems;
    std::vector<std::string> failures;

  private:
    std::mutex mutex_;
};

struct Outcome {
    RunSummary summary;
    Recorder recorder;
};

std::unique_ptr<Outcome> RunCommand(const char* id, const fs::path& start, RunOptions options = {},
                                    unsigned jobs = 2) {
    const Command* command = FindCommand(id);
    EXPECT_NE(command, nullptr) << id;
    // Recorder holds a mutex and so can be neither copied nor moved; the Outcome lives on the heap
    // and the pointer is returned.
    auto outcome = std::make_unique<Outcome>();
    RunControl control;
    control.setOptions(options);
    RunSettings settings;
    settings.jobs = jobs;
    outcome->summary = ConvertTree(*command, start, settings, control, outcome->recorder);
    return outcome;
}

// Lists folders as well as files, at every depth and relative to the given folder. A set makes two
// listings comparable although the iterator's order is unspecified.
std::set<std::string> Names(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        names.insert(fs::relative(entry.path(), folder).string());
    return names;
}

TEST(MarinerCommands, RowsAsTheMenuNamesThem) {
    struct Row {
        const char* id;
        const char* caption;
        Target target;
        const char* mask;
    };
    for (const Row& row :
         {Row{"mariner9-pds", "Mariner 9 &PDS Daten", Target::Mars, "????????.img"},
          Row{"mariner9-raw", "&Mariner 9 Rohdaten", Target::Mars, "mme_0*.*"},
          Row{"mariner10", "Mariner &10", Target::VenusMercury, "mve_0*.*"}}) {
        const Command* c = FindCommand(row.id);
        ASSERT_NE(c, nullptr) << row.id;
        EXPECT_EQ(c->caption, row.caption);
        EXPECT_EQ(c->target, row.target);
        // Comparing the whole vector also pins that a command has a single mask. The raw masks end
        // in *.*, so a later run lists its own pictures and labels.
        EXPECT_EQ(c->masks, std::vector<std::string>{row.mask});
        EXPECT_TRUE(c->skipPathsContainingExtension);
        EXPECT_FALSE(c->decompress);
        EXPECT_EQ(c->maxInputSize, kMaxMarinerFile);
    }
}

TEST(MarinerCommands, RawRunNamesOutputsWithoutTheDotAndASecondRunConvertsNothing) {
    test::TempDir dir;
    const auto a = MarinerFile(201, true, 1);
    const auto b = MarinerFile(2, true, 2);
    const auto c = MarinerFile(7, true, 3);
    const auto d = MarinerFile(3, true, 4);
    test::WriteBytes(dir / "mme_0123.001", a);
    test::WriteBytes(dir / "MME_0124.002", b);
    test::WriteBytes(dir / "sub" / "mme_0125.1", c);
    test::WriteBytes(dir / "sub" / "mme_0126.0001", d);
    test::WriteBytes(dir / "mme_0123.img", MarinerFile(2, false, 5)); // the archive command's
    test::WriteBytes(dir / "mve_0001.001", MarinerFile(2, true, 6));  // Mariner 10's

    const auto first = RunCommand("mariner9-raw", dir.path());
    // The mask mme_0*.* takes the four raw files and mme_0123.img, but not the mve file. The .img
    // counts as a listed file, yet gives neither a picture nor a failure.
    EXPECT_EQ(first->summary.files, 5u);
    EXPECT_EQ(first->summary.pictures, 4u);
    EXPECT_EQ(first->summary.failed, 0u) << ::testing::PrintToString(first->recorder.failures);
    ExpectPicture(dir / "mme_0123001.png", a, 0);
    ExpectPicture(dir / "MME_0124002.png", b, 0);
    ExpectPicture(dir / "sub" / "mme_01251.png", c, 0);
    ExpectPicture(dir / "sub" / "mme_01260001.png", d, 0);
    EXPECT_EQ(Text(dir / "mme_0123001.lbl"), "MARINER");
    EXPECT_EQ(Text(dir / "MME_0124002.lbl"), "MARINER");
    EXPECT_EQ(Text(dir / "sub" / "mme_01260001.lbl"), "MARINER");
    EXPECT_FALSE(fs::exists(dir / "mme_0123.png")); // the archive file was passed over
    EXPECT_FALSE(fs::exists(dir / "mve_0001001.png"));

    // Pictures and label side files now match the mask too; none of them is a raw file,
    // and the raw files have their pictures.
    const auto before = Names(dir.path());
    const auto second = RunCommand("mariner9-raw", dir.path());
    // The five files of the first run plus its four pictures and four labels.
    EXPECT_EQ(second->summary.files, 13u);
    EXPECT_EQ(second->summary.pictures, 0u);
    EXPECT_EQ(second->summary.failed, 0u);
    EXPECT_TRUE(second->recorder.pictures.empty());
    EXPECT_EQ(Names(dir.path()), before);
    // Outputs are counted in the total, but no start is reported for them.
    for (const std::string& caption : second->recorder.captions) {
        EXPECT_EQ(caption.find(".png ("), std::string::npos) << caption;
        EXPECT_EQ(caption.find(".lbl ("), std::string::npos) << caption;
    }
}

TEST(MarinerCommands, EarlierPicturesBesideRawFilesAreNotMadeAgain) {
    // Pictures and labels of an earlier run (any spelling) lie beside the raw files: only
    // the raw file without a picture is converted, and no earlier file is touched.
    test::TempDir dir;
    test::WriteBytes(dir / "mve_0001.001", MarinerFile(2, true, 1));
    test::WriteBytes(dir / "mve_0002.002", MarinerFile(2, true, 2));
    const auto fresh = MarinerFile(3, true, 3);
    test::WriteBytes(dir / "mve_0003.003", fresh);
    test::WriteText(dir / "mve_0001001.png", "earlier picture");
    test::WriteText(dir / "mve_0001001.lbl", "earlier label");
    // Upper case must count as the picture of mve_0002.002 too, otherwise the run would make a
    // second one beside it.
    test::WriteText(dir / "MVE_0002002.PNG", "earlier picture, upper case");
    test::WriteText(dir / "mve_0002002.jpg", "earlier jpg");
    // Order matters: the run with one job makes the one picture still wanted, that of
    // mve_0003.003, and the run with two jobs then finds nothing to do.
    for (unsigned jobs : {1u, 2u}) {
        const auto outcome = RunCommand("mariner10", dir.path(), {}, jobs);
        EXPECT_EQ(outcome->summary.failed, 0u);
        EXPECT_EQ(outcome->summary.pictures, jobs == 1 ? 1u : 0u);
    }
    EXPECT_EQ(Text(dir / "mve_0001001.png"), "earlier picture");
    EXPECT_EQ(Text(dir / "mve_0001001.lbl"), "earlier label");
    EXPECT_EQ(Text(dir / "MVE_0002002.PNG"), "earlier picture, upper case");
    EXPECT_FALSE(fs::exists(dir / "mve_0002002.lbl")); // not decoded at all
    ExpectPicture(dir / "mve_0003003.png", fresh, 0);
}

TEST(MarinerCommands, CaptionsCountEveryListedFile) {
    // Ten listed files, four of them no raw files: the others' captions still count to ten.
    test::TempDir dir;
    for (const char* name : {"mme_0001.001", "mme_0002.002", "mme_0003.003", "mme_0004.004",
                             "mme_0005.005", "mme_0006.006"})
        test::WriteBytes(dir / name, MarinerFile(2, true, 0));
    for (const char* name : {"mme_0001.txt", "mme_0003.img", "mme_0004.", "mme_0005.x1"})
        test::WriteText(dir / name, "not a raw file");
    // One job keeps the reports in list order, which the comparison of the whole vector needs.
    const auto outcome = RunCommand("mariner9-raw", dir.path(), {}, 1);
    EXPECT_EQ(outcome->summary.files, 10u);
    EXPECT_EQ(outcome->summary.pictures, 6u);
    // The list is in name order, so the files passed over take the numbers absent here:
    // mme_0001.txt is 2, mme_0003.img 5, the name with the bare dot 6 and mme_0005.x1 9.
    const std::vector<std::string> want = {
        (dir / "mme_0001.001").string() + " (1 von 10)",
        (dir / "mme_0002.002").string() + " (3 von 10)",
        (dir / "mme_0003.003").string() + " (4 von 10)",
        (dir / "mme_0004.004").string() + " (7 von 10)",
        (dir / "mme_0005.005").string() + " (8 von 10)",
        (dir / "mme_0006.006").string() + " (10 von 10)",
    };
    EXPECT_EQ(outcome->recorder.captions, want);
}

TEST(MarinerCommands, OneNewPictureFormatPerRun) {
    test::TempDir dir;
    test::WriteBytes(dir / "mme_0123.001", MarinerFile(2, true, 1));
    RunOptions options;
    options.jpg = options.png = true;
    // JPG comes first when both formats are on. The next run finds it and makes the PNG, and the
    // third finds both and makes nothing.
    EXPECT_EQ(RunCommand("mariner9-raw", dir.path(), options)->summary.pictures, 1u);
    EXPECT_TRUE(fs::exists(dir / "mme_0123001.jpg"));
    EXPECT_FALSE(fs::exists(dir / "mme_0123001.png"));
    EXPECT_EQ(RunCommand("mariner9-raw", dir.path(), options)->summary.pictures, 1u);
    EXPECT_TRUE(fs::exists(dir / "mme_0123001.png"));
    EXPECT_EQ(RunCommand("mariner9-raw", dir.path(), options)->summary.pictures, 0u);
}

TEST(MarinerCommands, NoFormatWhoseExtensionTheFolderPathHolds) {
    // Below a folder named x.png no PNG is made; the JPG still is.
    for (const char* id : {"mariner9-raw", "mariner9-pds"}) {
        test::TempDir dir;
        const bool raw = std::string(id) == "mariner9-raw";
        const fs::path input = dir / "x.png" / (raw ? "mme_0123.001" : "mr9a0001.img");
        test::WriteBytes(input, MarinerFile(2, raw, 1));
        RunOptions options;
        options.jpg = options.png = true;
        EXPECT_EQ(RunCommand(id, dir.path(), options)->summary.pictures, 1u) << id;
        // A second run would make the PNG if it had just been put off, as in
        // OneNewPictureFormatPerRun; zero pictures show that it is ruled out here.
        EXPECT_EQ(RunCommand(id, dir.path(), options)->summary.pictures, 0u) << id;
        const fs::path base = raw ? dir / "x.png" / "mme_0123001" : dir / "x.png" / "mr9a0001";
        EXPECT_TRUE(fs::exists(base.string() + ".jpg")) << id;
        EXPECT_FALSE(fs::exists(base.string() + ".png")) << id;
    }
}

TEST(MarinerCommands, ADotInTheNameStaysInTheOutputBase) {
    test::TempDir dir;
    const auto bytes = MarinerFile(4, true, 1);
    test::WriteBytes(dir / "mme_0.a.001", bytes);
    // Shares the part before the first dot with the other file. If the base were cut there, both
    // would aim at mme_0.png.
    test::WriteBytes(dir / "mme_0.b.001", MarinerFile(2, true, 2));
    const auto outcome = RunCommand("mariner9-raw", dir.path());
    EXPECT_EQ(outcome->summary.pictures, 2u);
    ExpectPicture(dir / "mme_0.a001.png", bytes, 0);
    EXPECT_TRUE(fs::exists(dir / "mme_0.a001.lbl"));
    EXPECT_TRUE(fs::exists(dir / "mme_0.b001.png"));
    EXPECT_FALSE(fs::exists(dir / "mme_0.png"));
}

TEST(MarinerCommands, ArchiveRunConvertsImgFilesOfAnyCase) {
    test::TempDir dir;
    const auto a = MarinerFile(201, false, 1);
    const auto b = MarinerFile(5, false, 2);
    test::WriteBytes(dir / "mr9a0001.img", a);
    test::WriteBytes(dir / "deep" / "MR9A0002.IMG", b);
    // One byte short of two records, 2 * 968 = 1936. The name has the eight characters the mask
    // asks for, so the file is listed and then refused.
    test::WriteBytes(dir / "mr9short.img", std::vector<std::uint8_t>(1935, 'x'));
    test::WriteBytes(dir / "mme_0123.001", MarinerFile(2, true, 3)); // the raw commands'
    const auto outcome = RunCommand("mariner9-pds", dir.path());
    EXPECT_EQ(outcome->summary.files, 3u);
    EXPECT_EQ(outcome->summary.pictures, 2u);
    // Too short for a label record and a line: no Mariner file, so not drawn.
    EXPECT_EQ(outcome->summary.notProduct, 1u);
    ASSERT_EQ(outcome->recorder.failures.size(), 1u);
    EXPECT_NE(outcome->recorder.failures[0].find("mr9short.img"), std::string::npos);
    ExpectPicture(dir / "mr9a0001.png", a, 136);
    ExpectPicture(dir / "deep" / "MR9A0002.png", b, 136);
    EXPECT_EQ(Text(dir / "deep" / "MR9A0002.lbl"), "MARINER");
    EXPECT_FALSE(fs::exists(dir / "mr9short.png"));
    EXPECT_FALSE(fs::exists(dir / "mr9short.lbl"));
    EXPECT_FALSE(fs::exists(dir / "mme_0123001.png"));
}

TEST(MarinerCommands, RawFileGoesOnlyAfterACompletePicture) {
    // A full 700-line frame goes. A file cut inside a line record gives a picture of its
    // whole lines, reported as incomplete, and stays; a file too short for a line stays.
    test::TempDir dir;
    test::WriteBytes(dir / "mme_0123.001", MarinerFile(701, true, 1));
    auto cut = MarinerFile(4, true, 2);
    // Four whole records and 500 bytes of a fifth: three lines can be drawn, the fourth is cut.
    cut.resize(cut.size() + 500, 0x55);
    test::WriteBytes(dir / "mme_0125.001", cut);
    test::WriteBytes(dir / "mme_0124.001", std::vector<std::uint8_t>(100, 0x40));
    RunOptions options;
    options.deleteRaw = true;
    const auto outcome = RunCommand("mariner9-raw", dir.path(), options);
    // The picture of the cut file is counted under incomplete and not here, although it is
    // written.
    EXPECT_EQ(outcome->summary.pictures, 1u);
    EXPECT_EQ(outcome->summary.incomplete, 1u);
    EXPECT_EQ(outcome->summary.notProduct, 1u);
    EXPECT_TRUE(fs::exists(dir / "mme_0123001.png"));
    EXPECT_FALSE(fs::exists(dir / "mme_0123.001"));
    cut.resize(4 * kRecord);
    ExpectPicture(dir / "mme_0125001.png", cut, 0);
    EXPECT_TRUE(fs::exists(dir / "mme_0125.001"));
    EXPECT_TRUE(fs::exists(dir / "mme_0124.001"));
    bool reported = false;
    // Two jobs may report in either order and other problems may stand beside this one, so the
    // entry is searched for by kind and path.
    for (const FileProblem& p : outcome->recorder.problems)
        reported |= p.problem == Problem::Incomplete && p.path == dir / "mme_0125.001";
    EXPECT_TRUE(reported);
}

TEST(MarinerCommands, FilesPastTheCapAreRefusedAsTooLarge) {
    test::TempDir dir;
    // One byte past the limit. The file is reported as too large, and neither a picture nor a
    // label may be left.
    test::WriteBytes(dir / "mve_0001.001", std::vector<std::uint8_t>(kMaxMarinerFile + 1, 7));
    const auto outcome = RunCommand("mariner10", dir.path());
    EXPECT_EQ(outcome->summary.failed, 1u);
    ASSERT_EQ(outcome->recorder.problems.size(), 1u);
    EXPECT_EQ(outcome->recorder.problems[0].problem, Problem::TooLarge);
    EXPECT_FALSE(fs::exists(dir / "mve_0001001.png"));
    EXPECT_FALSE(fs::exists(dir / "mve_0001001.lbl"));
}

} // namespace
} // namespace halvorin
