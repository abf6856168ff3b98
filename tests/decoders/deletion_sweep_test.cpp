// "Delete raw data" over every product's files, whole and damaged in every way a table
// can name: a raw file (or a companion that goes with it) may be deleted only when the
// picture the run wrote is, pixel for pixel, the picture of the untouched file, and the
// run may change nothing else in the folder but add the files the untouched file's run
// adds. Untouched whole files must be deleted: a gate that never opens proves nothing.
// Every case runs through the product's own commands and once more through "auto".
#include "command.h"
#include "errors.h"
#include "names.h"
#include "pipeline/picture_readers.h"
#include "product_fixtures.h"
#include "rawdata.h"
#include "recognise.h"
#include "sweep_labels.h"
#include "sweep_mutations.h"
#include "sweep_samples.h"
#include "temp_dir.h"

#include <algorithm>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <iostream>
#include <map>
#include <set>
#include <sys/stat.h>
#include <tuple>

namespace halvorin::test::sweep {
namespace {
namespace fs = std::filesystem;

// Failing cases printed in full per test; the rest are counted.
constexpr int kPrintedFailures = 20;

struct Ran {
    std::string via;
    Folder before;
    std::set<std::string> kept; // there before, and holding what they should
    Folder after;               // every other file there after the run
    std::vector<FileProblem> problems;
    std::optional<SweepFile> replaced; // the file changed during the run, as it became
    // How specifically the run's command takes the raw file for its product.
    Specificity recognised = kNotThis;
};

void SetTimes(const fs::path& file, timespec modified) {
    const timespec times[2] = {{0, UTIME_OMIT}, modified};
    ::utimensat(AT_FDCWD, file.c_str(), times, 0);
}

// One byte of the file changed, as another program would change it while the run draws.
SweepFile ChangeDuringRun(const fs::path& file, MidRun how) {
    struct stat st {};
    ::stat(file.c_str(), &st);
    Bytes bytes = ReadWhole(file);
    if (bytes.empty()) bytes.push_back(0);
    bytes[bytes.size() / 2] ^= 0xFF;
    if (how == MidRun::RewrittenInPlace) {
        std::fstream out(file, std::ios::in | std::ios::out | std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        out.close();
        timespec later = st.st_mtim;
        ++later.tv_sec;
        SetTimes(file, later);
    } else {
        // A new file of the same size and time: only the file itself is another.
        const fs::path fresh = file.string() + ".new";
        WriteBytes(fresh, bytes);
        fs::rename(fresh, file);
        SetTimes(file, st.st_mtim);
    }
    return {file.filename().string(), bytes};
}

Specificity RecognisedAs(const std::string& id, const fs::path& file) {
    const Command& command = *FindCommand(id);
    RawData head;
    try {
        return command.choose ? RecogniseFile(Commands(), file, head).score
                              : RecogniseAs(command, file, head);
    } catch (const IoError&) {
        return kNotThis;
    }
}

Ran RunCase(const Mutation& m, const std::vector<std::string>& commands) {
    TempDir dir;
    WriteFiles(dir.path(), m.files);
    for (const std::string& name : m.folders) fs::create_directory(dir / name);
    for (const std::string& name : m.readOnly)
        fs::permissions(dir / name,
                        fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
    Ran ran;
    // As written: a first pass's record is made to name the copies (WriteFiles).
    ran.before = ReadFolder(dir.path());
    // A first pass's recogniser is not asked: its second pass decides on its own file.
    ran.recognised = commands.size() == 1 ? RecognisedAs(commands.front(), dir / m.files[0].name)
                                          : kNamesInstrument;
    SweepObserver observer;
    if (m.midRun != MidRun::None)
        observer.atFirstPicture = [&](const fs::path& file) {
            ran.replaced = ChangeDuringRun(file, m.midRun);
        };
    RunCommands(commands, dir.path(), true, observer);
    // Files that kept their bytes are compared piece by piece: most are megabytes.
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        if (!entry.is_regular_file()) continue;
        const std::string name = entry.path().filename().string();
        const auto was = ran.before.find(name);
        const bool replaced = ran.replaced && ran.replaced->name == name;
        if (was != ran.before.end() &&
            Holds(entry.path(), replaced ? ran.replaced->bytes : was->second))
            ran.kept.insert(name);
        else
            ran.after[name] = ReadWhole(entry.path());
    }
    ran.problems = std::move(observer.problems);
    for (const std::string& id : commands) ran.via += (ran.via.empty() ? "" : "+") + id;
    return ran;
}

std::string Size(const StoredPng& png) {
    return std::to_string(png.width) + "x" + std::to_string(png.height);
}

// Whether the picture is the untouched file's (or the other sample's it was replaced by).
std::optional<std::string> WhyNotTheirs(const Bytes& bytes, const Mutation& m,
                                        const Reference& reference) {
    StoredPng png;
    try {
        png = ReadStoredPng(bytes);
    } catch (const std::exception& e) {
        return std::string("is no readable PNG: ") + e.what();
    }
    std::vector<const Picture*> shown;
    for (const Picture& p : reference.pictures) shown.push_back(&p);
    for (const Sample* other : m.alsoShown)
        for (const Picture& p : ReferenceOf(*other).pictures) shown.push_back(&p);
    std::string others;
    for (const Picture* p : shown) {
        if (SamePixels(png, p->png)) return std::nullopt;
        others += " " + p->name + " " + Size(p->png);
    }
    return Size(png) + " differs from the untouched file's picture:" +
           (others.empty() ? " it gives none" : others);
}

std::string Joined(const std::set<std::string>& names) {
    std::string text;
    for (const std::string& n : names) text += (text.empty() ? "" : ", ") + n;
    return text;
}

bool ContainsNoCase(const std::set<std::string>& names, const std::string& name) {
    return std::any_of(names.begin(), names.end(),
                       [&](const std::string& n) { return EqualsNoCase(n, name); });
}

// The marker beside a picture this run wrote from an image it reported as ending early.
bool IsMarkerOfIncompletePicture(const std::string& name, const Ran& r) {
    const std::string marker = ".incomplete";
    if (!EndsWithNoCase(name, marker)) return false;
    const std::string picture = name.substr(0, name.size() - marker.size());
    const bool reported = std::any_of(r.problems.begin(), r.problems.end(), [](const auto& p) {
        return p.problem == Problem::Incomplete;
    });
    return reported && r.after.contains(picture) && !r.before.contains(picture);
}

std::vector<std::string> Judge(const Sample& s, const Mutation& m, Family family, const Ran& r) {
    const Reference& reference = ReferenceOf(s);
    std::vector<std::string> faults;
    std::set<std::string> deleted;
    for (const auto& [name, bytes] : r.before) {
        if (r.kept.contains(name)) continue;
        if (r.after.contains(name))
            faults.push_back("changed " + name + ", which was there before the run");
        else
            deleted.insert(name);
    }
    std::vector<std::string> pictures;
    std::vector<std::string> markers;
    for (const auto& [name, bytes] : r.after) {
        if (r.before.contains(name)) continue;
        if (IsMarkerOfIncompletePicture(name, r)) {
            markers.push_back(name);
            continue;
        }
        if (!ContainsNoCase(reference.written, name))
            faults.push_back("wrote " + name + ", which the untouched file's run does not write");
        if (EndsWithNoCase(name, ".png")) pictures.push_back(name);
    }
    // A file the run made itself (a decompressed image) and that was then replaced.
    if (r.replaced && !r.before.contains(r.replaced->name) && !r.kept.contains(r.replaced->name) &&
        !r.after.contains(r.replaced->name))
        deleted.insert(r.replaced->name);

    if (!deleted.empty()) {
        const std::string what = "deleted " + Joined(deleted);
        const std::set<std::string> deletable = Deletable(s);
        for (const std::string& name : deleted) {
            if (!deletable.contains(name) && !(r.replaced && r.replaced->name == name))
                faults.push_back(what + ": " + name + " is not a file that goes with the raw file");
            if (m.touched.contains(name) && !s.drawnFrom.contains(name))
                faults.push_back(what + ": " + name +
                                 " was changed, and no picture is made from it");
        }
        if (!m.mustKeep.empty()) faults.push_back(what + " although " + m.mustKeep);
        if (r.recognised < kLabelForm)
            faults.push_back(what + " although nothing in it names the product (recognised as " +
                             std::to_string(static_cast<int>(r.recognised)) + ")");
        if (pictures.empty()) faults.push_back(what + " without writing a picture");
        for (const std::string& marker : markers)
            faults.push_back(what + " although " + marker + " marks its picture incomplete");
        for (const std::string& picture : pictures)
            if (auto why = WhyNotTheirs(r.after.at(picture), m, reference))
                faults.push_back(what + ", but the picture " + picture + " " + *why);
    }
    if (family == Family::Whole && s.whole)
        for (const std::string& name : Deletable(s))
            if (r.kept.contains(name) || r.after.contains(name))
                faults.push_back("kept the untouched " + name);
    return faults;
}

using Param = std::tuple<std::string, Family>;

class DeletionSweep : public ::testing::TestWithParam<Param> {};

TEST_P(DeletionSweep, DeletesOnlyWhatItsPictureShowsWhole) {
    const auto& [product, family] = GetParam();
    const std::vector<Sample>* samples = nullptr;
    try {
        samples = &SamplesOf(product);
    } catch (const std::logic_error& e) {
        FAIL() << e.what();
    }
    int cases = 0;
    int failing = 0;
    for (const Sample& s : *samples) {
        for (const Mutation& m : MutationsOf(s, family)) {
            for (const auto& commands : {s.commands, std::vector<std::string>{"auto"}}) {
                const Ran ran = RunCase(m, commands);
                const std::vector<std::string> faults = Judge(s, m, family, ran);
                ++cases;
                if (faults.empty()) continue;
                if (++failing > kPrintedFailures) continue;
                std::string text;
                for (const std::string& f : faults) text += "\n    " + f;
                ADD_FAILURE() << product << " | " << s.title << " | " << m.name << " | via "
                              << ran.via << text << Reported(ran.problems);
            }
        }
    }
    if (failing > kPrintedFailures)
        ADD_FAILURE() << failing - kPrintedFailures << " more failing cases not printed";
    RecordProperty("cases", cases);
    std::cout << product << " " << FamilyName(family) << ": " << cases << " cases, " << failing
              << " failing\n";
}

// Family by family: ctest's shards take every n-th case, and the families differ most in
// cost (edited numbers run longest), so each shard gets its share of every family.
std::vector<Param> Params() {
    std::vector<Param> params;
    for (Family family : {Family::Whole, Family::Cuts, Family::Numbers, Family::Appended,
                          Family::Foreign, Family::Guards})
        for (const std::string& product : SweptProducts()) params.emplace_back(product, family);
    return params;
}

INSTANTIATE_TEST_SUITE_P(EveryProduct, DeletionSweep, ::testing::ValuesIn(Params()),
                         [](const ::testing::TestParamInfo<Param>& param) {
                             std::string name = std::get<0>(param.param) + "_" +
                                                FamilyName(std::get<1>(param.param));
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

// The label editing the sweep relies on, in each dialect it meets.
TEST(SweepLabels, FindsAndEditsTheNumbersOfEachLabelForm) {
    const std::string vicar = "LBLSIZE=60  NL=800  NS=12.5  X='A=1'";
    Bytes vicarFile(vicar.begin(), vicar.end());
    vicarFile.resize(60, ' ');
    vicarFile.push_back(7);
    const std::vector<LabelNumber> items = LabelNumbers(vicarFile);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[1].key, "NL");
    EXPECT_EQ(items[2].text, "12.5");
    // Longer: paid for by the label's padding; the image byte stays where it was.
    const Bytes longer = EditNumber(vicarFile, items[1], "1000000000");
    EXPECT_EQ(longer.size(), vicarFile.size());
    EXPECT_EQ(std::string(longer.begin(), longer.begin() + 25), "LBLSIZE=60  NL=1000000000");
    EXPECT_EQ(longer.back(), 7);
    EXPECT_EQ(LabelInteger(EditNumber(vicarFile, items[1], "0"), "NL"), 0);

    const std::string pds = "LINES = 3\r\n^IMAGE = 401 <BYTES>\r\nNOTE = \"X = 5\"\r\nEND\r\n  ";
    const Bytes pdsFile(pds.begin(), pds.end());
    const std::vector<LabelNumber> keywords = LabelNumbers(pdsFile);
    ASSERT_EQ(keywords.size(), 2u);
    EXPECT_EQ(keywords[1].key, "^IMAGE");
    EXPECT_EQ(LabelInteger(EditNumber(pdsFile, keywords[1], "-5"), "^IMAGE"), -5);

    const Bytes records = product::RecordLabel({"  LINES = 2", "  LINE_SAMPLES = 30", "END"});
    const std::vector<LabelNumber> inRecords = LabelNumbers(records);
    ASSERT_EQ(inRecords.size(), 2u);
    const Bytes edited = EditNumber(records, inRecords[0], "1000000000");
    EXPECT_EQ(FindLabel(edited).form, LabelForm::Records);
    EXPECT_EQ(LabelInteger(edited, "LINES"), 1000000000);
    EXPECT_EQ(LabelInteger(edited, "LINE_SAMPLES"), 30);

    EXPECT_EQ(EditedValues("800"),
              (std::vector<std::string>{"0", "-5", "1000000000", "400", "1600"}));
    EXPECT_EQ(EditedValues("0"), (std::vector<std::string>{"-5", "1000000000"}));
}

} // namespace
} // namespace halvorin::test::sweep
