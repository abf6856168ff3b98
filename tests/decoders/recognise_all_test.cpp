// "Alles erkennen": which product each kind of file is taken for, and that a run over a
// mixed tree writes exactly what each product's own command writes over its own files.
#include "decoders.h"
#include "decompression_record.h"
#include "find_files.h"
#include "imq/test_encoder.h"
#include "pds_fixtures.h"
#include "product_fixtures.h"
#include "rawdata.h"
#include "recognise.h"
#include "run.h"
#include "temp_dir.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace halvorin {
namespace {

// A first pass's record names the .imq's device and inode, which two trees never share.
std::vector<std::uint8_t> WithoutFileIds(const std::vector<std::uint8_t>& bytes) {
    const imq::FoundRecord found = imq::FindRecord(bytes);
    if (found.state != imq::RecordState::Present) return bytes;
    imq::DecompressionRecord record = found.record;
    record.imqDevice = 0;
    record.imqInode = 0;
    return imq::WithRecord(bytes, record).value_or(bytes);
}

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using test::TempDir;

using namespace test::product;

// ---------------------------------------------------------------- a run over a mixed tree

// Every file below root, by its path relative to root.
using Tree = std::map<std::string, Bytes>;

Tree Snapshot(const fs::path& root) {
    Tree tree;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file())
            tree[fs::relative(entry.path(), root).string()] = test::ReadBytes(entry.path());
    return tree;
}

// What a run changed: files it wrote (new or different) and files it deleted.
struct Changes {
    Tree written;
    std::set<std::string> deleted;
};

Changes Compare(const Tree& before, const Tree& after) {
    Changes changes;
    for (const auto& [name, bytes] : after) {
        const auto was = before.find(name);
        if (was == before.end() || was->second != bytes) changes.written[name] = bytes;
    }
    for (const auto& [name, bytes] : before)
        if (!after.contains(name)) changes.deleted.insert(name);
    return changes;
}

class Reports : public RunObserver {
  public:
    void fileProblem(const FileProblem& problem) override {
        std::lock_guard lock(mutex_);
        problems.push_back(problem);
    }
    std::mutex mutex_;
    std::vector<FileProblem> problems;
};

RunSummary RunCommand(const std::string& id, const fs::path& root, const RunOptions& options,
                      Reports* reports = nullptr) {
    RunControl control;
    control.setOptions(options);
    RunSettings settings;
    settings.jobs = 2;
    RunObserver quiet;
    return ConvertTree(*FindCommand(id), root, settings, control,
                       reports ? static_cast<RunObserver&>(*reports) : quiet);
}

// One product's files in a mixed tree, and the commands that convert them, in order.
struct Product {
    std::vector<std::string> commands;
    std::vector<std::pair<std::string, Bytes>> files; // relative path, content
};

// Writes every product's files into one tree and runs "auto" over it; then, for each
// product alone, its own files into a tree of their own and its commands over them. The
// auto run must write and delete exactly what the products' own runs did together.
void ExpectAutoDoesWhatEachCommandDoes(const std::vector<Product>& products,
                                       const std::vector<std::pair<std::string, Bytes>>& others,
                                       const RunOptions& options) {
    // The same files in every tree, times included: a decompression's record names them.
    const auto when = fs::file_time_type::clock::now();
    const auto write = [&](const fs::path& path, const Bytes& bytes) {
        test::WriteBytes(path, bytes);
        fs::last_write_time(path, when);
    };
    TempDir mixed;
    for (const Product& product : products)
        for (const auto& [name, bytes] : product.files) write(mixed / name, bytes);
    for (const auto& [name, bytes] : others) test::WriteBytes(mixed / name, bytes);
    const Tree before = Snapshot(mixed.path());
    RunCommand("auto", mixed.path(), options);
    const Changes byAuto = Compare(before, Snapshot(mixed.path()));

    Changes expected;
    for (const Product& product : products) {
        TempDir own;
        for (const auto& [name, bytes] : product.files) write(own / name, bytes);
        const Tree ownBefore = Snapshot(own.path());
        for (const std::string& id : product.commands) RunCommand(id, own.path(), options);
        const Changes changes = Compare(ownBefore, Snapshot(own.path()));
        for (const auto& [name, bytes] : changes.written) {
            EXPECT_FALSE(expected.written.contains(name)) << name << " written by two products";
            expected.written[name] = bytes;
        }
        expected.deleted.insert(changes.deleted.begin(), changes.deleted.end());
    }
    EXPECT_FALSE(expected.written.empty());
    std::set<std::string> autoNames, expectedNames;
    for (const auto& entry : byAuto.written) autoNames.insert(entry.first);
    for (const auto& entry : expected.written) expectedNames.insert(entry.first);
    EXPECT_EQ(autoNames, expectedNames);
    for (const auto& [name, bytes] : expected.written) {
        const auto got = byAuto.written.find(name);
        if (got != byAuto.written.end()) {
            EXPECT_TRUE(WithoutFileIds(got->second) == WithoutFileIds(bytes)) << name << " differs";
        }
    }
    EXPECT_EQ(byAuto.deleted, expected.deleted);
}

