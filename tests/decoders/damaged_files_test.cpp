// Every conversion command's decoder against hostile files: empty, one byte, labels that
// claim absurd sizes, labels cut off behind, random bytes, each under a name its masks
// match. A decoder must fail cleanly (DecodeError or IoError) or answer a result that fits
// the bitmap it drew; it must never crash, hang, read outside its data (the sanitizer
// build checks that) or allocate for a claim the file cannot back. New commands are
// picked up from Commands() as they are registered.
#include "bitmap.h"
#include "brightness.h"
#include "command.h"
#include "errors.h"
#include "rawdata.h"
#include "temp_dir.h"

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace halvorin {
namespace {
namespace fs = std::filesystem;

// The largest bitmap any decoder may answer with (the toolkit's default caps).
constexpr long long kMaxPixels = 1LL << 26;

// A name the mask matches: '?' becomes a digit (several commands want numeric names or
// extensions), '*' a few digits.
std::string NameFor(const std::string& mask) {
    std::string name;
    for (char c : mask) {
        if (c == '?')
            name += '1';
        else if (c == '*')
            name += "2345";
        else
            name += c;
    }
    return name;
}

std::vector<std::uint8_t> Text(const std::string& text) {
    return {text.begin(), text.end()};
}

// A label in every dialect the decoders read (PDS keywords, VICAR items, record sizes),
// each claiming a 65000 x 65000 image of 16-bit samples.
std::string HugeLabel() {
    return "LBLSIZE=1024  FORMAT='HALF'  TYPE='IMAGE'  RECSIZE=130000  NL=65000  NS=65000  "
           "NB=1\r\nPDS_VERSION_ID = PDS3\r\nRECORD_TYPE = FIXED_LENGTH\r\nRECORD_BYTES = "
           "130000\r\nLABEL_RECORDS = 1\r\n^IMAGE = 2\r\nOBJECT = IMAGE\r\n LINES = 65000\r\n "
           "LINE_SAMPLES = 65000\r\n SAMPLE_BITS = 16\r\n SAMPLE_TYPE = MSB_INTEGER\r\n"
           "LINES =65000\r\nLINE_SAMPLES =65000\r\nEND_OBJECT = IMAGE\r\nEND\r\n";
}

// The same dialects claiming a plain 800 x 800 8-bit image.
std::string PlainLabel() {
    std::string label = "LBLSIZE=1024  FORMAT='BYTE'  TYPE='IMAGE'  RECSIZE=800  NL=800  "
                        "NS=800  NB=1\r\nPDS_VERSION_ID = PDS3\r\nRECORD_BYTES = 800\r\n"
                        "LABEL_RECORDS = 1\r\nOBJECT = IMAGE\r\n LINES = 800\r\n LINE_SAMPLES = "
                        "800\r\n SAMPLE_BITS = 8\r\nLINES =800\r\nLINE_SAMPLES =800\r\n"
                        "END_OBJECT = IMAGE\r\nEND\r\n";
    label.resize(1024, ' ');
    return label;
}

struct Hostile {
    std::string name;
    std::vector<std::uint8_t> bytes;
    bool mustFail; // nothing in it can be an image
};

std::vector<Hostile> HostileFiles() {
    std::vector<Hostile> files;
    files.push_back({"Empty", {}, true});
    files.push_back({"OneByte", {'L'}, true});
    files.push_back({"NineteenBytesClaimingAHugeImage", Text("NL=65000 NS=65000\n\n"), true});

    std::string huge = HugeLabel();
    huge.resize(1024, ' ');
    std::vector<std::uint8_t> hugeFile = Text(huge);
    hugeFile.resize(hugeFile.size() + 4096, 0x5A);
    files.push_back({"LabelClaiming65000x65000", hugeFile, false});

    std::vector<std::uint8_t> cut = Text(PlainLabel());
    cut.resize(cut.size() + 100, 0x33);
    files.push_back({"LabelThenTruncation", cut, false});

    files.push_back({"LabelAlone", Text(PlainLabel()), false});

    std::mt19937 random(20261215);
    std::vector<std::uint8_t> noise(100000);
    for (auto& b : noise) b = static_cast<std::uint8_t>(random());
    files.push_back({"RandomBytes", noise, false});

    std::vector<std::uint8_t> zeros(256 * 1024, 0);
    files.push_back({"AllZero", zeros, false});
    return files;
}

struct Case {
    std::string command;
    std::string mask;
    Hostile file;
    bool stretch;
};

std::vector<Case> Cases() {
    std::vector<Case> cases;
    for (const Command& command : Commands()) {
        if (command.decompress) continue;
        for (const std::string& mask : command.masks)
            for (const Hostile& file : HostileFiles())
                for (bool stretch : {false, true})
                    cases.push_back({command.id, mask, file, stretch});
    }
    return cases;
}

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.command << " " << c.mask << " " << c.file.name << (c.stretch ? " stretched" : "");
}

class DamagedFiles : public ::testing::TestWithParam<Case> {};

TEST_P(DamagedFiles, FailCleanlyOrFitTheBitmap) {
    const Case& c = GetParam();
    const Command& command = *FindCommand(c.command);
    test::TempDir dir;
    const fs::path input = dir / NameFor(c.mask);
    test::WriteBytes(input, c.file.bytes);
    // Commands that read a side file or a companion find one that is just as damaged.
    for (const char* ext : {".lbl", ".img", ".red", ".grn", ".blu"}) {
        fs::path side = input;
        side.replace_extension(ext);
        if (!fs::exists(side)) test::WriteBytes(side, c.file.bytes);
    }

    RawData raw;
    Bitmap bitmap(command.fixedWidth ? command.fixedWidth : 800,
                  command.fixedHeight ? command.fixedHeight : 800,
                  command.preparation == Preparation::Colour ? PixelFormat::Rgb24
                                                             : PixelFormat::Grey8);
    BrightnessRange range;
    CompanionBuffers companions;
    DecodeContext context{raw,
                          bitmap,
                          range,
                          c.stretch,
                          command.outputBase ? command.outputBase(input) : input,
                          &companions};
    DecodeResult result;
    try {
        result = command.decode(input, context);
    } catch (const DecodeError&) {
        return;
    } catch (const IoError&) {
        return;
    } catch (const std::exception& e) {
        FAIL() << "neither DecodeError nor IoError: " << e.what();
    }
    EXPECT_FALSE(c.file.mustFail) << "a file with no image became a picture";
    EXPECT_GE(bitmap.width(), 1);
    EXPECT_GE(bitmap.height(), 1);
    EXPECT_LE(static_cast<long long>(bitmap.width()) * bitmap.height(), kMaxPixels);
    switch (command.result) {
    case ResultUse::Height:
        EXPECT_GE(result.rows, 1) << "a picture without rows";
        EXPECT_LE(result.rows, bitmap.height());
        break;
    case ResultUse::WriteWhenTrue:
        EXPECT_TRUE(result.rows == 0 || result.rows == 1) << result.rows;
        break;
    case ResultUse::Ignored:
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(EveryCommand, DamagedFiles, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& param) {
                             std::string name = param.param.command + "_" + param.param.mask + "_" +
                                                param.param.file.name +
                                                (param.param.stretch ? "_stretched" : "");
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

// Mariner files (968-byte records): one byte short of the first line, a line and a byte,
// labels of codes without ASCII, and sizes at and past the product's 4 MiB cap, under the
// archive name and both raw names.
struct MarinerDamage {
    std::string name;
    std::size_t size;
    std::uint8_t fill;
    bool mustFail;
    int rows;
    bool complete;
};

class DamagedMarinerFiles
    : public ::testing::TestWithParam<std::tuple<const char*, MarinerDamage, bool>> {};

TEST_P(DamagedMarinerFiles, FailCleanlyOrDrawWhatTheRecordsHold) {
    const auto& [id, damage, stretch] = GetParam();
    const Command& command = *FindCommand(id);
    test::TempDir dir;
    const fs::path input = dir / (std::string(id) == "mariner9-pds" ? "mr9a0001.img"
                                  : std::string(id) == "mariner10"  ? "mve_0123.001"
                                                                    : "mme_0123.001");
    test::WriteBytes(input, std::vector<std::uint8_t>(damage.size, damage.fill));
    RawData raw;
    Bitmap bitmap(800, 800, PixelFormat::Grey8);
    BrightnessRange range;
    DecodeContext context{raw, bitmap, range, stretch, input};
    if (damage.mustFail) {
        try {
            command.decode(input, context);
            ADD_FAILURE() << "decoded";
        } catch (const DecodeError&) {
        } catch (const IoError&) {
        }
        return;
    }
    const DecodeResult result = command.decode(input, context);
    EXPECT_EQ(result.rows, damage.rows);
    EXPECT_EQ(result.complete, damage.complete);
    EXPECT_EQ(bitmap.width(), 832);
    EXPECT_EQ(bitmap.height(), damage.rows);
    // Every pixel is the fill byte, stretched or not: a flat image keeps its level.
    for (int y = 0; y < damage.rows; ++y)
        for (int x = 0; x < 832; ++x) ASSERT_EQ(bitmap.row(y)[x], damage.fill) << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(
    Mariner, DamagedMarinerFiles,
    ::testing::Combine(
        ::testing::Values("mariner9-pds", "mariner9-raw", "mariner10"),
        ::testing::Values(MarinerDamage{"OneByteShortOfALine", 1935, 0x40, true, 0, false},
                          MarinerDamage{"LabelRecordAlone", 968, 0xC1, true, 0, false},
                          MarinerDamage{"LabelWithoutAsciiAndOneLine", 1936, 0xFF, false, 1, true},
                          MarinerDamage{"OneLineAndAByte", 1937, 0x3F, false, 1, false},
                          MarinerDamage{"AtTheCap", std::size_t{4} << 20, 0xBB, false, 700, true},
                          MarinerDamage{"PastTheCap", (std::size_t{4} << 20) + 1, 0x11, true, 0,
                                        false}),
        ::testing::Bool()),
    [](const auto& param) {
        std::string name = std::string(std::get<0>(param.param)) + "_" +
                           std::get<1>(param.param).name +
                           (std::get<2>(param.param) ? "_stretched" : "");
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

} // namespace
} // namespace halvorin
