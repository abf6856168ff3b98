// Every conversion command's decoder against hostile files: empty, one byte, labels that
// claim absurd sizes, labels cut off behind, random bytes, each under a name its masks
// match. A decoder must fail cleanly (DecodeError, IoError, or LabelValueError for a label
// value its keyword cannot take) or answer a result that fits
// the bitmap it drew; it must never crash, hang, read outside its data (the sanitizer
// build checks that) or allocate for a claim the file cannot back. New commands are
// picked up from Commands() as they are registered.
#include "bitmap.h"
#include "brightness.h"
#include "command.h"
#include "decode_file.h"
#include "errors.h"
#include "geometry.h"
#include "rawdata.h"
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

// The largest bitmap any decoder may answer with: the toolkit's default caps.
constexpr long long kMaxPixels = GeometryCaps{}.maxPixels;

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
    // What the side and companion files hold when not the same bytes (a detached label's image).
    std::optional<std::vector<std::uint8_t>> companion = std::nullopt;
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

std::vector<std::uint8_t> Joined(const std::string& label, std::size_t dataBytes,
                                 std::uint8_t fill) {
    std::vector<std::uint8_t> bytes = Text(label);
    bytes.resize(bytes.size() + dataBytes, fill);
    return bytes;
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

// The VICAR products: label numbers that point outside any file, a value that never
// meets a blank, and small frames of each kind cut at every length.
std::vector<std::uint8_t> VicarFile(const std::string& items, std::size_t lblsize, std::size_t body,
                                    std::uint8_t fill) {
    std::string label = "LBLSIZE=" + std::to_string(lblsize) + "  " + items;
    label.resize(lblsize, ' ');
    std::vector<std::uint8_t> bytes = Text(label);
    bytes.resize(bytes.size() + body, fill);
    return bytes;
}

std::vector<Hostile> VicarHostileFiles() {
    std::vector<Hostile> files;
    files.push_back({"HeaderRecordsBeyondAnyFile",
                     VicarFile("FORMAT='HALF'  RECSIZE=40  NL=10  NS=16  NLB=2147483647  "
                               "INTFMT='LOW'",
                               256, 2000, 0x81),
                     false}); // the cleaned frames have no header records: a picture there

    files.push_back(
        {"HugeRecsize", VicarFile("RECSIZE=2147483647  NL=10  NS=16  NLB=1", 256, 2000, 7), false});
    std::string huge = "LBLSIZE=2147483647  FORMAT='HALF'  RECSIZE=16  NL=10  NS=8";
    huge.resize(2256, ' ');
    files.push_back({"HugeLblsize", Text(huge), true});
    std::string unended = "LBLSIZE=40  NL=2  NS=2  FORMAT='";
    unended.resize(4000, 'x'); // no blank anywhere behind FORMAT=
    files.push_back({"FormatNeverEnded", Text(unended), false});
    files.push_back(
        {"NumbersBeyond32Bits",
         VicarFile("RECSIZE=4294967312  NL=4294967306  NS=4294967312  NLB=1", 256, 2000, 7), true});
    return files;
}

// Decodes input with command: a clean failure or a picture that fits its bitmap.
void ExpectCleanDecode(const Command& command, const fs::path& input, bool stretch, bool mustFail,
                       const std::string& what) {
    RawData raw;
    Bitmap bitmap(16, 16, PixelFormat::Grey8);
    BrightnessRange range;
    DecodeContext context{raw, bitmap, range, stretch, input};
    DecodeResult result;
    try {
        result = DecodeFile(command, input, context);
    } catch (const DecodeError&) {
        return;
    } catch (const IoError&) {
        return;
    } catch (const LabelValueError&) {
        return;
    }
    EXPECT_FALSE(mustFail) << what << ": a file with no image became a picture";
    EXPECT_GE(bitmap.width(), 1) << what;
    EXPECT_GE(bitmap.height(), 1) << what;
    EXPECT_LE(static_cast<long long>(bitmap.width()) * bitmap.height(), kMaxPixels) << what;
    EXPECT_GE(result.rows, 0) << what;
    EXPECT_LE(result.rows, bitmap.height()) << what;
}

const std::vector<std::pair<std::string, std::string>>& VicarCommands() {
    static const std::vector<std::pair<std::string, std::string>> commands = {
        {"cassini", "N1234567890_1.img"}, {"voyager-cleaned", "c1234567CLEANED.img"}};
    return commands;
}

TEST(VicarDamagedFiles, HostileLabelsFailCleanly) {
    for (const auto& [id, name] : VicarCommands()) {
        const Command* command = FindCommand(id);
        ASSERT_NE(command, nullptr) << id;
        for (const Hostile& file : VicarHostileFiles()) {
            test::TempDir dir;
            test::WriteBytes(dir / name, file.bytes);
            for (bool stretch : {false, true})
                ExpectCleanDecode(*command, dir / name, stretch, file.mustFail,
                                  id + " " + file.name);
        }
    }
}

TEST(VicarDamagedFiles, FramesCutAtEveryLength) {
    // A 16-bit Cassini-like frame (header record, 4-byte prefixes, little-endian) and an
    // 8-bit cleaned-Voyager-like one; each command reads both dialects.
    std::vector<std::vector<std::uint8_t>> frames = {
        VicarFile("FORMAT='HALF'  RECSIZE=16  NL=5  NS=6  NLB=1  INTFMT='LOW'", 200, 96, 0),
        VicarFile("FORMAT='BYTE'  NL=5  NS=6", 200, 30, 0)};
    for (auto& frame : frames)
        for (std::size_t k = 200; k < frame.size(); ++k)
            frame[k] = static_cast<std::uint8_t>(k * 37);
    for (const auto& [id, name] : VicarCommands()) {
        const Command* command = FindCommand(id);
        ASSERT_NE(command, nullptr) << id;
        test::TempDir dir;
        for (std::size_t f = 0; f < frames.size(); ++f)
            for (std::size_t cut = 0; cut <= frames[f].size(); ++cut) {
                // A fresh file each time: rewriting one in place makes the file system
                // flush it, which would slow this loop down to seconds.
                const fs::path input = dir / (std::to_string(f) + "-" + std::to_string(cut)) / name;
                test::WriteBytes(input, {frames[f].begin(),
                                         frames[f].begin() + static_cast<std::ptrdiff_t>(cut)});
                ExpectCleanDecode(*command, input, cut % 2 == 0, cut <= 200,
                                  id + " cut at " + std::to_string(cut));
            }
    }
}

// Damage only the Viking products can have: record chains that run past the file, END
// markers cut off at its end, sample sizes out of all proportion, companions that are
// empty, shorter than their frame or not files at all.
struct VikingDamage {
    std::string name;
    std::string command;
    std::string file;
    std::vector<std::uint8_t> bytes;
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> beside; // empty: a folder
};

std::vector<std::uint8_t> Record(const std::string& text) {
    std::vector<std::uint8_t> out{static_cast<std::uint8_t>(text.size() % 256),
                                  static_cast<std::uint8_t>(text.size() / 256)};
    out.insert(out.end(), text.begin(), text.end());
    if (text.size() % 2 == 1) out.push_back(0);
    return out;
}

std::vector<std::uint8_t> Records(const std::vector<std::string>& texts) {
    std::vector<std::uint8_t> out;
    for (const std::string& t : texts) {
        const auto r = Record(t);
        out.insert(out.end(), r.begin(), r.end());
    }
    return out;
}

std::vector<std::uint8_t> Joined(std::vector<std::uint8_t> a, std::size_t fill, std::uint8_t v) {
    a.insert(a.end(), fill, v);
    return a;
}

std::vector<VikingDamage> VikingDamages() {
    const std::string lander = " LINES = 4\r\n LINE_SAMPLES = 5\r\nEND\r\n";
    std::vector<VikingDamage> d;
    // A first record claiming 65535 bytes, odd, in a file of 300: its pad byte lies far out.
    std::vector<std::uint8_t> chain{0xFF, 0xFF};
    chain.resize(300, 'A');
    d.push_back({"DtmRecordChainPastTheFile", "viking-dtm", "m1.img", chain, {}});
    // The END record's pad byte would be the byte after the file.
    auto endLast = Records({"  LINES = 2", "  LINE_SAMPLES = 2"});
    endLast = Joined(endLast, 40, 9);
    endLast.insert(endLast.end(), {3, 0, 'E', 'N', 'D'});
    d.push_back({"DtmEndRecordLastInTheFile", "viking-dtm", "m2.img", endLast, {}});
    d.push_back(
        {"DtmSampleBitsHuge",
         "viking-dtm",
         "s3.img",
         Joined(Records({"  LINES = 1", "  LINE_SAMPLES = 1", "  SAMPLE_BITS = 2147483647", "END"}),
                100, 7),
         {}});
    d.push_back({"DtmSixteenBitsOddLength",
                 "viking-dtm",
                 "m4.img",
                 Joined(Records({"  LINES = 3", "  LINE_SAMPLES = 3", "  SAMPLE_BITS = 16", "END"}),
                        17, 200),
                 {}});
    auto cutLabel = Records({"  LINES = 3", "  LINE_SAMPLES = 3", "  SAMPLE_BITS = 16"});
    cutLabel.erase(cutLabel.end() - 7, cutLabel.end());
    d.push_back({"DtmCutInsideTheLabel", "viking-dtm", "m5.img", cutLabel, {}});

    d.push_back({"LanderEndMarkerIsTheLastByte", "viking-lander", "ABCDEFG.sun", Text(lander), {}});
    d.push_back({"LanderEndMarkerCutOff",
                 "viking-lander",
                 "ABCDEFG.sun",
                 Text(" LINES = 1\r\n LINE_SAMPLES = 3\r\nEND\r"),
                 {}});
    d.push_back({"LanderHugeLines",
                 "viking-lander",
                 "ABCDEFG.red",
                 Joined(Text(" LINES = 2147483647\r\n LINE_SAMPLES = 1\r\nEND\r\n"), 100, 1),
                 {}});
    d.push_back({"LanderOneWideLine",
                 "viking-lander",
                 "ABCDEFG.bb1",
                 Joined(Text(" LINES = 1\r\n LINE_SAMPLES = 65535\r\nEND\r\n"), 70000, 1),
                 {}});

    const auto green = Joined(Text(lander), 20, 77);
    d.push_back({"ColourEmptyCompanions",
                 "viking-lander-colour",
                 "ABCDEFG.grn",
                 green,
                 {{"ABCDEFG.red", {}}, {"ABCDEFG.blu", {}}}});
    d.push_back({"ColourOneByteCompanions",
                 "viking-lander-colour",
                 "ABCDEFG.grn",
                 green,
                 {{"ABCDEFG.RED", {1}}, {"ABCDEFG.BLU", {2}}}});
    d.push_back({"ColourCompanionIsAFolder",
                 "viking-lander-colour",
                 "ABCDEFG.grn",
                 green,
                 {{"ABCDEFG.red", Text("x")}, {"ABCDEFG.blu", {}}}});
    d.push_back({"ColourGreenCutBeforeItsImage",
                 "viking-lander-colour",
                 "ABCDEFG.grn",
                 Text(" LINES = 800\r\nEND\r\n"),
                 {{"ABCDEFG.red", green}, {"ABCDEFG.blu", green}}});
    return d;
}

class VikingDamagedFiles : public ::testing::TestWithParam<VikingDamage> {};

TEST_P(VikingDamagedFiles, FailCleanlyOrFitTheBitmap) {
    const VikingDamage& c = GetParam();
    const Command& command = *FindCommand(c.command);
    test::TempDir dir;
    const fs::path input = dir / c.file;
    test::WriteBytes(input, c.bytes);
    for (const auto& [name, bytes] : c.beside) {
        if (c.name == "ColourCompanionIsAFolder" && bytes.empty())
            fs::create_directory(dir / name);
        else
            test::WriteBytes(dir / name, bytes);
    }
    for (const bool stretch : {false, true}) {
        RawData raw;
        Bitmap bitmap(800, 800, PixelFormat::Grey8);
        BrightnessRange range;
        CompanionBuffers companions;
        const fs::path base = command.outputBase ? command.outputBase(input) : input;
        DecodeContext context{raw, bitmap, range, stretch, base, &companions};
        try {
            const DecodeResult result = DecodeFile(command, input, context);
            EXPECT_GE(result.rows, 1);
            EXPECT_LE(result.rows, bitmap.height());
            EXPECT_LE(static_cast<long long>(bitmap.width()) * bitmap.height(), kMaxPixels);
        } catch (const DecodeError&) {
        } catch (const IoError&) {
        } catch (const LabelValueError&) {
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Viking, VikingDamagedFiles, ::testing::ValuesIn(VikingDamages()),
                         [](const ::testing::TestParamInfo<VikingDamage>& param) {
                             return param.param.name;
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
            DecodeFile(command, input, context);
            ADD_FAILURE() << "decoded";
        } catch (const DecodeError&) {
        } catch (const IoError&) {
        }
        return;
    }
    const DecodeResult result = DecodeFile(command, input, context);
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

// Real frames (and built ones where no sample is kept) with one label value edited. 0 is a
// size the decoder's own checks refuse; a negative or real value the label reader refuses,
// naming the keyword: before, "-5" read as 5 and "1e9" as 19 or 1, and drew a picture.
struct EditedLabel {
    const char* command;
    const char* name;    // a name the command's masks match
    const char* keyword; // the keyword the error names
    // The file with the value edited; nothing when its sample is absent.
    std::function<std::optional<std::vector<std::uint8_t>>(const std::string&)> file;
};

// The sample with `item` (its first occurrence) given `value`, blanks filling the rest of
// the old value so that nothing behind it moves.
std::function<std::optional<std::vector<std::uint8_t>>(const std::string&)>
EditedSample(const char* sample, std::string item, std::string keyword) {
    return [=](const std::string& value) -> std::optional<std::vector<std::uint8_t>> {
        const fs::path path = fs::path(HALVORIN_SAMPLES_DIR) / sample;
        if (!fs::exists(path)) return std::nullopt;
        std::vector<std::uint8_t> bytes = test::ReadBytes(path);
        std::string edited = keyword + value;
        if (edited.size() > item.size()) return std::nullopt;
        edited.resize(item.size(), ' ');
        const auto at = std::search(bytes.begin(), bytes.end(), item.begin(), item.end());
        if (at == bytes.end()) return std::nullopt;
        std::copy(edited.begin(), edited.end(), at);
        return bytes;
    };
}

std::vector<EditedLabel> EditedLabels() {
    return {
        {"cassini", "N1489034146_2.IMG", "NL",
         EditedSample("cassini/N1489034146_2.IMG", "  NL=1024", "  NL=")},
        {"cassini", "N1727539187_1.IMG", "NS",
         EditedSample("cassini/N1727539187_1.IMG", "  NS=1024", "  NS=")},
        {"voyager-cleaned", "c1234567CLEANED.img", "NL",
         EditedSample("voyager_vicar/V1NA_0946940_CLEAN.vic.ressar77", "  NL=800", "  NL=")},
        {"mgs", "FHA01118.IMG", "LINES",
         EditedSample("mgs/FHA01118.IMG", "LINES = 3200", "LINES = ")},
        {"messenger", "EN0001426030M.IMG", "LINE_SAMPLES",
         EditedSample("messenger/EN0001426030M_truncated.IMG", "LINE_SAMPLES = 128",
                      "LINE_SAMPLES = ")},
        {"viking-dtm", "m1.img", "LINE_SAMPLES",
         [](const std::string& value) -> std::optional<std::vector<std::uint8_t>> {
             return Joined(Records({"PDS_VERSION_ID = PDS3", "OBJECT = IMAGE", "  LINES = 2",
                                    "  LINE_SAMPLES = " + value, "  SAMPLE_BITS = 8",
                                    "END_OBJECT = IMAGE", "END"}),
                           64, 9);
         }},
        {"viking-lander", "ABCDEFG.sun", "LINES",
         [](const std::string& value) -> std::optional<std::vector<std::uint8_t>> {
             return Joined(Text(" LINES = " + value + "\r\n LINE_SAMPLES = 4\r\nEND\r\n"), 64, 9);
         }},
    };
}

class EditedLabelValues : public ::testing::TestWithParam<EditedLabel> {};

TEST_P(EditedLabelValues, FailTheFileNamingTheKeyword) {
    const EditedLabel& c = GetParam();
    const Command& command = *FindCommand(c.command);
    for (const std::string value : {"0", "-5", "1e9", "8.5"}) {
        SCOPED_TRACE(value);
        const auto bytes = c.file(value);
        if (!bytes) GTEST_SKIP() << "no sample";
        test::TempDir dir;
        const fs::path input = dir / c.name;
        test::WriteBytes(input, *bytes);
        RawData raw;
        Bitmap bitmap(800, 800, PixelFormat::Grey8);
        BrightnessRange range;
        DecodeContext context{raw, bitmap, range, false,
                              command.outputBase ? command.outputBase(input) : input};
        try {
            DecodeFile(command, input, context);
            ADD_FAILURE() << "drawn";
        } catch (const LabelValueError& e) {
            EXPECT_NE(value, "0") << e.what();
            EXPECT_EQ(e.keyword(), c.keyword);
            EXPECT_EQ(e.value(), value);
        } catch (const DecodeError& e) {
            EXPECT_EQ(value, "0") << e.what();
        }
        // Recognition reads the same label first and must take it without throwing.
        RawData head;
        EXPECT_NO_THROW(RecogniseProduct(Commands(), input, head));
    }
}

INSTANTIATE_TEST_SUITE_P(Labels, EditedLabelValues, ::testing::ValuesIn(EditedLabels()),
                         [](const ::testing::TestParamInfo<EditedLabel>& param) {
                             std::string name =
                                 std::string(param.param.command) + "_" + param.param.keyword;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

// What the run makes of it: the file failed with the keyword named, and "delete raw data"
// keeps it.
class Problems : public RunObserver {
  public:
    void fileProblem(const FileProblem& problem) override {
        std::lock_guard lock(mutex_);
        details.push_back(problem.detail);
    }
    std::vector<std::string> details;

  private:
    std::mutex mutex_;
};

TEST(EditedLabelValues, TheRunReportsTheKeywordAndKeepsTheRawFile) {
    const auto bytes = EditedSample("cassini/N1489034146_2.IMG", "  NL=1024", "  NL=")("1e9");
    if (!bytes) GTEST_SKIP() << "no sample";
    test::TempDir dir;
    const fs::path input = dir / "N1489034146_2.IMG";
    test::WriteBytes(input, *bytes);
    RunControl control;
    control.setOptions(RunOptions{false, false, true, true, false});
    Problems observer;
    RunSettings settings;
    settings.jobs = 1;
    const RunSummary summary =
        ConvertTree(*FindCommand("cassini"), dir.path(), settings, control, observer);
    EXPECT_EQ(summary.failed, 1u);
    EXPECT_EQ(summary.deleted, 0u);
    ASSERT_EQ(observer.details.size(), 1u);
    EXPECT_NE(observer.details[0].find("NL = 1e9"), std::string::npos) << observer.details[0];
    EXPECT_TRUE(fs::exists(input));
}

} // namespace
} // namespace halvorin