std::vector<Product> FixtureProducts() {
    const Bytes lander = LanderChannel(5);
    return {
        {{"cassini"}, {{"outer/N0001.img", CassiniFrame()}}},
        {{"galileo"}, {{"outer/1234.img", GalileoFrame()}}},
        {{"voyager-cleaned"}, {{"outer/c0001CLEANED.img", VoyagerCleanedFrame()}}},
        {{"mgs"}, {{"mars/m0100123.img", MgsFrame()}}},
        {{"messenger"}, {{"mercury/EN0001.IMG", MessengerFrame()}}},
        {{"pathfinder"}, {{"mars/i0001.img", PathfinderFrame()}}},
        {{"mariner9-pds"}, {{"mars/mr9a0001.img", MarinerFile(false)}}},
        {{"mariner9-raw"}, {{"mars/raw/mme_0123.001", MarinerFile(true)}}},
        {{"mariner10"}, {{"venus/mve_0042.123", MarinerFile(true)}}},
        {{"viking-dtm"}, {{"mars/dtm/s1234567.img", DtmFrame()}}},
        {{"viking-lander"}, {{"lander/abcdefg.sun", LanderChannel(2)}}},
        {{"viking-lander-colour"},
         {{"lander/hijklmn.grn", lander},
          {"lander/hijklmn.red", LanderChannel(6)},
          {"lander/hijklmn.blu", LanderChannel(7)}}},
        {{"giotto"},
         {{"comet/h1.lbl", Text(GiottoLabel("MISSION_NAME = GIOTTO"))},
          {"comet/H1.IMG", Pattern(6)}}},
        {{"voyager-pass1", "voyager-pass2"},
         {{"outer/imq/c1234567.imq", CompressedImage(imq::Mission::Voyager)}}},
        {{"viking-orbiter-pass1", "viking-orbiter-pass2"},
         {{"mars/imq/f123a45.imq", CompressedImage(imq::Mission::VikingOrbiter)}}},
        // Labelled images no mission product claims: the other missions' readers.
        {{"generic"},
         {{"other/v.vic", Cat(test::VicarLabel(400, "FORMAT='BYTE'  RECSIZE=6  NL=3  NS=4  NLB=0  "
                                                    "NBB=2"),
                              Pattern(18))},
          {"other/x.img", UnnamedPdsFrame()}}},
    };
}

// Files no product's command should touch, under names some product's mask lets in.
std::vector<std::pair<std::string, Bytes>> NotProducts() {
    return {{"junk/readme.lbl", Text("notes, not a label\n")},
            {"junk/c9.xxx", Pattern(999)},
            {"junk/N1.img", {}}};
}

TEST(RecogniseAll, WritesWhatEachProductsCommandWritesOverItsOwnFiles) {
    RunOptions options;
    ExpectAutoDoesWhatEachCommandDoes(FixtureProducts(), NotProducts(), options);
}

// Deletion follows each product's rules too: companions (".imq" behind a second pass),
// nothing for an incomplete image, and the colour frame's channels stay with its green.
TEST(RecogniseAll, DeletesWhatEachProductsCommandDeletes) {
    RunOptions options;
    options.deleteRaw = true;
    options.jpg = true;
    ExpectAutoDoesWhatEachCommandDoes(FixtureProducts(), NotProducts(), options);
}

// A listed file another product's deletion took along (a second pass deletes the
// compressed original) has nothing left to convert: not a failure.
TEST(RecogniseAll, AFileGoneSinceTheSearchIsPassedOver) {
    TempDir dir;
    RawData head;
    EXPECT_EQ(RecogniseProduct(Commands(), dir / "c1234567.imq", head), nullptr);
}

TEST(RecogniseAll, PassesOverFilesOfNoProductSilently) {
    TempDir dir;
    for (const auto& [name, bytes] : NotProducts()) test::WriteBytes(dir / name, bytes);
    test::WriteText(dir / "junk/table.tab", "1,2,3\n");
    Reports reports;
    const RunSummary summary = RunCommand("auto", dir.path(), RunOptions{}, &reports);
    EXPECT_EQ(summary.failed, 0u);
    EXPECT_EQ(summary.pictures, 0u);
    EXPECT_TRUE(reports.problems.empty());
    // Only names some product's mask lets in are listed (the ".tab" is not).
    EXPECT_EQ(summary.files, NotProducts().size());
}

