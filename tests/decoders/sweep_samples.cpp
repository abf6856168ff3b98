/*
 * Makes the samples the sweep starts from and works out what an untouched run does with each. A
 * product's list is its built fixture followed by the real files found on disk; for a second pass
 * it is what the first pass leaves of each compressed sample. Lists, single-file variants and
 * reference runs are made on first request and kept in function-local maps, so later callers share
 * the same objects. Deletable and RecordSize then derive from a sample which files a run may
 * remove and how large its records are.
 */
#include "sweep_samples.h"

#include "command.h"
#include "label_side_file.h"
#include "names.h"
#include "product_fixtures.h"
#include "sweep_labels.h"
#include "temp_dir.h"

#include <algorithm>
#include <map>
#include <stdexcept>

namespace halvorin::test::sweep {
namespace {
namespace fs = std::filesystem;
namespace fixtures = test::product;
using halvorin::imq::Mission;

// A real sample, under a name its product's masks let in.
struct RealSample {
    const char* product;
    const char* source; // below the samples folder
    // The name the copy gets in the run's folder, which may differ from the source's:
    // C0003061900R.IMG runs as 0003r.img.
    const char* name;
    bool whole; // false: cut or edited by its publisher, or with bytes no label declares
};

// The source also becomes the sample's title, and ReferenceOf caches by product and title, so a
// source may stand only once per product. The order matters too: the numbers family edits a
// keyword in the first real sample that has it.
const RealSample kRealSamples[] = {
    {"cassini", "cassini/N1489034146_2.IMG", "N1489034146_2.IMG", true},
    {"cassini", "cassini/N1727539187_1.IMG", "N1727539187_1.IMG", true},
    {"cassini", "cassini/N1488210398_2.IMG", "N1488210398_2.IMG", true}, // end-of-file label
    {"cassini", "cassini/N1472853667_1.cropped.img", "N1472853667_1.img", false},
    {"cassini", "cassini/W1472855646_5.cropped.img", "W1472855646_5.img", false},
    {"galileo", "galileo/6300r.img", "6300r.img", true},
    {"galileo", "galileo/C0003061900R.IMG", "0003r.img", true},
    {"galileo", "galileo/C0532836239R.IMG", "0532r.img", true},
    {"magellan", "magellan/FF01.IMG", "FF01.IMG", true},
    {"messenger", "messenger/EN0001426030M_truncated.IMG", "EN0001426030M.IMG", true},
    {"mgs", "mgs/FHA01118.IMG", "FHA01118.IMG", false}, // three stray bytes behind the image
    {"mgs", "mgs/ab102401_cropped.img", "ab102401.img", false},
    {"mgs", "mgs/mc02_truncated.img", "mc02.img", true}, // its label edited to match
    {"voyager-cleaned", "voyager_vicar/V1NA_0946940_CLEAN.vic.ressar77", "c0946940CLEANED.img",
     true},
    {"voyager-cleaned", "voyager_vicar/V1NA_0947132_CLEAN.vic.ressar77", "c0947132CLEANED.img",
     false},
    {"voyager-cleaned", "voyager_vicar/C2069302_GEOMED.IMG", "c2069302CLEANED.img", true},
    {"voyager-pass1", "imq/real/C2064910.IMQ", "C2064910.IMQ", true},
    {"voyager-pass1", "imq/real/C2065022.IMQ", "C2065022.IMQ", true},
    {"voyager-pass1", "imq/real/c4400436.imq", "c4400436.imq", true},
    {"viking-orbiter-pass1", "imq/real/F427A03.IMQ", "F427A03.IMQ", true},
    {"generic", "generic/pds3/mer_navcam_rad/1N546228391RADCYELP0684L0M1.IMG",
     "1N546228391RADCYELP0684L0M1.IMG", true},
    {"generic", "generic/pds3/selene_mi_vis/vis_cropped.img", "vis_cropped.img", false},
};

// The second passes' samples are what the first pass leaves: its decompressed image, the
// compressed original and the label side file.
const std::map<std::string, std::string> kFirstPassOf = {
    {"voyager-pass2", "voyager-pass1"}, {"viking-orbiter-pass2", "viking-orbiter-pass1"}};

// The picture's source is taken from the finished sample, as name has been moved from by then. The
// result counts as whole and not real; callers change that, and add further files, where needed.
Sample Single(const std::string& product, std::string name, Bytes bytes) {
    Sample s{product, "fixture", {product}, {{std::move(name), std::move(bytes)}}, {}, true, false};
    s.drawnFrom = {s.files[0].name};
    return s;
}

// Both passes run in this order in the same folder, the second working on what the first leaves.
// AfterFirstPass relies on the first pass being the front command.
Sample FirstPassFixture(const std::string& product, const std::string& name, Mission mission) {
    const std::string second =
        mission == Mission::Voyager ? "voyager-pass2" : "viking-orbiter-pass2";
    Sample s = Single(product, name, fixtures::CompressedImage(mission));
    s.commands = {product, second};
    return s;
}

// The file names matter as much as the bytes, since a command picks its files by name. The second
// passes have no entry here: MakeSamples derives them from the first pass.
std::optional<Sample> Fixture(const std::string& product) {
    if (product == "cassini") return Single(product, "N0001.img", fixtures::CassiniFrame());
    if (product == "galileo") return Single(product, "1234r.img", fixtures::GalileoFrame());
    if (product == "voyager-cleaned")
        return Single(product, "c0001CLEANED.img", fixtures::VoyagerCleanedFrame());
    if (product == "magellan") return Single(product, "ff01.img", fixtures::MagellanTile());
    if (product == "mgs") return Single(product, "m0100123.img", fixtures::MgsFrame());
    if (product == "messenger") return Single(product, "EN0001.IMG", fixtures::MessengerFrame());
    if (product == "pathfinder") return Single(product, "i0001.img", fixtures::PathfinderFrame());
    if (product == "mariner9-pds")
        return Single(product, "mr9a0001.img", fixtures::MarinerFile(false));
    if (product == "mariner9-raw")
        return Single(product, "mme_0123.001", fixtures::MarinerFile(true));
    if (product == "mariner10") return Single(product, "mve_0042.123", fixtures::MarinerFile(true));
    if (product == "viking-dtm") return Single(product, "s1234567.img", fixtures::DtmFrame());
    if (product == "viking-lander")
        return Single(product, "abcdefg.sun", fixtures::LanderChannel(2));
    // The green channel comes first and so stands for the frame wherever files[0] is used: as the
    // file replaced by a foreign one, as the start of Deletable and as the one file AloneOf keeps.
    if (product == "viking-lander-colour") {
        Sample s = Single(product, "hijklmn.grn", fixtures::LanderChannel(5));
        s.files.push_back({"hijklmn.red", fixtures::LanderChannel(6)});
        s.files.push_back({"hijklmn.blu", fixtures::LanderChannel(7)});
        s.drawnFrom = {"hijklmn.grn", "hijklmn.red", "hijklmn.blu"};
        return s;
    }
    // The label is files[0] and the data file follows. Their names differ in case as well as in
    // ending, so the two must be matched without regard to case.
    if (product == "giotto") {
        Sample s = Single(product, "h1.lbl",
                          fixtures::Text(fixtures::GiottoLabel("MISSION_NAME = GIOTTO")));
        s.files.push_back({"H1.IMG", fixtures::Pattern(6)});
        s.drawnFrom = {"h1.lbl", "H1.IMG"};
        return s;
    }
    if (product == "generic") {
        // A detached PDS3 label and its data file: converted and deleted as one. Named
        // for its mission, as archive labels are (an unnamed one is Giotto's form).
        Sample s = Single(product, "g0001.lbl",
                          fixtures::Text("PDS_VERSION_ID = PDS3\r\nMISSION_NAME = DAWN\r\n"
                                         "RECORD_TYPE = FIXED_LENGTH\r\n"
                                         "RECORD_BYTES = 16\r\n^IMAGE = \"G0001.IMG\"\r\n"
                                         "OBJECT = IMAGE\r\n  LINES = 12\r\n"
                                         "  LINE_SAMPLES = 16\r\n  SAMPLE_BITS = 8\r\n"
                                         "  SAMPLE_TYPE = UNSIGNED_INTEGER\r\n"
                                         "END_OBJECT = IMAGE\r\nEND\r\n"));
        // Exactly the image the label declares: 12 lines of 16 samples at 8 bits are 192 bytes, or
        // 12 records of 16.
        s.files.push_back({"G0001.IMG", fixtures::Pattern(192)});
        s.drawnFrom = {"g0001.lbl", "G0001.IMG"};
        return s;
    }
    if (product == "voyager-pass1")
        return FirstPassFixture(product, "c1234567.imq", Mission::Voyager);
    if (product == "viking-orbiter-pass1")
        return FirstPassFixture(product, "f123a45.imq", Mission::VikingOrbiter);
    // An unknown product gives nothing, which MakeSamples turns into an exception, so a new
    // command cannot pass through the sweep without a fixture.
    return std::nullopt;
}

// The first pass run over the compressed sample; nothing when it leaves no image.
std::optional<Sample> AfterFirstPass(const Sample& compressed, const std::string& second) {
    TempDir dir;
    WriteFiles(dir.path(), compressed.files);
    SweepObserver quiet;
    // Only the front command runs, or the second pass would already have worked on the image.
    // Deletion is off so that the compressed original stays and becomes part of the new sample.
    RunCommands({compressed.commands.front()}, dir.path(), false, quiet);
    const std::string image = ReplaceExtension(compressed.files[0].name, ".xxx").string();
    Folder folder = ReadFolder(dir.path());
    // The lookup is by exact name: c1234567.imq must leave c1234567.xxx, in that spelling.
    if (!folder.contains(image)) return std::nullopt;
    // The title is carried over, so the sample made from the fixture is still called "fixture",
    // which MakeSamples checks. The image goes in first and is files[0].
    Sample s{second, compressed.title, {second},       {{image, folder[image]}},
             {},     compressed.whole, compressed.real};
    // The image is already in the sample; without this the loop below would add it a second time.
    folder.erase(image);
    // The first pass noted the original's size and time: the copy keeps them.
    for (auto& [name, bytes] : folder)
        s.files.push_back({name, std::move(bytes), fs::last_write_time(dir / name)});
    // The compressed original is in the folder but not listed here, as the second pass draws from
    // the image and its label side file.
    s.drawnFrom = {image, LabelPath(image).string()};
    return s;
}

std::vector<Sample> RealSamples(const std::string& product) {
    std::vector<Sample> samples;
    const fs::path folder = SamplesDir();
    // Without the samples folder the sweep runs on the fixtures alone. A single missing source is
    // skipped in the same way below.
    if (!fs::is_directory(folder)) return samples;
    for (const RealSample& real : kRealSamples) {
        if (real.product != product || !fs::exists(folder / real.source)) continue;
        Sample s = Single(product, real.name, ReadWhole(folder / real.source));
        s.title = real.source;
        s.whole = real.whole;
        s.real = true;
        // A real compressed file goes through both passes, like the fixture of its product.
        if (product.ends_with("pass1"))
            s.commands = {product,
                          product == "voyager-pass1" ? "voyager-pass2" : "viking-orbiter-pass2"};
        samples.push_back(std::move(s));
    }
    return samples;
}

// The fixture must come first, because FixtureOf takes the front of the list. For a second pass
// this calls SamplesOf again for the first pass's product.
std::vector<Sample> MakeSamples(const std::string& product) {
    std::vector<Sample> samples;
    if (const auto first = kFirstPassOf.find(product); first != kFirstPassOf.end()) {
        for (const Sample& compressed : SamplesOf(first->second))
            if (auto s = AfterFirstPass(compressed, product)) samples.push_back(std::move(*s));
        // A compressed sample that leaves no image is dropped, so if the fixture were dropped a
        // real sample would move to the front and be taken for it. The title tells the two apart.
        if (samples.empty() || samples.front().title != "fixture")
            throw std::logic_error("the first pass left no image of its fixture");
        return samples;
    }
    auto fixture = Fixture(product);
    if (!fixture) throw std::logic_error("the deletion sweep has no fixture for " + product);
    samples.push_back(std::move(*fixture));
    for (Sample& s : RealSamples(product)) samples.push_back(std::move(s));
    return samples;
}

// Runs all the sample's commands with deletion off. The result is what the mutations and their
// checks are measured against: the new files, the decoded pictures and the problems reported.
Reference MakeReference(const Sample& sample) {
    TempDir dir;
    WriteFiles(dir.path(), sample.files);
    SweepObserver observer;
    RunCommands(sample.commands, dir.path(), false, observer);
    Reference reference;
    reference.problems = std::move(observer.problems);
    for (auto& [name, bytes] : ReadFolder(dir.path())) {
        const bool given = std::any_of(sample.files.begin(), sample.files.end(),
                                       [&](const SweepFile& f) { return f.name == name; });
        // Only names the sample did not bring count as written. For a first-pass sample that
        // includes the image left for the second pass; a given file that a command rewrites in
        // place is not noted.
        if (given) continue;
        reference.written.insert(name);
        if (EndsWithNoCase(name, ".png"))
            reference.pictures.push_back({name, ReadStoredPng(bytes)});
    }
    return reference;
}

std::string Stem(const std::string& name) {
    return ReplaceExtension(name, "").string();
}

} // namespace

// Commands with choose set are left out. Each id returned needs a fixture, or SamplesOf throws for
// it.
std::vector<std::string> SweptProducts() {
    std::vector<std::string> ids;
    for (const Command& command : Commands())
        if (!command.choose) ids.push_back(command.id);
    return ids;
}

// The references handed out stay valid, as a std::map does not move its elements when others are
// added. Callers should pass on the element itself and not a copy: EditedBefore finds a sample's
// place in the list by its address.
const std::vector<Sample>& SamplesOf(const std::string& product) {
    static std::map<std::string, std::vector<Sample>> made;
    auto found = made.find(product);
    // MakeSamples runs before the new entry goes in, so the nested call for a first pass can add
    // its own entry to the same map.
    if (found == made.end()) found = made.emplace(product, MakeSamples(product)).first;
    return found->second;
}

const Sample& FixtureOf(const std::string& product) {
    return SamplesOf(product).front();
}

// The fixture's first file with nothing beside it, run by the "auto" command: of the colour frame
// only hijklmn.grn is left. A foreign file put under another name can be drawn this way, so its
// picture is accepted too.
const Sample& AloneOf(const std::string& product) {
    static std::map<std::string, Sample> made;
    auto found = made.find(product);
    if (found == made.end()) {
        Sample alone = FixtureOf(product);
        // A title of its own, since ReferenceOf would otherwise return the full fixture's cached
        // run.
        alone.title = "alone";
        alone.commands = {"auto"};
        alone.files.resize(1);
        alone.drawnFrom = {alone.files[0].name};
        found = made.emplace(product, std::move(alone)).first;
    }
    return found->second;
}

const Reference& ReferenceOf(const Sample& sample) {
    static std::map<std::string, Reference> made;
    // Two samples with the same product and title would share one reference, whatever their files.
    // An example of a key is "cassini fixture".
    const std::string key = sample.product + " " + sample.title;
    auto found = made.find(key);
    if (found == made.end()) found = made.emplace(key, MakeReference(sample)).first;
    return found->second;
}

// Collects the first file, the files of the same stem with an ending some command also deletes,
// and, for commands that delete what they read, the files the picture was drawn from. The names
// come back as the sample spells them. The commands' ids must be known, as what FindCommand
// returns is used directly.
std::set<std::string> Deletable(const Sample& sample) {
    std::set<std::string> names = {sample.files[0].name};
    const std::string stem = Stem(sample.files[0].name);
    for (const std::string& id : sample.commands)
        for (const std::string& ext : FindCommand(id)->alsoDelete)
            for (const SweepFile& f : sample.files)
                if (EqualsNoCase(Stem(f.name), stem) && EndsWithNoCase(f.name, ext))
                    names.insert(f.name);
    // A detached label's data file goes with it: what the picture was drawn from.
    for (const std::string& id : sample.commands)
        if (FindCommand(id)->deletesFilesRead)
            names.insert(sample.drawnFrom.begin(), sample.drawnFrom.end());
    return names;
}

// The size used to cut or append one record, taken from the first source that gives one: the
// file's own record size, its own line length, a line length from another file of the sample, then
// the fixed Mariner size. 0 means none is known, and the callers then make no record case. The
// other files matter for a data file whose label is detached.
std::size_t RecordSize(const Sample& sample, std::size_t index) {
    const Bytes& own = sample.files[index].bytes;
    for (const char* key : {"RECSIZE", "RECORD_BYTES"})
        if (const auto size = LabelInteger(own, key); size && *size > 0) return *size;
    // Bytes of one image line: 1024 samples of 16 bits give 2048. Without SAMPLE_BITS 8 is
    // assumed, and fewer than 8 bits still count as one byte.
    const auto lineOf = [](const Bytes& bytes) -> std::size_t {
        const auto samples = LabelInteger(bytes, "LINE_SAMPLES");
        if (!samples || *samples <= 0) return 0;
        const long long bits = LabelInteger(bytes, "SAMPLE_BITS").value_or(8);
        return static_cast<std::size_t>(*samples * std::max(1LL, bits / 8));
    };
    if (const std::size_t line = lineOf(own)) return line;
    for (const SweepFile& other : sample.files)
        if (const std::size_t line = lineOf(other.bytes)) return line;
    // The Mariner files' label is a record of the same 968 bytes as their lines.
    return sample.product.starts_with("mariner") ? 968 : 0;
}

// Width and height are compared as well as the samples, because pictures of 2 by 6 and 3 by 4
// could hold the same run of samples.
bool SamePixels(const StoredPng& a, const StoredPng& b) {
    return a.width == b.width && a.height == b.height && a.bitDepth == b.bitDepth &&
           a.colourType == b.colourType && a.samples == b.samples;
}

} // namespace halvorin::test::sweep
