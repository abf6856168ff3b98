// Both passes over a compressed file given in memory: the label side file, the record
// and the decompressed image are kept in memory, and nothing reaches the disk, not even
// the folder the file is named in.
#include "bitmap.h"
#include "brightness.h"
#include "decode_file.h"
#include "decompression_record.h"
#include "label_side_file.h"
#include "memory_files.h"
#include "names.h"
#include "rawdata.h"
#include "temp_dir.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace halvorin {
namespace {
namespace fs = std::filesystem;

struct Case {
    const char* sample; // below imq/real, with its decompression beside it as .raw4
    const char* pass1;
    const char* pass2;
};

constexpr Case kCases[] = {
    {"C2064910.IMQ", "voyager-pass1", "voyager-pass2"},
    {"c4400436.imq", "viking-orbiter-pass1", "voyager-pass2"}, // either first pass takes both
    {"F427A03.IMQ", "viking-orbiter-pass1", "viking-orbiter-pass2"},
};

std::vector<std::uint8_t> Written(const MemoryFiles& files, const fs::path& path) {
    for (const auto& [name, bytes] : files.written)
        if (name == path) return bytes;
    ADD_FAILURE() << path << " not written";
    return {};
}

TEST(DecompressionFromMemory, TouchesNoDiskAndGivesTheImageAndItsRecord) {
    const fs::path real = test::SamplesDir() / "imq" / "real";
    if (!fs::exists(real)) GTEST_SKIP() << "no sample files at " << real;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.sample);
        test::TempDir dir;
        const std::vector<std::uint8_t> imq = test::ReadBytes(real / c.sample);
        const fs::path input = dir / c.sample;
        MemoryFiles files;
        files.files.push_back({input, imq});
        RawData raw;
        Bitmap bitmap;
        BrightnessRange range;
        DecodeContext context{raw, bitmap, range, false, {}};
        context.files = &files;

        const Command& first = *FindCommand(c.pass1);
        first.writeSideFiles(input, context);
        const DecodeResult decompressed = first.decompress(input, context);
        EXPECT_TRUE(decompressed.complete);

        const fs::path image = ReplaceExtension(input, ".xxx");
        const std::vector<std::uint8_t> pixels = Written(files, image);
        EXPECT_TRUE(pixels == test::ReadBytes((real / c.sample).replace_extension(".raw4")));
        const imq::FoundRecord found = imq::FindRecord(Written(files, LabelPath(input)));
        ASSERT_EQ(found.state, imq::RecordState::Present);
        EXPECT_EQ(found.record.checksum, imq::PixelChecksumOf(pixels));
        EXPECT_EQ(found.record.imqBytes, imq.size());
        EXPECT_EQ(found.record.incomplete, "");

        // The second pass finds both where the first left them.
        MemoryFiles second;
        second.files = {{image, pixels}};
        const std::vector<std::uint8_t> label = Written(files, LabelPath(input));
        second.files.push_back({LabelPath(input), label});
        const DecodeResult drawn = DecodeFile(*FindCommand(c.pass2), second, context);
        EXPECT_TRUE(drawn.complete);
        EXPECT_EQ(static_cast<std::size_t>(bitmap.width()) * bitmap.height(), pixels.size());

        EXPECT_TRUE(fs::is_empty(dir.path())) << "the disk was touched";
    }
}

} // namespace
} // namespace halvorin
