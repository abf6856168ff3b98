// Every conversion command's decoder against hostile files: empty, one byte, labels that
// claim absurd sizes, labels cut off behind, random bytes, each under a name its masks
// match. A decoder must fail cleanly (DecodeError, IoError, or LabelValueError for a label
// value its keyword cannot take) or answer a result that fits
// the bitmap it drew; it must never crash, hang, read outside its data (the sanitizer
// build checks that) or allocate for a claim the file cannot back. New commands are
// picked up from Commands() as they are registered.
#include "damaged_files.h"
#include "recognise.h"
#include "run.h"
#include "temp_dir.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <tuple>
#include <vector>
namespace halvorin {
namespace {
namespace fs = std::filesystem;
using namespace test::damaged;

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

// Damage the PDS-labelled products meet: pointers and sizes past the file or past 64 bits,
// sample types nobody can draw, strings and lists that never close, non-finite samples.
std::vector<Hostile> PdsHostileFiles(const std::string& command) {
    // Every command here reads the same damage; Giotto also meets damaged image files.
    std::vector<Hostile> files;
    const std::string geometry = "LINES = 300\r\nLINE_SAMPLES = 300\r\n";
    files.push_back({"PointerPastTheFile",
                     Joined("RECORD_BYTES = 512\r\n^IMAGE = 99999\r\n" + geometry +
                                "SAMPLE_BITS = 16\r\nSAMPLE_TYPE = MSB_UNSIGNED_INTEGER\r\nEND\r\n",
                            2000, 7),
                     true});
    files.push_back(
        {"PointerBeyondSixtyFourBits",
         Joined("RECORD_BYTES = 99999999999\r\n^IMAGE = 99999999999\r\n" + geometry + "END\r\n",
                2000, 7),
         false});
    files.push_back({"RecordsBeyondSixtyFourBits",
                     Joined("RECORD_BYTES = 9223372036854775807\r\nLABEL_RECORDS = "
                            "9223372036854775807\r\n" +
                                geometry + "END\r\n",
                            200000, 7),
                     false});
    files.push_back({"NegativeAndZeroSizes",
                     Joined("LINES = -300\r\nLINE_SAMPLES = 0\r\nSAMPLE_BITS = -16\r\n"
                            "SAMPLE_TYPE = MSB_UNSIGNED_INTEGER\r\nEND\r\n",
                            200000, 7),
                     false});
    files.push_back({"UndrawableSampleType",
                     Joined(geometry + "SAMPLE_BITS = 99999999999999999999\r\nSAMPLE_TYPE = "
                                       "VAX_REAL\r\nEND\r\n",
                            200000, 7),
                     false});
    files.push_back(
        {"UnclosedStringAndList",
         Joined("NOTE = \"never closed\r\n" + geometry + "LIST = (1,\r\nEND\r\n", 200000, 7),
         false});
    // A label line of a megabyte and more, with no line end.
    files.push_back({"EndlessLine", Joined("LINES = 3", (1u << 20) + 10, 'x'), false});
    std::vector<std::uint8_t> nan = Joined(
        "LINES = 4\r\nLINE_SAMPLES = 4\r\nSAMPLE_BITS = 32\r\nSAMPLE_TYPE = PC_REAL\r\n", 0, 0);
    for (int k = 0; k < 16; ++k) nan.insert(nan.end(), {0x00, 0x00, 0xC0, 0x7F});
    files.push_back({"OnlyNaNSamples", nan, false});
    if (command == "giotto") {
        const std::vector<std::uint8_t> label =
            Text("^IMAGE = \"X.IMG\"\r\nLINES = 65000\r\nLINE_SAMPLES = 65000\r\n"
                 "SAMPLE_BITS = 16\r\nEND\r\n");
        files.push_back(
            {"DetachedLabelClaimingAHugeImage", label, false, std::vector<std::uint8_t>(19, 1)});
        files.push_back({"DetachedLabelWithEmptyImage", label, true, std::vector<std::uint8_t>{}});
        files.push_back({"DetachedLabelWithHalfASample",
                         Text("LINES = 1\r\nLINE_SAMPLES = 1\r\nSAMPLE_BITS = 16\r\nEND\r\n"),
                         false, std::vector<std::uint8_t>{9}});
    }
    return files;
}

// Plain, stretched min/max, or stretched by percentiles with the samples kept for a
// 16-bit PNG: each measures and draws on paths of its own.
enum class Tone { Plain, Stretched, Percentile16 };

struct Case {
    std::string command;
    std::string mask;
    Hostile file;
    Tone tone = Tone::Plain;
};

const char* ToneSuffix(Tone tone) {
    return tone == Tone::Stretched      ? "_stretched"
           : tone == Tone::Percentile16 ? "_percentile16"
                                        : "";
}

std::vector<Case> Cases() {
    std::vector<Case> cases;
    for (const Command& command : Commands()) {
        if (command.decompress || !command.decode) continue; // passes that draw nothing
        for (const std::string& mask : command.masks)
            for (const Hostile& file : HostileFiles())
                for (Tone tone : {Tone::Plain, Tone::Stretched, Tone::Percentile16})
                    cases.push_back({command.id, mask, file, tone});
        static const std::vector<std::string> pds = {"pathfinder", "mgs", "giotto", "magellan",
                                                     "messenger"};
        if (std::find(pds.begin(), pds.end(), command.id) != pds.end())
            for (const Hostile& file : PdsHostileFiles(command.id))
                cases.push_back({command.id, command.masks.front(), file, Tone::Plain});
    }
    return cases;
}

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.command << " " << c.mask << " " << c.file.name << ToneSuffix(c.tone);
}

class DamagedFiles : public ::testing::TestWithParam<Case> {};

// The bitmap a damaged file leaves, starting from bitmap; nothing when the decoder
// refused the file cleanly. Anything else is a failure of the test.
std::optional<Bitmap> DecodeDamaged(const Command& command, const fs::path& input, const Case& c,
                                    Bitmap bitmap) {
    RawData raw;
    BrightnessRange range;
    CompanionBuffers companions;
    DecodeContext context{raw, bitmap, range, c.tone != Tone::Plain,
                          command.outputBase ? command.outputBase(input) : input};
    context.companions = &companions;
    if (c.tone == Tone::Percentile16) {
        context.stretchMode = StretchMode::Percentile;
        context.keepWords = true;
    }
    DecodeResult result;
    try {
        result = DecodeFile(command, input, context);
    } catch (const DecodeError&) {
        return std::nullopt;
    } catch (const IoError&) {
        return std::nullopt;
    } catch (const LabelValueError&) {
        return std::nullopt;
    } catch (const std::exception& e) {
        ADD_FAILURE() << "neither DecodeError, IoError nor LabelValueError: " << e.what();
        return std::nullopt;
    }
    EXPECT_FALSE(c.file.mustFail) << "a file with no image became a picture";
    EXPECT_GE(bitmap.width(), 1);
    EXPECT_GE(bitmap.height(), 1);
    EXPECT_LE(static_cast<long long>(bitmap.width()) * bitmap.height(), kMaxPixels);
    if (bitmap.hasWords()) {
        EXPECT_EQ(c.tone, Tone::Percentile16) << "samples nobody asked for";
    }
    EXPECT_GE(result.rows, 0);
    EXPECT_LE(result.rows, bitmap.height());
    return bitmap;
}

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
        if (!fs::exists(side)) test::WriteBytes(side, c.file.companion.value_or(c.file.bytes));
    }

    // "Alles erkennen" reads the same damage first, and must take it without throwing.
    RawData head;
    EXPECT_NO_THROW(RecogniseProduct(Commands(), input, head));

    // Twice: from a fresh worker's bitmap, and from one a bright colour frame left behind.
    // The decoder sizes its own bitmap, so nothing of the one before may show.
    const auto first = DecodeDamaged(command, input, c, Bitmap{});
    Bitmap left(900, 900, PixelFormat::Rgb24);
    for (int y = 0; y < left.height(); ++y) std::fill_n(left.row(y), left.stride(), 255);
    const auto second = DecodeDamaged(command, input, c, std::move(left));
    ASSERT_EQ(first.has_value(), second.has_value());
    if (!first) return;
    EXPECT_EQ(first->width(), second->width());
    EXPECT_EQ(first->height(), second->height());
    EXPECT_EQ(first->format(), second->format());
    EXPECT_TRUE(first->pixels() == second->pixels()) << "the previous file shows through";
}

INSTANTIATE_TEST_SUITE_P(EveryCommand, DamagedFiles, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& param) {
                             std::string name = param.param.command + "_" + param.param.mask + "_" +
                                                param.param.file.name +
                                                ToneSuffix(param.param.tone);
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

} // namespace
} // namespace halvorin
