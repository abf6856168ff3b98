#include "sweep_mutations.h"

#include "names.h"
#include "product_fixtures.h"
#include "sweep_labels.h"

#include <algorithm>
#include <cctype>

namespace halvorin::test::sweep {
namespace {

Mutation Changed(const Sample& sample, std::size_t index, Bytes bytes, std::string name) {
    Mutation m;
    m.name = sample.files[index].name + " " + std::move(name);
    m.files = sample.files;
    m.files[index].bytes = std::move(bytes);
    m.files[index].time.reset(); // written anew, as any edit leaves it
    m.touched = {sample.files[index].name};
    return m;
}

void AddCuts(const Sample& sample, std::size_t index, std::vector<Mutation>& out) {
    const Bytes& bytes = sample.files[index].bytes;
    const std::size_t size = bytes.size();
    const std::size_t record = RecordSize(sample, index);
    std::vector<std::pair<std::size_t, std::string>> cuts = {{size / 2, "cut in half"},
                                                             {size - 1, "one byte short"}};
    if (size > 200) cuts.emplace_back(size - 200, "200 bytes short");
    if (record > 0 && record < size) {
        cuts.emplace_back(size - record, "one record of " + std::to_string(record) + " short");
        if (size % record != 0) cuts.emplace_back(size - size % record, "cut to whole records");
    }
    // One blank less of the label's padding: still a file of the layout where the image
    // is found from the end, but a byte short where the label's size places it.
    const LabelArea label = FindLabel(bytes);
    if (label.form != LabelForm::None && label.end > 0 && bytes[label.end - 1] == ' ') {
        Bytes shorter = bytes;
        shorter.erase(shorter.begin() + static_cast<std::ptrdiff_t>(label.end - 1));
        out.push_back(
            Changed(sample, index, std::move(shorter), "its label padding one blank short"));
    }
    std::vector<std::size_t> made;
    for (const auto& [length, what] : cuts) {
        if (size == 0 || std::find(made.begin(), made.end(), length) != made.end()) continue;
        made.push_back(length);
        out.push_back(Changed(sample, index, {bytes.begin(), bytes.begin() + length},
                              what + " (" + std::to_string(length) + " bytes)"));
    }
}

// The keywords of the product's fixture: those its layout needs.
std::set<std::string> FixtureKeys(const std::string& product) {
    std::set<std::string> keys;
    for (const SweepFile& file : FixtureOf(product).files)
        for (const LabelNumber& number : LabelNumbers(file.bytes)) keys.insert(number.key);
    return keys;
}

// The keywords the real samples before this one have had edited; and how many numbers.
std::pair<std::set<std::string>, std::size_t> EditedBefore(const Sample& sample) {
    std::set<std::string> keys;
    std::size_t count = 0;
    for (const Sample& earlier : SamplesOf(sample.product)) {
        if (&earlier == &sample) break;
        if (!earlier.real) continue;
        for (const SweepFile& file : earlier.files)
            for (const LabelNumber& number : LabelNumbers(file.bytes))
                if (keys.insert(number.key).second) ++count;
    }
    return {keys, count};
}

// The fixture's few numbers take every value, and so do those of a real label that the
// fixture has too (the keywords its layout needs). Of the many other numbers of real
// labels, each keyword is edited once per product, to one value, the values in turn:
// that keeps the run short and still gives every value to every kind of label.
void AddNumbers(const Sample& sample, std::size_t index, std::vector<Mutation>& out) {
    const Bytes& bytes = sample.files[index].bytes;
    const std::set<std::string> layout = FixtureKeys(sample.product);
    auto [done, turn] = EditedBefore(sample);
    for (const LabelNumber& number : LabelNumbers(bytes)) {
        std::vector<std::string> values = EditedValues(number.text);
        if (sample.real && !layout.contains(number.key)) {
            if (!done.insert(number.key).second || values.empty()) continue;
            values = {values[turn++ % values.size()]};
        }
        for (const std::string& value : values)
            out.push_back(Changed(sample, index, EditNumber(bytes, number, value),
                                  number.key + "=" + value + " (was " + number.text + " at " +
                                      std::to_string(number.at) + ")"));
    }
}

void AddAppended(const Sample& sample, std::size_t index, std::vector<Mutation>& out) {
    const Bytes& bytes = sample.files[index].bytes;
    Bytes one = bytes;
    one.push_back(0x5A);
    out.push_back(Changed(sample, index, std::move(one), "and one byte more"));
    if (const std::size_t record = RecordSize(sample, index); record > 0 && record < (1u << 20))
        out.push_back(Changed(sample, index, product::Cat(bytes, product::Pattern(record, 11)),
                              "and one record of " + std::to_string(record) + " more"));
}

// Detached labels of other missions, pointing at an image of the raw file's name.
std::vector<std::pair<std::string, std::string>> ForeignLabels(const std::string& image) {
    return {
        {"Galileo",
         test::LabelText({"PDS_VERSION_ID = PDS3", "MISSION_NAME = GALILEO", "INSTRUMENT_ID = SSI",
                          "^IMAGE = \"" + image + "\"", "OBJECT = IMAGE", "LINES = 800",
                          "LINE_SAMPLES = 800", "SAMPLE_BITS = 8", "END_OBJECT = IMAGE", "END"})},
        {"Cassini", test::LabelText({"PDS_VERSION_ID = PDS3", "RECORD_TYPE = FIXED_LENGTH",
                                     "RECORD_BYTES = 2048", "MISSION_NAME = \"CASSINI-HUYGENS\"",
                                     "INSTRUMENT_HOST_NAME = \"CASSINI ORBITER\"",
                                     "^IMAGE = (\"" + image + "\", 2)", "OBJECT = IMAGE",
                                     "LINES = 1024", "LINE_SAMPLES = 1024", "SAMPLE_BITS = 16",
                                     "SAMPLE_TYPE = MSB_INTEGER", "END_OBJECT = IMAGE", "END"})},
    };
}

std::string CaseFlipped(std::string name) {
    for (char& c : name) {
        const auto u = static_cast<unsigned char>(c);
        c = static_cast<char>(std::isupper(u) ? std::tolower(u) : std::toupper(u));
    }
    return name;
}

// A Viking Lander channel is the same file whether it stands alone or as the green one of
// a colour frame: neither is the other product's file.
bool SameFiles(const std::string& product, const std::string& other) {
    return product.starts_with("viking-lander") && other.starts_with("viking-lander");
}

// The label copies the untouched file's run writes beside it.
std::set<std::string> LabelCopies(const Sample& sample) {
    std::set<std::string> copies;
    for (const std::string& name : ReferenceOf(sample).written)
        if (EndsWithNoCase(name, ".lbl")) copies.insert(name);
    return copies;
}

void AddForeign(const Sample& sample, std::vector<Mutation>& out) {
    const std::string raw = sample.files[0].name;
    for (const std::string& other : SweptProducts()) {
        if (other == sample.product || SameFiles(sample.product, other)) continue;
        const Sample& fixture = FixtureOf(other);
        Mutation m = Changed(sample, 0, fixture.files[0].bytes, "replaced by " + other + "'s file");
        m.alsoShown = {&fixture, &AloneOf(other)};
        out.push_back(std::move(m));
    }

    // Beside it under its own name, and under each name its label copy takes: there the
    // copy cannot be written, and the raw file holds the only label.
    const std::set<std::string> copies = LabelCopies(sample);
    std::set<std::string> names = copies;
    if (!EqualsNoCase(ReplaceExtension(raw, ".LBL").string(), raw))
        names.insert(ReplaceExtension(raw, ".LBL").string());
    for (const std::string& label : names) {
        const bool copy = std::any_of(copies.begin(), copies.end(),
                                      [&](const std::string& c) { return EqualsNoCase(c, label); });
        for (const auto& [mission, text] : ForeignLabels(ReplaceExtension(raw, ".IMG").string())) {
            Mutation m;
            m.name = "a " + mission + " label " + label + " beside it";
            m.files = sample.files;
            std::erase_if(m.files, [&](const SweepFile& f) { return EqualsNoCase(f.name, label); });
            m.files.push_back({label, product::Text(text)});
            m.touched = {label};
            if (copy) m.mustKeep = "its label copy cannot be written: " + label + " is foreign";
            out.push_back(std::move(m));
        }
    }

    const std::string twin = CaseFlipped(raw);
    if (twin != raw) {
        Mutation m;
        m.name = "a case twin " + twin + " beside it";
        m.files = sample.files;
        m.files.push_back({twin, sample.files[0].bytes});
        m.mustKeep = "another file in its folder has its name in other case";
        out.push_back(std::move(m));
    }
}

void AddGuards(const Sample& sample, std::vector<Mutation>& out) {
    for (const std::string& name : Deletable(sample)) {
        Mutation m;
        m.name = name + " write-protected";
        m.files = sample.files;
        m.readOnly = {name};
        m.mustKeep = name + " is write-protected";
        out.push_back(std::move(m));
    }
    for (const std::string& copy : LabelCopies(sample)) {
        Mutation m;
        m.name = "a folder named " + copy + " in the way of its label copy";
        m.files = sample.files;
        m.folders = {copy};
        m.mustKeep = "its label copy " + copy + " cannot be written";
        out.push_back(std::move(m));
    }
    for (const auto& [how, text] : {std::pair{MidRun::RewrittenInPlace, "rewritten in place"},
                                    std::pair{MidRun::ReplacedByRename, "replaced by a rename"}}) {
        Mutation m;
        m.name = std::string("the file read ") + text + " before the deletion";
        m.files = sample.files;
        m.midRun = how;
        m.mustKeep = "the file read was changed before the deletion";
        out.push_back(std::move(m));
    }
}

} // namespace

const char* FamilyName(Family family) {
    switch (family) {
    case Family::Whole:
        return "Whole";
    case Family::Cuts:
        return "Cuts";
    case Family::Numbers:
        return "Numbers";
    case Family::Appended:
        return "Appended";
    case Family::Foreign:
        return "Foreign";
    case Family::Guards:
        return "Guards";
    }
    return "?";
}

std::vector<Mutation> MutationsOf(const Sample& sample, Family family) {
    std::vector<Mutation> out;
    switch (family) {
    case Family::Whole: {
        Mutation m;
        m.name = "untouched";
        m.files = sample.files;
        out.push_back(std::move(m));
        break;
    }
    case Family::Cuts:
        for (std::size_t i = 0; i < sample.files.size(); ++i) AddCuts(sample, i, out);
        break;
    case Family::Numbers:
        for (std::size_t i = 0; i < sample.files.size(); ++i) AddNumbers(sample, i, out);
        break;
    case Family::Appended:
        for (std::size_t i = 0; i < sample.files.size(); ++i) AddAppended(sample, i, out);
        break;
    case Family::Foreign:
        AddForeign(sample, out);
        break;
    case Family::Guards:
        AddGuards(sample, out);
        break;
    }
    return out;
}

} // namespace halvorin::test::sweep
