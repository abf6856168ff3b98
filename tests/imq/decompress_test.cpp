/*
 * Checks Decompress and its summary against stored reference outputs, against small files built by
 * the test encoder, and against damaged copies of both. The built files start as parts (label,
 * histogram counts, compressed lines) that a test alters before Assemble joins them, so the damage
 * lands in a known place. Tests that need sample files skip when those are absent. Throughout, a
 * file cut off, a record with too few codes and bytes left over are kept apart, since the summary
 * reports them separately.
 */
#include "imq.h"
#include "temp_dir.h"
#include "test_encoder.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <numeric>
#include <random>
#include <string>

namespace halvorin::imq {
namespace {

namespace fs = std::filesystem;
using test::imq::Bytes;

// True if any of the texts holds part as a substring, so tests need not fix the whole wording of a
// warning.
bool Contains(const std::vector<std::string>& texts, const std::string& part) {
    for (const std::string& text : texts)
        if (text.find(part) != std::string::npos) return true;
    return false;
}

// The compressed file beside a reference output X.raw4: X.imq or X.IMQ.
fs::path CompressedBeside(const fs::path& raw4) {
    // Both spellings are tried because a file system may tell upper from lower case.
    for (const char* extension : {".imq", ".IMQ"}) {
        fs::path candidate = raw4;
        candidate.replace_extension(extension);
        if (fs::exists(candidate)) return candidate;
    }
    // An empty path means no compressed file was found; the caller asserts against it, so a
    // reference without its input fails instead of being passed over.
    return {};
}

std::vector<fs::path> ReferenceOutputs() {
    std::vector<fs::path> found;
    const fs::path folder = test::SamplesDir() / "imq";
    if (!fs::is_directory(folder)) return found;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.path().extension() == ".raw4") found.push_back(entry.path());
    // Directory order is unspecified; sorting makes runs and their failure output repeatable.
    std::sort(found.begin(), found.end());
    return found;
}

TEST(DecompressSamples, ReproducesEveryReferenceOutput) {
    const auto outputs = ReferenceOutputs();
    if (outputs.empty()) GTEST_SKIP() << "no imq samples";
    for (const fs::path& raw4 : outputs) {
        SCOPED_TRACE(raw4.string());
        const fs::path input = CompressedBeside(raw4);
        ASSERT_FALSE(input.empty());
        const DecompressedImage image = Decompress(test::ReadBytes(input));
        EXPECT_TRUE(image.pixels == test::ReadBytes(raw4));
        EXPECT_FALSE(image.summary.cutOff);
        // The pixels are the lines end to end with no padding, so pixel x of line y, both from 0,
        // is at y * width + x.
        EXPECT_EQ(image.pixels.size(), image.summary.lines * image.summary.layout.width);
    }
}

TEST(DecompressSamples, VikingChecksumEqualsTheSumOfTheDecodedPixels) {
    const fs::path file = test::SamplesDir() / "imq/real/F427A03.IMQ";
    if (!fs::exists(file)) GTEST_SKIP() << "no Viking Orbiter sample";
    const DecompressedImage image = Decompress(test::ReadBytes(file));
    EXPECT_EQ(image.summary.layout.mission, Mission::VikingOrbiter);
    EXPECT_EQ(image.summary.lines, 1056u);
    // An ASSERT, since the two sums below mean little if the label's checksum was not read as
    // expected.
    ASSERT_EQ(image.summary.labelChecksum, 66748461);
    EXPECT_EQ(image.summary.pixelSum, 66748461u);
    // Summed again from the pixels, so that pixelSum itself is checked and not just its agreement
    // with the label.
    EXPECT_EQ(std::accumulate(image.pixels.begin(), image.pixels.end(), std::uint64_t{0}),
              66748461u);
}

// A small Voyager file whose lines are known: a ramp with a few steps.
test::imq::ImqParts SmallVoyager(std::size_t lineCount) {
    std::vector<Bytes> lines;
    for (std::size_t y = 0; y < lineCount; ++y) {
        Bytes line(836);
        for (std::size_t x = 0; x < line.size(); ++x)
            line[x] = static_cast<std::uint8_t>(y * 7 + x / 3 + (x % 5 == 0));
        lines.push_back(line);
    }
    // Returned as parts, not as a finished file, so that callers can shorten, lengthen or replace
    // pieces before assembling.
    return test::imq::Compress(Mission::Voyager, lines);
}

// A cut inside a line's codes leaves that line out: the values it lacks are not the file's.
// A cut that leaves the line every value (surplus bytes lost) keeps it. Either way the file
// is cut off, and the lines before the cut are those of the whole file.
TEST(DecompressDamaged, ACutLineIsHandedOnOnlyWhenWhole) {
    auto parts = SmallVoyager(10);
    parts.lines[5].insert(parts.lines[5].end(), 10, 0xA5); // surplus after line 6's codes
    const Bytes reference = Decompress(test::imq::Assemble(parts)).pixels;
    parts.lines.resize(6);
    const Bytes six = test::imq::Assemble(parts);
    // An odd record is padded to an even length, and the pad byte counts towards what a cut
    // removes.
    const std::size_t record = parts.lines[5].size() + parts.lines[5].size() % 2;
    struct Case {
        const char* name;
        std::size_t cut; // bytes taken from the end of the file with line 6 last
        std::size_t lines;
    };
    const Case cases[] = {
        {"inside the codes", record / 2, 5},
        {"inside the surplus", 5, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes cut(six.begin(), six.end() - static_cast<std::ptrdiff_t>(c.cut));
        const DecompressedImage image = Decompress(cut);
        EXPECT_TRUE(image.summary.cutOff);
        EXPECT_EQ(image.summary.lines, c.lines);
        // A line lost to the cut is not also counted as short; that count is for records that are
        // complete but hold too few codes.
        EXPECT_EQ(image.summary.shortLines, 0u);
        EXPECT_TRUE(Contains(image.summary.warnings, "line 6"));
        ASSERT_EQ(image.pixels.size(), c.lines * 800);
        // The reference has all 10 lines, so it is long enough for this comparison of its
        // beginning.
        EXPECT_TRUE(std::equal(image.pixels.begin(), image.pixels.end(), reference.begin()));
        EXPECT_EQ(WhyIncomplete(image.summary),
                  "the file is cut off after image line " + std::to_string(c.lines));
    }
}

TEST(DecompressDamaged, LengthWordWithoutItsDataIsACutToo) {
    const auto parts = SmallVoyager(6);
    Bytes file = test::imq::Assemble(parts);
    file.resize(file.size() - parts.lines[5].size() - parts.lines[5].size() % 2);
    const DecompressedImage image = Decompress(file);
    EXPECT_TRUE(image.summary.cutOff);
    EXPECT_EQ(image.summary.lines, 5u);
    EXPECT_TRUE(Contains(image.summary.warnings, "line 6"));
}

TEST(DecompressDamaged, CutBeforeTheFirstLineIsAnError) {
    const auto parts = SmallVoyager(2);
    const Bytes whole = test::imq::Assemble(parts);
    // Starting from the end, each record's length word, data and pad byte are subtracted, which
    // leaves the offset of the first image record.
    std::size_t firstLine = whole.size();
    for (const Bytes& line : parts.lines) firstLine -= 2 + line.size() + line.size() % 2;
    // In the label, in the image histogram, in the engineering table.
    for (std::size_t size : {std::size_t{11}, std::size_t{700}, firstLine - 100}) {
        SCOPED_TRACE(size);
        const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size));
        // With no image line to hand on there is nothing to return, so a summary marked as cut off
        // is not enough here.
        EXPECT_THROW(Decompress(cut), ImqError);
    }
}

