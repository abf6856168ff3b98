// Every ISIS and VICAR file of the generic samples, described as its label (and
// generic/SOURCES.md, where GDAL's reading is given) says.
#include "isis_vicar_read.h"
#include "raster_plane.h"
#include "temp_dir.h"

#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

namespace halvorin {
namespace {

namespace fs = std::filesystem;
using test::RasterReader;
using test::ReadRasterFile;
using test::RefusalOf;

// What one sample must be described as. The defaults at the end stand for the plain case of no
// tiles, no bytes around the lines, values used as stored and no specials, so short rows can stop
// early.
struct SampleCase {
    const char* file; // under generic/
    RasterReader reader;
    const char* format;
    int samples, lines, bands;
    Element element;
    Order order;
    Storage storage;
    std::uint64_t offset;
    // Stay 0 for band-sequential files; the test compares them for these too, so a reader may not
    // report a tile size there.
    int tileSamples = 0, tileLines = 0;
    // Bytes ahead of and behind each line's samples.
    std::int64_t prefix = 0, suffix = 0;
    double scale = 1, base = 0;
    std::vector<double> specials = {};
    std::optional<double> specialsBelow = std::nullopt;
};

// Written as the float widened to double, because specialsBelow is compared exactly and a shorter
// decimal would not match.
constexpr double kIsisNullReal = -3.4028226550889045e38; // the float 0xFF7FFFFB
const std::vector<double> kIsisByte{0, 255};
constexpr double kIsisWordBelow = -32753; // null, saturations and the values ISIS keeps free

// The VICAR rows can be checked by their record size. For C2069302_RAW.IMG a record is 224 prefix
// bytes and 800 samples, 1024 in all, and for n1294639770 it is 24 + 256 x 2 = 536, the amount
// added to its label size. The BG.cub row is the one whose tiles are smaller than the image: two
// tiles of 1024 samples cover its 2048.
const std::vector<SampleCase> kSamples = {
    {"isis3/mro_hirise_scaled16/BG.cub",
     ReadIsisRaster,
     "ISIS",
     2048,
     10,
     1,
     Element::S16,
     Order::Little,
     Storage::Tiled,
     65536,
     1024,
     10,
     0,
     0,
     4.57882446313283e-05,
     1.4996565881653,
     {},
     kIsisWordBelow},
    {"isis3/lro_lola_dem_scaled16/ldem_4_reduced.cub",
     ReadIsisRaster,
     "ISIS",
     480,
     240,
     1,
     Element::S16,
     Order::Little,
     Storage::Tiled,
     65536,
     480,
     240,
     0,
     0,
     0.5,
     1737400,
     {},
     kIsisWordBelow},
    {"isis3/clementine_uvvis_8bit/lub2303j.191.lev1.cub", ReadIsisRaster, "ISIS", 384, 288, 1,
     Element::U8, Order::Little, Storage::Tiled, 65536, 384, 288, 0, 0, 1, 0, kIsisByte},
    {"isis3/mro_hirise_ortho_8bit/PSP_002118_1510_1m_o_forPDS_cropped.cub", ReadIsisRaster, "ISIS",
     50, 50, 1, Element::U8, Order::Little, Storage::Tiled, 65536, 50, 50, 0, 0, 1, 0, kIsisByte},
    {"isis3/orex_navcam_base32768/20200303T213031S138_ncm_L0-reduced.cub",
     ReadIsisRaster,
     "ISIS",
     259,
     194,
     1,
     Element::S16,
     Order::Little,
     Storage::Tiled,
     65536,
     259,
     194,
     0,
     0,
     1,
     32768,
     {},
     kIsisWordBelow},
    {"isis3/lro_wac_5band_real/M1388981421CE.tmp.vis.even.reduced.cub",
     ReadIsisRaster,
     "ISIS",
     22,
     147,
     5,
     Element::F32,
     Order::Little,
     Storage::Tiled,
     65536,
     22,
     147,
     0,
     0,
     1,
     0,
     {},
     kIsisNullReal},
    {"isis3/lro_wac_63band_real/1x1_70NS_7b_wbhs_albflt_grid_geirist_tcorrect.reduced.cub",
     ReadIsisRaster,
     "ISIS",
     11,
     4,
     63,
     Element::F32,
     Order::Little,
     Storage::Tiled,
     65536,
     11,
     4,
     0,
     0,
     1,
     0,
     {},
     kIsisNullReal},
    {"isis3/messenger_mdis_real/EN0213240738M.lev1.cub",
     ReadIsisRaster,
     "ISIS",
     512,
     512,
     1,
     Element::F32,
     Order::Little,
     Storage::Tiled,
     65536,
     512,
     512,
     0,
     0,
     1,
     0,
     {},
     kIsisNullReal},
    {"isis3/odyssey_themis_ir_10band/thmIR.cub",
     ReadIsisRaster,
     "ISIS",
     10,
     5,
     10,
     Element::F32,
     Order::Little,
     Storage::Tiled,
     65536,
     10,
     5,
     0,
     0,
     1,
     0,
     {},
     kIsisNullReal},
    {"isis3/tgo_cassis_real/CAS-MCO-2016-11-22T16.16.16.833-BLU-03006-B1.cub",
     ReadIsisRaster,
     "ISIS",
     64,
     218,
     1,
     Element::F32,
     Order::Little,
     Storage::Tiled,
     65536,
     64,
     218,
     0,
     0,
     1,
     0,
     {},
     kIsisNullReal},
    // ISIS2 with CORE_NULL 0 and the saturations 0 and 255. Its ^QUBE = 5727 <BYTES> was
    // left as it was when the cube was cut down and its label rewritten 9 bytes longer:
    // byte 5727 is now inside "End_Object", and the 151 x 5 values fill the file from the
    // label's end (byte 5735). GDAL follows the pointer and reads "ect\r\nEnd\n" as the
    // first nine pixels (its min 10 and max 116 are '\n' and 't').
    {"isis3/lunar_orbiter_isis2/3133_h1_cropped.cub", ReadIsisRaster, "ISIS", 151, 5, 1,
     Element::U8, Order::Little, Storage::BandSequential, 5735, 0, 0, 0, 0, 1, 0, kIsisByte},

    // VICAR: offset = LBLSIZE + NLB x RECSIZE, each record NBB bytes ahead of its line.
    {"vicar/voyager2_raw_eol/C2069302_RAW.IMG", ReadVicarRaster, "VICAR", 800, 800, 1, Element::U8,
     Order::Big, Storage::BandSequential, 1024 + 2 * 1024, 0, 0, 224},
    {"vicar/cassini_iss_prefix/y2.vic", ReadVicarRaster, "VICAR", 256, 256, 1, Element::U8,
     Order::Big, Storage::BandSequential, 1680 + 280, 0, 0, 24},
    {"vicar/cassini_iss_prefix/n1294639770.011-091050.vic", ReadVicarRaster, "VICAR", 256, 256, 1,
     Element::S16, Order::Big, Storage::BandSequential, 2144 + 536, 0, 0, 24},
    {"vicar/galileo_nims_prefix/n0389703400.3.vic", ReadVicarRaster, "VICAR", 340, 364, 1,
     Element::S16, Order::Little, Storage::BandSequential, 1024 + 2 * 1024, 0, 0, 344},
    {"vicar/real_vax/vgrscf.dat", ReadVicarRaster, "VICAR", 130, 5, 1, Element::VaxF32,
     Order::Little, Storage::BandSequential, 520},
    {"vicar/real_vax/calibration.so", ReadVicarRaster, "VICAR", 800, 1, 1, Element::VaxF32,
     Order::Little, Storage::BandSequential, 3200},
    {"vicar/word_format/m.dat", ReadVicarRaster, "VICAR", 500, 500, 1, Element::S16, Order::Little,
     Storage::BandSequential, 3000},
    // ORG=' ' and no HOST keys: band-sequential, as every VICAR file was then.
    {"vicar/blank_org/gllsumdrkcrnt.vic", ReadVicarRaster, "VICAR", 400, 400, 1, Element::U8,
     Order::Big, Storage::BandSequential, 1200},
};

// Carries no state of its own; it ties the rows of kSamples to the test below, one test instance
// for each.
class IsisVicarSamples : public ::testing::TestWithParam<SampleCase> {};

TEST_P(IsisVicarSamples, DescribedAsTheLabelSays) {
    const SampleCase& c = GetParam();
    const fs::path path = test::SamplesDir() / "generic" / c.file;
    // The samples may not be installed. The skip ends this instance only, and the others decide
    // for themselves.
    if (!fs::exists(path)) GTEST_SKIP() << "no samples";
    const auto label = ReadRasterFile(c.reader, path);
    ASSERT_TRUE(label.has_value());
    EXPECT_EQ(label->format, c.format);
    // Each sample holds its values in the labelled file itself, so no second file may be reported.
    EXPECT_TRUE(label->companions.empty());
    // Asserted rather than expected, since front() on an empty vector would be undefined.
    ASSERT_EQ(label->arrays.size(), 1u);
    const RasterArray& a = label->arrays.front();
    EXPECT_EQ(a.file, path);
    EXPECT_EQ(a.samples, c.samples);
    EXPECT_EQ(a.lines, c.lines);
    EXPECT_EQ(a.bands, c.bands);
    EXPECT_EQ(a.element, c.element);
    // A single byte has no byte order, so the order given in the U8 rows is only a placeholder and
    // is not compared.
    if (ElementBytes(a.element) > 1) {
        EXPECT_EQ(a.order, c.order);
    }
    EXPECT_EQ(a.storage, c.storage);
    EXPECT_EQ(a.offset, c.offset);
    EXPECT_EQ(a.tileSamples, c.tileSamples);
    EXPECT_EQ(a.tileLines, c.tileLines);
    EXPECT_EQ(a.linePrefix, c.prefix);
    EXPECT_EQ(a.lineSuffix, c.suffix);
    // SampleCase has no column for this, as none of the samples has bytes between its bands.
    EXPECT_EQ(a.bandSuffix, 0);
    EXPECT_DOUBLE_EQ(a.scale, c.scale);
    EXPECT_DOUBLE_EQ(a.base, c.base);
    EXPECT_EQ(a.specials, c.specials);
    EXPECT_EQ(a.specialsBelow, c.specialsBelow);
    // The values lie behind the label and within the file.
    EXPECT_GE(a.offset, label->labelBytes);
    // totalBytes() is signed and is cast to match the offset and the file size. For the ISIS2 cube
    // the sum is 5735 + 151 x 5 = 6490, which is the very end of the file.
    EXPECT_LE(a.offset + static_cast<std::uint64_t>(a.totalBytes()), fs::file_size(path));
}

INSTANTIATE_TEST_SUITE_P(Generic, IsisVicarSamples, ::testing::ValuesIn(kSamples));

// Band 1 as values (stored x scale + base), specials left out: GDAL's ReadAsArray with its
// scale and offset applied and ISIS's special pixels masked gives the same range. The
// ISIS2 cube's and the blank-ORG file's (which GDAL misreads or does not open) were read
// from the bytes at the offsets their labels' sizes give.
struct ValueCase {
    // Names a file under generic/, as in SampleCase.
    const char* file;
    RasterReader reader;
    float min, max;
    // How many pixels of band 1 are special, counted as the NaNs in the plane that was read.
    int specials;
};

// The ranges are after scaling. In the base 32768 row, 194 and 4095 come from the stored words
// -32574 and -28673, and in the LOLA row 1729589 is -15622 x 0.5 + 1737400. Special counts above 0
// show that the masking took place: a masked 0 or 255 in the 8-bit orthoimage would otherwise
// widen its range of 83 to 149.
const std::vector<ValueCase> kValues = {
    {"isis3/mro_hirise_scaled16/BG.cub", ReadIsisRaster, 0.7433721423149109f, 1.334406852722168f,
     10},
    {"isis3/lro_lola_dem_scaled16/ldem_4_reduced.cub", ReadIsisRaster, 1729589.0f, 1746541.0f, 0},
    {"isis3/clementine_uvvis_8bit/lub2303j.191.lev1.cub", ReadIsisRaster, 13, 165, 0},
    {"isis3/mro_hirise_ortho_8bit/PSP_002118_1510_1m_o_forPDS_cropped.cub", ReadIsisRaster, 83, 149,
     274},
    {"isis3/orex_navcam_base32768/20200303T213031S138_ncm_L0-reduced.cub", ReadIsisRaster, 194,
     4095, 0},
    {"isis3/lro_wac_5band_real/M1388981421CE.tmp.vis.even.reduced.cub", ReadIsisRaster,
     14.25173568725586f, 215.31597900390625f, 1848},
    {"isis3/lro_wac_63band_real/1x1_70NS_7b_wbhs_albflt_grid_geirist_tcorrect.reduced.cub",
     ReadIsisRaster, 0.09757094085216522f, 0.20643623173236847f, 0},
    {"isis3/messenger_mdis_real/EN0213240738M.lev1.cub", ReadIsisRaster, 0.0006468697683885694f,
     0.06420604139566422f, 1536},
    {"isis3/odyssey_themis_ir_10band/thmIR.cub", ReadIsisRaster, 0.0002906509325839579f,
     0.0006491271778941154f, 0},
    {"isis3/tgo_cassis_real/CAS-MCO-2016-11-22T16.16.16.833-BLU-03006-B1.cub", ReadIsisRaster,
     0.04592541977763176f, 0.10102367401123047f, 0},
    {"isis3/lunar_orbiter_isis2/3133_h1_cropped.cub", ReadIsisRaster, 51, 115, 0},
    {"vicar/voyager2_raw_eol/C2069302_RAW.IMG", ReadVicarRaster, 0, 130, 0},
    {"vicar/cassini_iss_prefix/y2.vic", ReadVicarRaster, 0, 237, 0},
    {"vicar/cassini_iss_prefix/n1294639770.011-091050.vic", ReadVicarRaster, 27, 96, 0},
    {"vicar/galileo_nims_prefix/n0389703400.3.vic", ReadVicarRaster, 0, 1023, 0},
    {"vicar/real_vax/vgrscf.dat", ReadVicarRaster, 0, 106.3550033569336f, 0},
    {"vicar/real_vax/calibration.so", ReadVicarRaster, 1.0752999782562256f, 1.5683000087738037f, 0},
    {"vicar/word_format/m.dat", ReadVicarRaster, -45, 5810, 0},
    {"vicar/blank_org/gllsumdrkcrnt.vic", ReadVicarRaster, 1, 4, 0},
};

class IsisVicarValues : public ::testing::TestWithParam<ValueCase> {};

// Goes a step further than the description test: the label is read first, then its array is used
// to decode the bytes, so a wrong offset, byte order, tile layout or scale shows up as a wrong
// range.
TEST_P(IsisVicarValues, FirstBandAsGdalReadsIt) {
    const ValueCase& c = GetParam();
    const fs::path path = test::SamplesDir() / "generic" / c.file;
    if (!fs::exists(path)) GTEST_SKIP() << "no samples";
    const auto label = ReadRasterFile(c.reader, path);
    ASSERT_TRUE(label.has_value());
    RawData raw;
    // The whole file is loaded, label included, because the array's offset counts from the start
    // of the file.
    ReadRawFile(raw, path);
    // Bands are numbered from 0 here, so this is the band the table calls band 1.
    const RasterPlane plane = ReadBand(label->arrays.front(), raw.data(), raw.count(), 0);
    EXPECT_TRUE(plane.complete);
    // Starting from the infinities lets the first real value set both ends. A band of nothing but
    // specials would leave them as they are and fail against the finite numbers in the table.
    float lo = INFINITY;
    float hi = -INFINITY;
    int specials = 0;
    for (const float v : plane.values) {
        // Special pixels arrive as NaN; they are counted and kept out of the range.
        if (std::isnan(v)) {
            ++specials;
            continue;
        }
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    // Compares within a few units in the last place, which leaves room for rounding when scale and
    // base are applied in a different order or precision.
    EXPECT_FLOAT_EQ(lo, c.min);
    EXPECT_FLOAT_EQ(hi, c.max);
    EXPECT_EQ(specials, c.specials);
}

INSTANTIATE_TEST_SUITE_P(Generic, IsisVicarValues, ::testing::ValuesIn(kValues));

// A VICAR file can hold a table instead of a picture. The reader recognises the format, so it may
// not answer with an empty result as for a foreign file, but has to say that there is no image.
TEST(IsisVicarSamples, TheIbisTableIsPassedOverAsATable) {
    const fs::path path = test::SamplesDir() / "generic/vicar/ibis_tabular/C2069302_RESLOC.DAT";
    if (!fs::exists(path)) GTEST_SKIP() << "no samples";
    EXPECT_THROW(ReadRasterFile(ReadVicarRaster, path), NotAnImage);
    // RefusalOf catches DecodeError and LabelValueError only, so this also shows that NotAnImage
    // can be handled as an ordinary refusal and has a readable reason.
    EXPECT_NE(RefusalOf(ReadVicarRaster, path).find("not an image"), std::string::npos);
}

// Runs both readers over the whole tree, so files of the other formats under generic are tried by
// both of them, and ISIS and VICAR files by the reader they do not belong to.
TEST(IsisVicarSamples, EachReaderLeavesTheOthersFilesAlone) {
    const fs::path generic = test::SamplesDir() / "generic";
    if (!fs::exists(generic)) GTEST_SKIP() << "no samples";
    for (const auto& entry : fs::recursive_directory_iterator(generic)) {
        // The notes kept beside the samples are no test input.
        if (!entry.is_regular_file() || entry.path().extension() == ".md") continue;
        // Relies on the layout generic/format/sample/file: for
        // generic/isis3/mro_hirise_scaled16/BG.cub the parent's parent is isis3. A file at another
        // depth would be taken for neither format and be tried by both readers.
        const std::string folder = entry.path().parent_path().parent_path().filename().string();
        if (folder != "isis3") {
            // An empty result is required; a reader that throws on a foreign file would keep the
            // file from reaching its proper reader.
            EXPECT_FALSE(ReadRasterFile(ReadIsisRaster, entry.path())) << entry.path();
        }
        if (folder != "vicar") {
            EXPECT_FALSE(ReadRasterFile(ReadVicarRaster, entry.path())) << entry.path();
        }
    }
}

} // namespace
} // namespace halvorin