TEST(RecogniseAll, AFailuresReasonNamesTheProductTheFileWasTakenFor) {
    TempDir dir;
    test::WriteBytes(dir / "N0001.img", CassiniFrame("99999999")); // NL beyond every cap
    test::WriteBytes(dir / "EN0001.IMG",
                     Cut(MessengerFrame(), MessengerFrame().size() - 5)); // cut short
    Reports reports;
    const RunSummary summary = RunCommand("auto", dir.path(), RunOptions{}, &reports);
    EXPECT_EQ(summary.failed, 1u);
    EXPECT_EQ(summary.incomplete, 1u);
    std::map<std::string, std::pair<Problem, std::string>> byFile;
    for (const FileProblem& p : reports.problems)
        byFile[p.path.filename().string()] = {p.problem, p.product};
    EXPECT_EQ(byFile["N0001.img"], std::make_pair(Problem::NoImage, std::string("cassini")));
    EXPECT_EQ(byFile["EN0001.IMG"], std::make_pair(Problem::Incomplete, std::string("messenger")));
}

TEST(RecogniseAll, ARunOfOneCommandNamesNoProduct) {
    TempDir dir;
    test::WriteBytes(dir / "N0001.img", CassiniFrame("99999999"));
    Reports reports;
    RunCommand("cassini", dir.path(), RunOptions{}, &reports);
    ASSERT_EQ(reports.problems.size(), 1u);
    EXPECT_EQ(reports.problems[0].product, "");
}

// Its masks are the products' extensions: every name a product's menu command lists is
// listed, and any other name of the same extension.
TEST(RecogniseAll, IsListedFirstWithEveryProductsExtensions) {
    const Command& all = Commands().front();
    EXPECT_EQ(all.id, "auto");
    EXPECT_EQ(all.caption, "Alles &erkennen");
    for (const Command& command : Commands()) {
        if (&command == &all) continue;
        EXPECT_TRUE(command.recognise) << command.id << " has no recogniser";
        for (const std::string& mask : AutoMasks(command))
            EXPECT_NE(std::find(all.masks.begin(), all.masks.end(), mask), all.masks.end()) << mask;
    }
}

// Each mask's name part becomes "*", its extension (wildcards and all) is kept.
TEST(RecogniseAll, AutoMasksKeepOnlyTheExtension) {
    Command command;
    command.masks = {"?????.img", "N*.img", "???????.bb?", "mme_0*.*", "c*CLEANED.img", "README"};
    EXPECT_EQ(AutoMasks(command), (std::vector<std::string>{"*.img", "*.bb?", "*.*", "*"}));
}

// The menu's name filters are not asked, only an extension filter: Mariner's numbered
// frames under any name, never its label side files.
TEST(RecogniseAll, CandidatesByExtensionNotByTheMenusNames) {
    const auto candidate = [](const char* id, const char* name) {
        return AutoCandidate(*FindCommand(id), fs::path("/a") / name);
    };
    EXPECT_TRUE(candidate("galileo", "C0003061900R.IMG"));
    EXPECT_TRUE(candidate("cassini", "frame.img"));
    EXPECT_TRUE(candidate("mariner10", "frame.017"));
    EXPECT_FALSE(candidate("mariner10", "frame.lbl"));
    EXPECT_TRUE(candidate("viking-lander", "lander_frame.BB3"));
    EXPECT_FALSE(candidate("galileo", "C0003061900R.lbl"));
    EXPECT_TRUE(AnyAutoCandidate(Commands(), "/a/x.imq"));
    EXPECT_FALSE(AnyAutoCandidate(Commands(), "/a/table.tab"));
}

// ---------------------------------------------------------------- real files

// Every sample, copied under its real name and, where it is a product's, under the name
// the product's command looks for.
struct SampleProduct {
    std::vector<std::string> commands; // empty: the file is no product's
    const char* source;                // below the samples folder
    const char* expectedName;          // "": its real name is the one
};

// Whether a product's own commands list the file under its archive name. One they do
// not (Galileo's C0003061900R.IMG) is still its product's in "Alles erkennen", but no own
// run writes what that makes of it: recognise_names_test.cpp sweeps those names.
bool ListedUnderItsArchiveName(const SampleProduct& s) {
    const std::string name = fs::path(s.source).filename().string();
    return s.commands.empty() ||
           std::any_of(s.commands.begin(), s.commands.end(), [&](const std::string& id) {
               const Command& command = *FindCommand(id);
               const bool named =
                   std::any_of(command.masks.begin(), command.masks.end(),
                               [&](const std::string& mask) { return MatchesMask(name, mask); });
               return named && (!command.nameFilter || command.nameFilter(name, PlainDisk()));
           });
}

