// Every real raster of other missions, damaged in the ways archives and transfers damage
// files: cut short anywhere, and each size, offset and count its label gives edited to
// nothing, a negative, a huge or an overflowing number. Each must fail cleanly or give a
// picture within the caps, and the same picture from a fresh bitmap as from one a
// previous file left dirty.
#include "bitmap.h"
#include "brightness.h"
#include "command.h"
#include "decode_file.h"
#include "errors.h"
#include "geometry.h"
#include "memory_files.h"
#include "rawdata.h"
#include "temp_dir.h"
#include "test_locations.h"

#include <algorithm>
#include <cctype>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace halvorin {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

const fs::path kGeneric = halvorin::test::SamplesDir() / "generic";

// The words before a number that sizes, places or counts something, in every label form.
const char* const kSizeWords[] = {"LINES",
                                  "LINE_SAMPLES",
                                  "BANDS",
                                  "SAMPLE_BITS",
                                  "RECORD_BYTES",
                                  "LINE_PREFIX_BYTES",
                                  "CORE_ITEMS = (",
                                  "CORE_ITEM_BYTES",
                                  "SUFFIX_BYTES",
                                  "^IMAGE",
                                  "^SPECTRAL_QUBE",
                                  "LBLSIZE",
                                  "NL",
                                  "NS",
                                  "NB",
                                  "NBB",
                                  "NLB",
                                  "Samples",
                                  "Lines",
                                  "Bands",
                                  "StartByte",
                                  "TileSamples",
                                  "TileLines",
                                  "NAXIS1",
                                  "NAXIS2",
                                  "NAXIS3",
                                  "BITPIX",
                                  "<elements>",
                                  "<offset unit=\"byte\">"};

// Zero, a negative, a size far beyond a real picture, and 2^32 + 1, which would pass for 1 if cut
// to 32 bits.
const char* const kEditedValues[] = {"0", "-1", "99999999", "4294967297"};

// One damaged copy of a file, with the words that name the damage in a failure message.
struct Damage {
    std::string what;
    Bytes bytes;
};

// The first number after `word` (and an equals sign, blanks or a tag's end), replaced.
std::optional<Bytes> Edited(const Bytes& file, const std::string& word, const std::string& value) {
    // Labels stand at the front, so only the first 64 KiB are searched, which also keeps most
    // chance matches in the picture data out. The word must lie wholly inside that part.
    const std::size_t head = std::min<std::size_t>(file.size(), 64 * 1024);
    auto at = std::search(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(head),
                          word.begin(), word.end());
    if (at == file.begin() + static_cast<std::ptrdiff_t>(head)) return std::nullopt;
    // Just the first match is tried, and it is a plain substring match: where "NL" is first met in
    // "NLB=0", a B follows instead of a number and the result is nullopt.
    auto p = at + static_cast<std::ptrdiff_t>(word.size());
    while (p != file.end() && (*p == ' ' || *p == '=' || *p == '(')) ++p;
    // Minus signs count as part of the number, so an old "-32" is replaced whole and leaves no
    // sign before the new value.
    auto end = p;
    while (end != file.end() && (std::isdigit(*end) || *end == '-')) ++end;
    if (end == p) return std::nullopt;
    // The file is not padded back to its old length. Changing "LINES = 1024" to "LINES = 0" moves
    // all that follows three bytes forward, so the data no longer lies where an unedited offset
    // says.
    Bytes edited(file.begin(), p);
    edited.insert(edited.end(), value.begin(), value.end());
    edited.insert(edited.end(), end, file.end());
    return edited;
}

// Gives at most 6 cuts and 29 x 4 = 116 edits. Words that the file lacks, or that no number
// follows, add nothing. A file of 300 bytes is cut to 0, 1, 64, 100, 150 and 299. For an empty
// file, size() - 1 wraps to the largest value, and the test against the size drops it along with
// the other cuts.
std::vector<Damage> Damages(const Bytes& file) {
    std::vector<Damage> out;
    for (const std::size_t cut : {std::size_t{0}, std::size_t{1}, std::size_t{64}, file.size() / 3,
                                  file.size() / 2, file.size() - 1})
        if (cut < file.size())
            out.push_back({"cut to " + std::to_string(cut),
                           Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(cut))});
    for (const char* word : kSizeWords)
        for (const char* value : kEditedValues)
            if (auto edited = Edited(file, word, value))
                out.push_back({std::string(word) + " " + value, std::move(*edited)});
    return out;
}

struct Sample {
    fs::path path;
    std::vector<fs::path> folder; // every file beside it: detached labels' data files
};