TEST(DecompressDamaged, ALoneFinalByteIsTheEndNotACut) {
    Bytes file = test::imq::Assemble(SmallVoyager(3));
    // A record starts with a two-byte length word, so one byte cannot begin another record.
    file.push_back(0x42);
    const DecompressedImage image = Decompress(file);
    EXPECT_FALSE(image.summary.cutOff);
    EXPECT_EQ(image.summary.lines, 3u);
}

TEST(DecompressDamaged, DegenerateHistogramsAndEmptyFilesAreErrors) {
    auto single = SmallVoyager(2);
    single.counts = {};
    // 1670 is 2 x 835, the number of differences in two lines of 836 values whose first value is
    // stored as it is. With a single non-zero count there is just one symbol, too few to build a
    // code from.
    single.counts[255] = 1670;
    auto none = SmallVoyager(2);
    none.counts = {};
    // The last case is a complete label record: length 3 with the low byte first, the text END,
    // and a zero that pads it to an even length.
    const std::vector<std::pair<const char*, Bytes>> cases = {
        {"one non-zero count", test::imq::Assemble(single)},
        {"no non-zero count", test::imq::Assemble(none)},
        {"empty file", {}},
        {"label only", Bytes{3, 0, 'E', 'N', 'D', 0}},
    };
    for (const auto& [name, file] : cases) {
        SCOPED_TRACE(name);
        EXPECT_THROW(Decompress(file), ImqError);
    }
}

