// The samples' labels cut short and with their numbers edited to hostile values: each
// reading ends in a description whose sizes are within the caps, nothing (not this
// format), or a DecodeError / LabelValueError. Anything else thrown fails the test, and
// the sanitizer builds catch a read past the bytes.
#include "isis_vicar_read.h"
#include "memory_files.h"
#include "temp_dir.h"

#include <cctype>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace halvorin {
namespace {

namespace fs = std::filesystem;
using test::RasterReader;

struct DamageCase {
    const char* file;
    RasterReader reader;
};

const std::vector<DamageCase> kFiles = {
    {"isis3/mro_hirise_scaled16/BG.cub", ReadIsisRaster},
    {"isis3/lro_wac_5band_real/M1388981421CE.tmp.vis.even.reduced.cub", ReadIsisRaster},
    {"isis3/lunar_orbiter_isis2/3133_h1_cropped.cub", ReadIsisRaster},
    {"vicar/voyager2_raw_eol/C2069302_RAW.IMG", ReadVicarRaster},
    {"vicar/cassini_iss_prefix/n1294639770.011-091050.vic", ReadVicarRaster},
    {"vicar/ibis_tabular/C2069302_RESLOC.DAT", ReadVicarRaster},
};

std::optional<RasterLabel> ReadGiven(RasterReader reader, const std::string& bytes) {
    RawData raw;
    raw.assign(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    MemoryFiles files;
    const fs::path input = "/samples/damaged.img";
    return reader(RasterSource{input, raw, raw.count(), files});
}

// Reads, and checks that a description keeps within the caps and a refusal gives its reason.
void ReadAndCheck(RasterReader reader, const std::string& bytes, const std::string& what) {
    try {
        const auto label = ReadGiven(reader, bytes);
        if (!label) return;
        ASSERT_FALSE(label->arrays.empty()) << what;
        for (const RasterArray& a : label->arrays) {
            EXPECT_GE(a.samples, 1) << what;
            EXPECT_LE(a.samples, 65535) << what;
            EXPECT_GE(a.lines, 1) << what;
            EXPECT_LE(std::int64_t{a.samples} * a.lines, std::int64_t{1} << 26) << what;
            EXPECT_GE(a.bands, 1) << what;
            EXPECT_GE(a.totalBytes(), 0) << what;
        }
    } catch (const DecodeError& e) {
        EXPECT_FALSE(e.reason().empty()) << what;
    } catch (const LabelValueError&) {
    }
}

// The label's numbers, one at a time, replaced by hostile ones.
std::vector<std::pair<std::size_t, std::size_t>> Numbers(const std::string& label) {
    std::vector<std::pair<std::size_t, std::size_t>> runs;
    for (std::size_t i = 0; i < label.size() && runs.size() < 60; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(label[i]))) continue;
        std::size_t end = i;
        while (end < label.size() && std::isdigit(static_cast<unsigned char>(label[end]))) ++end;
        runs.emplace_back(i, end - i);
        i = end;
    }
    return runs;
}

TEST(IsisVicarDamage, CutAndEditedLabelsAreDescribedOrRefused) {
    for (const auto& c : kFiles) {
        const fs::path path = test::SamplesDir() / "generic" / c.file;
        if (!fs::exists(path)) GTEST_SKIP() << "no samples";
        const auto all = test::ReadBytes(path);
        const std::string bytes(all.begin(), all.end());
        const std::size_t labelEnd = std::min<std::size_t>(bytes.size(), 6000);
        for (std::size_t cut = 0; cut < labelEnd; cut += labelEnd / 97 + 1)
            ReadAndCheck(c.reader, bytes.substr(0, cut),
                         std::string(c.file) + " cut at " + std::to_string(cut));
        for (const auto& [at, length] : Numbers(bytes.substr(0, labelEnd)))
            for (const char* hostile : {"0", "99999999999", "2147483647", "65536"}) {
                std::string edited = bytes;
                edited.replace(at, length, hostile);
                ReadAndCheck(c.reader, edited,
                             std::string(c.file) + " number at " + std::to_string(at) + " = " +
                                 hostile);
            }
    }
}

} // namespace
} // namespace halvorin