const SampleProduct kSamples[] = {
    {{"cassini"}, "cassini/N1489034146_2.IMG", ""},
    {{"cassini"}, "cassini/N1727539187_1.IMG", ""},
    {{"cassini"}, "cassini/N1488210398_2.IMG", ""},
    {{"cassini"}, "cassini/N1472853667_1.cropped.img", ""},
    {{"cassini"}, "cassini/W1472855646_5.cropped.img", ""},
    {{"galileo"}, "galileo/6300r.img", ""},
    {{"galileo"}, "galileo/C0003061900R.IMG", "0003r.img"},
    {{"galileo"}, "galileo/C0532836239R.IMG", "0532r.img"},
    {{"magellan"}, "magellan/FF01.IMG", ""},
    {{"messenger"}, "messenger/EN0001426030M_truncated.IMG", "EN0001426030M.IMG"},
    {{"mgs"}, "mgs/FHA01118.IMG", ""},
    {{"mgs"}, "mgs/ab102401_cropped.img", "ab102401.img"},
    {{"mgs"}, "mgs/mc02_truncated.img", "mc02.img"},
    {{"voyager-cleaned"}, "voyager_vicar/V1NA_0946940_CLEAN.vic.ressar77", "c0946940CLEANED.img"},
    {{"voyager-cleaned"}, "voyager_vicar/V1NA_0947132_CLEAN.vic.ressar77", "c0947132CLEANED.img"},
    {{"voyager-cleaned"}, "voyager_vicar/C2069302_GEOMED.IMG", "c2069302CLEANED.img"},
    {{"voyager-pass1", "voyager-pass2"}, "imq/real/C2064910.IMQ", ""},
    {{"voyager-pass1", "voyager-pass2"}, "imq/real/C2065022.IMQ", ""},
    {{"voyager-pass1", "voyager-pass2"}, "imq/real/c4400436.imq", ""},
    {{"viking-orbiter-pass1", "viking-orbiter-pass2"}, "imq/real/F427A03.IMQ", ""},
    {{"voyager-pass2"}, "imq/real/C2064910.raw4", "c2064910.xxx"},
    {{"voyager-pass2"}, "imq/real/C2065022.raw4", "c2065022.xxx"},
    {{"voyager-pass2"}, "imq/real/c4400436.raw4", "c4400436.xxx"},
    {{"viking-orbiter-pass2"}, "imq/real/F427A03.raw4", "f427a03.xxx"},
    // Bare pixels without their label: no product, also under a name a product's mask
    // lets in.
    {{}, "pathfinder/i943630r.raw", "i943630r.img"},
    // A VICAR frame of no mission product: the other missions' readers draw it.
    {{"generic"}, "viking_orbiter/218s01.vic", "s218s01.img"},
};

TEST(RecogniseAll, RealFilesGiveTheSamePicturesAsTheirOwnCommands) {
    const fs::path samples = test::SamplesDir();
    if (!fs::is_directory(samples)) GTEST_SKIP() << "no samples at " << samples;
    std::map<std::vector<std::string>, Product> products;
    std::vector<std::pair<std::string, Bytes>> others;
    const auto add = [&](const SampleProduct& s, const std::string& name) {
        const Bytes bytes = test::ReadBytes(samples / s.source);
        if (s.commands.empty()) {
            others.emplace_back(name, bytes);
            return;
        }
        Product& product = products[s.commands];
        product.commands = s.commands;
        product.files.emplace_back(name, bytes);
    };
    for (const SampleProduct& s : kSamples) {
        if (!fs::exists(samples / s.source)) GTEST_SKIP() << "missing sample " << s.source;
        if (ListedUnderItsArchiveName(s)) add(s, "real/" + std::string(s.source));
        const std::string named =
            *s.expectedName ? s.expectedName : fs::path(s.source).filename().string();
        // A folder per product: a first pass's image must not find the second pass's file.
        add(s, "named/" + (s.commands.empty() ? std::string("none") : s.commands.front()) + "/" +
                   named);
    }
    // The synthetic compressed files, under the names the first passes look for.
    for (const auto& entry : fs::directory_iterator(samples / "imq/synthetic")) {
        if (entry.path().extension() != ".imq") continue;
        const std::string name = entry.path().filename().string();
        const bool viking = name.find("viking") != std::string::npos;
        const std::vector<std::string> commands =
            viking ? std::vector<std::string>{"viking-orbiter-pass1", "viking-orbiter-pass2"}
                   : std::vector<std::string>{"voyager-pass1", "voyager-pass2"};
        Product& product = products[commands];
        product.commands = commands;
        // Under their own names they are compressed images too, which no own command
        // lists: recognise_names_test.cpp sweeps those names.
        product.files.emplace_back("named/synthetic/" + std::string(viking ? "f" : "c") + name,
                                   test::ReadBytes(entry.path()));
    }
    std::vector<Product> list;
    for (auto& [commands, product] : products) list.push_back(std::move(product));
    ExpectAutoDoesWhatEachCommandDoes(list, others, RunOptions{});
}

} // namespace
} // namespace halvorin
