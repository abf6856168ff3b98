// "Alles erkennen" takes a file by its content, whatever its name: every real sample, under
// its archive name, the name its menu command looks for, a neutral name with the same
// extension and its name in capitals, is taken for the same product, and that product's
// decode of it succeeds. Under any other product's menu name it is still its own.
#include "bitmap.h"
#include "brightness.h"
#include "decode_file.h"
#include "decoders.h"
#include "errors.h"
#include "names.h"
#include "rawdata.h"
#include "recognise.h"
#include "temp_dir.h"

#include <algorithm>
#include <cctype>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace halvorin {
namespace {
namespace fs = std::filesystem;
using test::TempDir;

// A real sample and the product it is: the sweep's data.
struct NamedSample {
    const char* source;   // below the samples folder
    const char* product;  // command id; "": no product's
    const char* menuName; // a name its menu command lists
    bool archiveListed;   // false: the sample's own name has a suffix no archive gives it
};

const NamedSample kMissionSamples[] = {
    {"cassini/N1489034146_2.IMG", "cassini", "N1489034146_2.IMG", true},
    {"cassini/N1727539187_1.IMG", "cassini", "N1727539187_1.IMG", true},
    {"cassini/N1488210398_2.IMG", "cassini", "N1488210398_2.IMG", true},
    {"cassini/N1472853667_1.cropped.img", "cassini", "N1472853667_1.img", true},
    {"cassini/W1472855646_5.cropped.img", "cassini", "W1472855646_5.img", true},
    {"galileo/6300r.img", "galileo", "6300r.img", true},
    {"galileo/C0003061900R.IMG", "galileo", "0003r.img", true},
    {"galileo/C0532836239R.IMG", "galileo", "0532r.img", true},
    {"magellan/FF01.IMG", "magellan", "ff01.img", true},
    {"messenger/EN0001426030M_truncated.IMG", "messenger", "EN0001426030M.IMG", true},
    {"mgs/FHA01118.IMG", "mgs", "FHA01118.IMG", true},
    {"mgs/ab102401_cropped.img", "mgs", "ab102401.img", true},
    {"mgs/mc02_truncated.img", "mgs", "mc02.img", true},
    // ".ressar77" is the name the VICAR project's test data gives them.
    {"voyager_vicar/V1NA_0946940_CLEAN.vic.ressar77", "voyager-cleaned", "c0946940CLEANED.img",
     false},
    {"voyager_vicar/V1NA_0947132_CLEAN.vic.ressar77", "voyager-cleaned", "c0947132CLEANED.img",
     false},
    {"voyager_vicar/C2069302_GEOMED.IMG", "voyager-cleaned", "c2069302CLEANED.img", true},
    {"imq/real/C2064910.IMQ", "voyager-pass1", "c2064910.imq", true},
    {"imq/real/C2065022.IMQ", "voyager-pass1", "c2065022.imq", true},
    {"imq/real/c4400436.imq", "voyager-pass1", "c4400436.imq", true},
    {"imq/real/F427A03.IMQ", "viking-orbiter-pass1", "f427a03.imq", true},
    // The reference decompressor's output: ".raw4" is its name, ".xxx" pcdcomp's.
    {"imq/real/C2064910.raw4", "voyager-pass2", "c2064910.xxx", false},
    {"imq/real/F427A03.raw4", "viking-orbiter-pass2", "f427a03.xxx", false},
    // A Voyager raw frame names its mission, but its records have prefixes and binary
    // headers that the cleaned frames' reader does not skip.
    {"generic/vicar/voyager2_raw_eol/C2069302_RAW.IMG", "generic", "C2069302_RAW.IMG", true},
    // A VICAR frame of no mission product.
    {"viking_orbiter/218s01.vic", "generic", "218s01.vic", true},
    // Bare pixels without their label: no product's, also under a product's name.
    {"pathfinder/i943630r.raw", "", "i943630r.img", false},
};

std::string Upper(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
}

std::string Extension(const std::string& name) {
    const auto dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

// The names a sample goes under: its archive name (where an archive gives it), its menu
// command's, a neutral one with the same extension, and the archive name in capitals.
std::vector<std::string> NamesOf(const NamedSample& s) {
    const std::string archive = fs::path(s.source).filename().string();
    std::vector<std::string> names = {s.menuName, "x1" + Extension(s.menuName), Upper(s.menuName)};
    if (s.archiveListed) {
        names.push_back(archive);
        names.push_back("x1" + Extension(archive));
        names.push_back(Upper(archive));
    }
    return names;
}

std::string Recognised(const fs::path& file) {
    RawData head;
    const Command* product = RecogniseProduct(Commands(), file, head);
    return product ? product->id : std::string();
}

// The product's own decode (or decompression) of the file: what the run would do with it.
int DecodeAs(const std::string& id, const fs::path& file) {
    const Command& command = *FindCommand(id);
    RawData raw;
    Bitmap bitmap;
    BrightnessRange range;
    DecodeContext context{raw, bitmap, range, false, file};
    raw.setSizeCap(command.maxInputSize);
    const DecodeResult result =
        command.decompress ? command.decompress(file, context) : DecodeFile(command, file, context);
    return result.rows;
}

fs::path SamplesOrSkip() {
    const fs::path samples = test::SamplesDir();
    return fs::is_directory(samples) ? samples : fs::path();
}

TEST(RecogniseNames, EverySampleIsItsProductUnderEveryName) {
    const fs::path samples = SamplesOrSkip();
    if (samples.empty()) GTEST_SKIP() << "no samples at " << test::SamplesDir();
    for (const NamedSample& s : kMissionSamples) {
        if (!fs::exists(samples / s.source)) GTEST_SKIP() << "missing sample " << s.source;
        for (const std::string& name : NamesOf(s)) {
            SCOPED_TRACE(std::string(s.source) + " as " + name);
            TempDir dir;
            fs::copy_file(samples / s.source, dir / name);
            EXPECT_EQ(Recognised(dir / name), s.product);
            if (*s.product) {
                EXPECT_GT(DecodeAs(s.product, dir / name), 0);
            }
        }
    }
}

// The compressed images made from the format note, under their own names (no first
// pass's menu command lists them), a neutral one and in capitals; and what their first
// passes decompress, for the same mission's second pass.
TEST(RecogniseNames, CompressedImagesAreTakenByTheirLabelsUnderAnyName) {
    const fs::path samples = SamplesOrSkip();
    if (samples.empty()) GTEST_SKIP() << "no samples at " << test::SamplesDir();
    for (const auto& entry : fs::directory_iterator(samples / "imq/synthetic")) {
        const std::string archive = entry.path().filename().string();
        if (Extension(archive) != ".imq") continue;
        const bool viking = archive.find("viking") != std::string::npos;
        for (const std::string& name : {archive, std::string("x1.imq"), Upper(archive)}) {
            SCOPED_TRACE(archive + " as " + name);
            TempDir dir;
            fs::copy_file(entry.path(), dir / name);
            const std::string pass1 = viking ? "viking-orbiter-pass1" : "voyager-pass1";
            EXPECT_EQ(Recognised(dir / name), pass1);
            // What the first pass leaves is the same mission's second pass's.
            const Command& first = *FindCommand(pass1);
            RawData raw;
            Bitmap bitmap;
            BrightnessRange range;
            DecodeContext context{raw, bitmap, range, false, dir / name};
            first.writeSideFiles(dir / name, context);
            try {
                first.decompress(dir / name, context);
            } catch (const DecodeError&) {
                continue; // nothing decompressed: no second pass to take
            }
            const fs::path image = ReplaceExtension(dir / name, ".xxx");
            // An empty one (no line decompressed) is nothing to draw, for either.
            if (fs::exists(image) && fs::file_size(image) > 0) {
                EXPECT_EQ(Recognised(image), first.secondPass);
            }
        }
    }
}

// The class of fault: a product taking another's file because its name is the other's
// form. Every sample goes under every product's menu name, with its own extension.
TEST(RecogniseNames, NoSampleIsTakenForAnotherProductByItsName) {
    const fs::path samples = SamplesOrSkip();
    if (samples.empty()) GTEST_SKIP() << "no samples at " << test::SamplesDir();
    for (const NamedSample& s : kMissionSamples) {
        if (!fs::exists(samples / s.source)) GTEST_SKIP() << "missing sample " << s.source;
        const std::string ext = Extension(s.menuName);
        for (const NamedSample& other : kMissionSamples) {
            const std::string name = fs::path(other.menuName).stem().string() + ext;
            SCOPED_TRACE(std::string(s.source) + " as " + name);
            TempDir dir;
            fs::create_symlink(samples / s.source, dir / name); // read, never changed
            EXPECT_EQ(Recognised(dir / name), s.product);
        }
    }
}

// The other missions' files: each one "Alles erkennen" takes where it lies is the
// other missions' readers' under a neutral name of its extension and in capitals too,
// with its detached data files beside it under their own names.
TEST(RecogniseNames, GenericSamplesStayGenericUnderEveryName) {
    const fs::path samples = SamplesOrSkip();
    if (samples.empty()) GTEST_SKIP() << "no samples at " << test::SamplesDir();
    std::size_t swept = 0;
    for (const auto& entry : fs::recursive_directory_iterator(samples / "generic")) {
        if (!entry.is_regular_file()) continue;
        const std::string taken = Recognised(entry.path());
        if (taken.empty()) continue; // a table, or the data file of a label beside it
        SCOPED_TRACE(entry.path().string());
        EXPECT_EQ(taken, "generic");
        const std::string archive = entry.path().filename().string();
        // Decoded only in copies: a decode writes side files beside its input.
        const auto copyAs = [&](const TempDir& dir, const std::string& name) {
            for (const auto& beside : fs::directory_iterator(entry.path().parent_path()))
                if (beside.path() != entry.path())
                    fs::copy_file(beside.path(), dir.path() / beside.path().filename());
            fs::copy_file(entry.path(), dir / name);
            return dir / name;
        };
        bool drawable = true;
        try {
            const TempDir dir;
            DecodeAs(taken, copyAs(dir, archive));
        } catch (const DecodeError&) {
            drawable = false;
        }
        for (const std::string& name : {"x1" + Extension(archive), Upper(archive)}) {
            if (name == archive) continue;
            SCOPED_TRACE("as " + name);
            const TempDir dir;
            const fs::path file = copyAs(dir, name);
            EXPECT_EQ(Recognised(file), taken);
            // Where the file gives no picture (complex values only), it says so by any name.
            if (drawable) {
                EXPECT_GT(DecodeAs(taken, file), 0);
            } else {
                EXPECT_THROW(DecodeAs(taken, file), DecodeError);
            }
        }
        ++swept;
    }
    EXPECT_GT(swept, 0u);
}

} // namespace
} // namespace halvorin