TEST(DecompressDamaged, ShortFirstLineLeavesZeros) {
    auto parts = SmallVoyager(1);
    // The braces make one byte of value 200, not 200 bytes. There is no line before to fill from,
    // so the other 799 pixels stay 0.
    parts.lines[0] = Bytes{200}; // the first value only
    const DecompressedImage image = Decompress(test::imq::Assemble(parts));
    ASSERT_EQ(image.pixels.size(), 800u);
    EXPECT_EQ(image.pixels[0], 200);
    EXPECT_EQ(std::count(image.pixels.begin() + 1, image.pixels.end(), 0), 799);
}

// A complete record with too few codes is written as the archives' decompressor wrote it,
// the rest of the line from the line before, but counted: it is no whole line.
TEST(DecompressDamaged, ShortLinesAreWrittenAndCounted) {
    auto parts = SmallVoyager(4);
    const Bytes reference = Decompress(test::imq::Assemble(parts)).pixels;
    parts.lines[1].resize(parts.lines[1].size() / 3);
    parts.lines[3].resize(1);
    const DecompressedImage image = Decompress(test::imq::Assemble(parts));
    EXPECT_FALSE(image.summary.cutOff);
    EXPECT_EQ(image.summary.lines, 4u);
    EXPECT_EQ(image.summary.shortLines, 2u);
    // Lines are counted from 1 here, as in the warning text.
    EXPECT_EQ(image.summary.firstShortLine, 2u);
    EXPECT_TRUE(Contains(image.summary.warnings, "the first is line 2"));
    // Line 4 holds its first value, then line 3's.
    EXPECT_EQ(image.pixels[3 * 800], reference[3 * 800]);
    EXPECT_TRUE(std::equal(image.pixels.begin() + 3 * 800 + 1, image.pixels.end(),
                           image.pixels.begin() + 2 * 800 + 1));
}