// A missing folder gives an empty list, where the directory iterator would throw.
std::vector<Sample> Samples() {
    std::vector<Sample> samples;
    if (!fs::exists(kGeneric)) return samples;
    for (const auto& entry : fs::recursive_directory_iterator(kGeneric)) {
        // Inputs over 3 MiB are left out, as each input is decoded twice for each of its damages.
        // The limit does not apply to the files gathered beside it below, so a small label can
        // still come with a large data file.
        if (!entry.is_regular_file() || entry.file_size() > (std::size_t{3} << 20)) continue;
        if (entry.path().extension() == ".md") continue;
        Sample s{entry.path(), {}};
        for (const auto& other : fs::directory_iterator(entry.path().parent_path()))
            if (other.path() != entry.path()) s.folder.push_back(other.path());
        samples.push_back(std::move(s));
    }
    // Directory order is unspecified, and SampleName puts the index into the test's name. Sorting
    // keeps names and order the same from run to run.
    std::sort(samples.begin(), samples.end(),
              [](const Sample& a, const Sample& b) { return a.path < b.path; });
    return samples;
}

// What one decode leaves: nothing for a clean refusal.
std::optional<Bitmap> Decode(const Command& generic, const fs::path& input, const Bytes& bytes,
                             const std::vector<Bytes>& folder, const Sample& sample,
                             Bitmap bitmap) {
    // The bytes are held under their real paths, so a label finds its data files by name while the
    // damage stays in memory. folder[i] must hold the contents of sample.folder[i]. The bitmap is
    // taken by value, so a decode cannot alter the caller's.
    MemoryFiles files;
    files.files.push_back({input, bytes});
    for (std::size_t i = 0; i < folder.size(); ++i)
        files.files.push_back({sample.folder[i], folder[i]});
    RawData raw;
    BrightnessRange range;
    CompanionBuffers companions;
    DecodeContext context{raw, bitmap, range, false, input};
    context.companions = &companions;
    context.keepWords = true;
    // These three error types count as a clean refusal. Another exception leaves this function and
    // fails the test.
    try {
        const DecodeResult result = DecodeFile(generic, files, context);
        EXPECT_LE(result.rows, bitmap.height());
    } catch (const DecodeError&) {
        return std::nullopt;
    } catch (const IoError&) {
        return std::nullopt;
    } catch (const LabelValueError&) {
        return std::nullopt;
    }
    EXPECT_GE(bitmap.width(), 1);
    EXPECT_GE(bitmap.height(), 1);
    // Widened before multiplying, since the product of two int sides could overflow.
    EXPECT_LE(static_cast<long long>(bitmap.width()) * bitmap.height(), GeometryCaps{}.maxPixels);
    return bitmap;
}

class DamagedRasters : public testing::TestWithParam<Sample> {};

TEST_P(DamagedRasters, FailCleanlyOrDrawTheSameFromAnyBitmap) {
    const Sample& sample = GetParam();
    const Command& generic = *FindCommand("generic");
    const Bytes file = test::ReadBytes(sample.path);
    std::vector<Bytes> folder;
    for (const fs::path& p : sample.folder) folder.push_back(test::ReadBytes(p));
    // The fill is not zero, so a pixel the decoder leaves unwritten keeps 0x5a here and differs
    // from the one in the fresh bitmap.
    Bitmap dirty(300, 200, PixelFormat::Rgb24);
    for (int y = 0; y < dirty.height(); ++y) std::fill_n(dirty.row(y), dirty.stride(), 0x5a);
    for (const Damage& damage : Damages(file)) {
        SCOPED_TRACE(damage.what);
        const auto fresh = Decode(generic, sample.path, damage.bytes, folder, sample, Bitmap());
        const auto reused = Decode(generic, sample.path, damage.bytes, folder, sample, dirty);
        // Both must draw or both refuse; after this, one check of fresh covers the access to both.
        ASSERT_EQ(fresh.has_value(), reused.has_value());
        if (!fresh) continue;
        EXPECT_EQ(fresh->width(), reused->width());
        EXPECT_EQ(fresh->height(), reused->height());
        EXPECT_TRUE(fresh->pixels() == reused->pixels()) << "the picture depends on the bitmap";
    }
    // A detached label's data file cut short: drawn as far as it goes, or refused.
    for (std::size_t i = 0; i < folder.size(); ++i) {
        // Copied anew for each i, so one data file at a time is short while the label stays whole.
        std::vector<Bytes> cut = folder;
        cut[i].resize(cut[i].size() / 2);
        SCOPED_TRACE(sample.folder[i].filename().string() + " cut in half");
        // The result is not needed: the size checks inside Decode and an unexpected exception are
        // what can fail here.
        Decode(generic, sample.path, file, cut, sample, Bitmap());
    }
}

// Test names may hold only letters, digits and underscores and must be unique. "a.img" and "a_img"
// both become "a_img", so the index tells them apart.
std::string SampleName(const testing::TestParamInfo<Sample>& info) {
    std::string name = info.param.path.filename().string();
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name + "_" + std::to_string(info.index);
}

INSTANTIATE_TEST_SUITE_P(Generic, DamagedRasters, testing::ValuesIn(Samples()), SampleName);

} // namespace
} // namespace halvorin