// Once the layout's lines are read, whatever follows is no part of the image.
TEST(DecompressDamaged, BytesAfterTheLastImageRecordAreCountedUnused) {
    // One compressed line is repeated for all 800 lines of the layout, so the histogram made for
    // that line still decodes the whole image.
    auto parts = SmallVoyager(1);
    parts.lines.assign(800, parts.lines[0]);
    const Bytes whole = test::imq::Assemble(parts);
    Bytes record;
    // A well-formed record, length word included: even data that could be decoded must be left
    // alone once the image is full.
    test::imq::AppendRecord(record, parts.lines[0]);
    struct Case {
        const char* name;
        Bytes appended;
    };
    const std::vector<Case> cases = {
        {"nothing", {}},
        {"a lone byte", {0x42}},
        {"a record more than the layout's lines", record},
        {"garbage", Bytes(200, 0x17)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes file = whole;
        file.insert(file.end(), c.appended.begin(), c.appended.end());
        const DecodeSummary summary = Decompress(file).summary;
        EXPECT_EQ(summary.lines, 800u);
        EXPECT_EQ(summary.unusedBytes, c.appended.size());
    }
}

// Only every line the label promises, whole and summing to its CHECKSUM, is the image.
TEST(DecompressSummary, WhyIncomplete) {
    DecodeSummary whole;
    whole.layout = kVikingOrbiter;
    whole.lines = 1056;
    whole.pixelSum = 5000;
    struct Case {
        const char* name;
        std::function<void(DecodeSummary&)> change;
        std::optional<std::string> why;
    };
    // The lines expected are the label's number but at most the layout's: 20 promised and 20 given
    // is whole, and so is 5000 promised with 1056 given. The checksum is compared as a signed
    // number, so -5000 differs from 5000 and is printed with its sign.
    const std::vector<Case> cases = {
        {"whole", [](DecodeSummary&) {}, std::nullopt},
        {"checksum agrees", [](DecodeSummary& s) { s.labelChecksum = 5000; }, std::nullopt},
        {"fewer lines promised and given",
         [](DecodeSummary& s) {
             s.labelLines = 20;
             s.lines = 20;
         },
         std::nullopt},
        {"more lines promised than the layout has", [](DecodeSummary& s) { s.labelLines = 5000; },
         std::nullopt},
        {"cut off",
         [](DecodeSummary& s) {
             s.cutOff = true;
             s.lines = 7;
         },
         "the file is cut off after image line 7"},
        {"ends early", [](DecodeSummary& s) { s.lines = 1000; },
         "the file ends after image line 1000 of 1056"},
        {"ends before the lines its label promises",
         [](DecodeSummary& s) {
             s.labelLines = 20;
             s.lines = 19;
         },
         "the file ends after image line 19 of 20"},
        {"a short line",
         [](DecodeSummary& s) {
             s.shortLines = 3;
             s.firstShortLine = 9;
         },
         "image line 9 holds fewer values than a line"},
        {"checksum differs", [](DecodeSummary& s) { s.labelChecksum = 5001; },
         "the label's CHECKSUM 5001 differs from the sum of the decoded pixels 5000"},
        {"negative checksum", [](DecodeSummary& s) { s.labelChecksum = -5000; },
         "the label's CHECKSUM -5000 differs from the sum of the decoded pixels 5000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DecodeSummary summary = whole;
        c.change(summary);
        EXPECT_EQ(WhyIncomplete(summary), c.why);
    }
}

TEST(DecompressSamples, RealFilesAreWholeAndUseEveryByte) {
    const fs::path folder = test::SamplesDir() / "imq/real";
    if (!fs::is_directory(folder)) GTEST_SKIP() << "no real imq samples";
    for (const auto& entry : fs::directory_iterator(folder)) {
        // The reference outputs lie in the same folder and are not compressed files.
        if (entry.path().extension() == ".raw4") continue;
        SCOPED_TRACE(entry.path().string());
        const DecodeSummary summary = Decompress(test::ReadBytes(entry.path())).summary;
        EXPECT_EQ(WhyIncomplete(summary), std::nullopt);
        // Checked separately because leftover bytes alone do not make an image incomplete.
        EXPECT_EQ(summary.unusedBytes, 0u);
    }
}

// The decoder has to stop at the line's last value and step over the rest by the record's length.
// If the surplus were decoded or refused, the pixels would differ from the reference.
TEST(DecompressDamaged, VeryLongRecordDecodesLikeAnyOther) {
    auto parts = SmallVoyager(2);
    const Bytes reference = Decompress(test::imq::Assemble(parts)).pixels;
    parts.lines[1].resize(5000, 0xA5); // surplus far beyond 2048 bytes
    EXPECT_TRUE(Decompress(test::imq::Assemble(parts)).pixels == reference);
}

// RECORD_BYTES decides without a warning, even when it is present but not a number. If it is
// missing, LINE_SAMPLES decides and a warning is given; without either, the Viking Orbiter layout
// is taken, also with a warning.
TEST(DecompressLayout, ChosenFromRecordBytesElseFromLineSamples) {
    struct Case {
        const char* name;
        std::vector<std::string> label;
        Mission mission;
        bool warned;
    };
    const std::string column = "                     = ";
    const std::vector<Case> cases = {
        {"836", {"RECORD_BYTES" + column + "836"}, Mission::Voyager, false},
        {"1946", {"RECORD_BYTES" + column + "1946"}, Mission::VikingOrbiter, false},
        {"not a number", {"RECORD_BYTES" + column + "UNK"}, Mission::VikingOrbiter, false},
        {"missing, LINE_SAMPLES 800",
         {" LINE_SAMPLES                    = 800"},
         Mission::Voyager,
         true},
        {"missing, LINE_SAMPLES 1204",
         {" LINE_SAMPLES                    = 1204"},
         Mission::VikingOrbiter,
         true},
        {"missing, nothing to go by", {"OBJECT = IMAGE"}, Mission::VikingOrbiter, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A line must have the number of values its mission's layout decodes: 836 for Voyager,
        // 1204 for Viking Orbiter.
        Bytes values(c.mission == Mission::Voyager ? 836 : 1204);
        // The values 0, 1, 2, 0 and so on give two different steps, so the histogram has the two
        // non-zero counts a code needs.
        for (std::size_t x = 0; x < values.size(); ++x)
            values[x] = static_cast<std::uint8_t>(x % 3);
        auto parts = test::imq::Compress(c.mission, {values, values});
        // The label is replaced after compressing, so it steers the choice of layout without
        // changing the image data.
        parts.label = c.label;
        const DecompressedImage image = Decompress(test::imq::Assemble(parts));
        EXPECT_EQ(image.summary.layout.mission, c.mission);
        EXPECT_EQ(image.summary.lines, 2u);
        EXPECT_EQ(!image.summary.warnings.empty(), c.warned);
    }
}

// Damage anywhere must end in lines or an ImqError, never a crash, a hang or a read outside
// the file (the sanitizer build watches the last).
TEST(DecompressDamaged, RandomDamageNeverCrashes) {
    std::vector<Bytes> originals = {test::imq::Assemble(SmallVoyager(20))};
    const fs::path real = test::SamplesDir() / "imq/real/c4400436.imq";
    if (fs::exists(real)) originals.push_back(test::ReadBytes(real));
    // The fixed seed repeats the same damage in every run, so a failure can be reproduced.
    std::mt19937 random(11);
    for (const Bytes& original : originals) {
        for (int round = 0; round < 150; ++round) {
            Bytes file = original;
            std::uniform_int_distribution<std::size_t> at(0, file.size() - 1);
            // Between 1 and 20 bytes are overwritten, depending on the round. Every third round
            // also shortens the file, by at least one byte because the new size is at most the old
            // size minus one.
            const std::size_t flips = 1 + round % 20;
            for (std::size_t i = 0; i < flips; ++i)
                file[at(random)] = static_cast<std::uint8_t>(random());
            if (round % 3 == 0) file.resize(at(random));
            // ImqError is the one exception accepted; another type leaves the loop and fails the
            // test.
            try {
                const DecompressedImage image = Decompress(file);
                // Damaged data that still decodes must keep to the layout's line limit and give
                // whole lines.
                EXPECT_LE(image.summary.lines, image.summary.layout.maxLines);
                EXPECT_EQ(image.pixels.size(), image.summary.lines * image.summary.layout.width);
            } catch (const ImqError&) {
            }
        }
    }
}

} // namespace
} // namespace halvorin::imq
