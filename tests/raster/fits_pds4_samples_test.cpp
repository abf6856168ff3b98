// The FITS and PDS4 readers against the real products of generic/: every array as the
// file's own header or label describes it (shapes and types as GDAL reports them, and the
// label's reading where GDAL fails: see generic/SOURCES.md).
#include "errors.h"
#include "raster_plane.h"
#include "raster_test_support.h"
#include "rawdata.h"
#include "temp_dir.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

namespace halvorin {
namespace {

namespace fs = std::filesystem;

// A row is filled by position. Rows that stop after the storage expect the defaults below: scale
// 1, base 0, no special values and no colour bands.
struct Expected {
    std::string name;
    std::string file; // the data file's name
    // Counted in bytes from the start of the data file named above, also when the description
    // comes from a separate label.
    std::uint64_t offset;
    // Three ints in a row, so a swapped pair still compiles. The THEMIS data file shows why the
    // order matters: read as FITS it is 32 samples by 512 lines, through its PDS4 label 512
    // samples by 32 lines.
    int samples, lines, bands;
    Element element;
    Order order;
    Storage storage;
    double scale = 1;
    double base = 0;
    std::vector<double> specials = {};
    // Empty means the reader must name no colour bands. It is compared like the other fields, so
    // an unexpected colour triple fails the test too.
    std::optional<std::array<int, 3>> colour = std::nullopt;
};

// The reader is named in each row instead of being chosen from the file, so one data file can be
// checked twice: once through its FITS header and once through its PDS4 label. The arrays stand in
// the order the reader must give them.
struct SampleCase {
    std::string path; // under generic/
    test::RasterReader reader;
    // Also steers the test: "PDS4" switches on the checks for a detached label, and the text
    // becomes the end of the test's name.
    std::string format;
    std::vector<Expected> arrays;
};

constexpr auto BSQ = Storage::BandSequential;
constexpr auto Big = Order::Big;
constexpr auto Little = Order::Little;

// Rounds to the nearest 32-bit value, which then widens to double in the list of specials. The
// comparison is exact, so a decimal literal kept at double precision could miss a constant that
// passed through a float. The argument must lie within float's range.
float F(double v) {
    return static_cast<float>(v);
}

// The table is built on the first call, so its use while the tests are being registered does not
// depend on the order in which static objects are set up. The reference stays valid until the
// program ends.
const std::vector<SampleCase>& Cases() {
    // FITS files are laid out in blocks of 2880 bytes, so the offset in each FITS row is a
    // multiple of that: 23040 is 8 blocks, 5760 is 2. An offset in a new FITS row that does not
    // divide evenly is a typing error.
    static const std::vector<SampleCase> cases = {
        {"fits/hyb2_onc/hyb2_onc_20151203_000006_w2f_l2a.fit",
         ReadFitsRaster,
         "FITS",
         {{"ONC-LEVEL2a", "hyb2_onc_20151203_000006_w2f_l2a.fit", 23040, 1024, 1024, 1,
           Element::S16, Big, BSQ}}},
        {"fits/nh_leisa_raw/raw.fit",
         ReadFitsRaster,
         "FITS",
         {{"hdu0", "raw.fit", 23040, 256, 25, 3, Element::S16, Big, BSQ}}},
        {"fits/nh_leisa_multihdu/lsb_0034933739_0x53c_sci_1_cropped.fit", ReadFitsRaster, "FITS",
         [] {
             // The offsets follow from the shapes. hdu0 holds 256 x 25 x 3 x 4 = 76800 bytes from
             // 25920, ending at 102720; padding takes that to 103680, and one 2880-byte header
             // block later hdu1 starts at 106560.
             const std::string f = "lsb_0034933739_0x53c_sci_1_cropped.fit";
             // These names count from 0, as the array index does, while GDAL's subdatasets count
             // from 1: hdu2 here is "FITS:3" in the GDAL agreement test.
             return std::vector<Expected>{{"hdu0", f, 25920, 256, 25, 3, Element::F32, Big, BSQ},
                                          {"hdu1", f, 106560, 256, 25, 2, Element::F32, Big, BSQ},
                                          {"hdu2", f, 161280, 256, 25, 3, Element::F64, Big, BSQ},
                                          {"hdu3", f, 319680, 25, 3, 1, Element::F32, Big, BSQ},
                                          {"hdu4", f, 325440, 256, 25, 2, Element::F32, Big, BSQ},
                                          {"hdu5", f, 380160, 256, 25, 3, Element::F32, Big, BSQ},
                                          {"hdu6", f, 460800, 256, 25, 3, Element::S16, Big, BSQ},
                                          {"hdu7", f, 504000, 5, 3, 1, Element::F64, Big, BSQ},
                                          {"hdu8", f, 509760, 25, 3, 1, Element::U8, Big, BSQ}};
         }()},
        {"fits/nh_mvic_3d/mpf_0035126517_0x539_sci_1_cropped.fits", ReadFitsRaster, "FITS",
         [] {
             // Each float cube takes 25 x 25 x 3 x 4 = 7500 bytes, padded to three blocks (8640).
             // With one header block that makes the step of 11520 between neighbouring offsets.
             const std::string f = "mpf_0035126517_0x539_sci_1_cropped.fits";
             return std::vector<Expected>{{"hdu0", f, 34560, 25, 25, 3, Element::F32, Big, BSQ},
                                          {"hdu1", f, 46080, 25, 25, 3, Element::F32, Big, BSQ},
                                          {"hdu2", f, 57600, 25, 25, 3, Element::F32, Big, BSQ},
                                          {"hdu3", f, 69120, 25, 25, 3, Element::S16, Big, BSQ}};
         }()},
        // The last block lacks its padding: the header still describes the whole cube.
        {"pds4/bc_gnd_themis_mtr/t014_b0606_sp_20110528_17550949_y3.fts",
         ReadFitsRaster,
         "FITS",
         {{"hdu0",
           "t014_b0606_sp_20110528_17550949_y3.fts",
           11520,
           32,
           512,
           2,
           Element::S32,
           Big,
           BSQ,
           1,
           0,
           {-32768}}}},
        {"pds4/near_msi_cif/m0154651923f6_2p_cif_gbl.fit",
         ReadFitsRaster,
         "FITS",
         {{"hdu0", "m0154651923f6_2p_cif_gbl.fit", 11520, 537, 412, 1, Element::F32, Big, BSQ}}},
        {"pds4/hyb2_tir/hyb2_tir_20180629_075501_l1.fit",
         ReadFitsRaster,
         "FITS",
         {{"hdu0", "hyb2_tir_20180629_075501_l1.fit", 5760, 384, 256, 1, Element::F32, Big, BSQ}}},

        {"pds4/msl_mastcam_3d/3778ml1037770010808163i01_dxxx.xml",
         ReadPds4Raster,
         "PDS4",
         {{"thumbnail_image",
           "3778ML1037770010808163I01_DXXX.IMG",
           25328,
           16,
           16,
           3,
           Element::U8,
           Big,
           BSQ,
           1,
           0,
           {},
           std::array<int, 3>{0, 1, 2}}}},
        {"pds4/near_msi_cif/m0154651923f6_2p_cif_gbl.xml",
         ReadPds4Raster,
         "PDS4",
         {{"image_array", "m0154651923f6_2p_cif_gbl.fit", 11520, 537, 412, 1, Element::F32, Big,
           BSQ}}},
        {"pds4/hyb2_tir/hyb2_tir_20180629_075501_l1.xml",
         ReadPds4Raster,
         "PDS4",
         {{"ImageData", "hyb2_tir_20180629_075501_l1.fit", 5760, 384, 256, 1, Element::F32, Big,
           BSQ}}},
        // Two axes named Sample: the faster holds the samples, the other the bands; -1 of
        // an unsigned 4-byte type is its all-ones value.
        {"pds4/bc_gnd_themis_mtr/t014_b0606_sp_20110528_17550949_y3.xml",
         ReadPds4Raster,
         "PDS4",
         {{"themis_image",
           "t014_b0606_sp_20110528_17550949_y3.fts",
           11520,
           512,
           32,
           2,
           Element::U32,
           Big,
           BSQ,
           1,
           0,
           {4294967295.0}}}},
        // A Table axis is the band axis; headers and the binary table are passed over.
        {"pds4/bc_mixs_calib/mix_raw_calib_mixs-c_sw_offset_table_20160301.xml",
         ReadPds4Raster,
         "PDS4",
         {{"SOFTWARE_OFFSET_TABLE", "mix_raw_calib_mixs-c_sw_offset_table_20160301.fits", 11520, 64,
           64, 2, Element::S16, Big, BSQ}}},
        // Sample listed first under Last Index Fastest: still 3 lines of 500 samples.
        {"pds4/tgo_cassis_pan_cropped/MY36_015782_024_0_PAN_cropped.xml",
         ReadPds4Raster,
         "PDS4",
         {{"Image_Array_Object",
           "MY36_015782_024_0_PAN_cropped.dat",
           0,
           500,
           3,
           1,
           Element::F32,
           Little,
           BSQ,
           1,
           0,
           {F(-3.40282265508890445e+38), F(-3.40282326356119256e+38), F(-3.4028234663852886e+38),
            F(-3.40282306073709653e+38), F(-3.40282285791300049e+38)}}}},
        // No namespace, First_Index_Fastest, file_name without its extension.
        {"pds4/tgo_cassis_prerelease_nonamespace/CAS-MCO-2016-11-26T22.50.27.381-BLU-03005-B1.xml",
         ReadPds4Raster,
         "PDS4",
         {{"array 1", "CAS-MCO-2016-11-26T22.50.27.381-BLU-03005-B1.dat", 0, 64, 218, 1,
           Element::F32, Little, BSQ}}},
    };
    return cases;
}

// Takes a copy, so the reader's own list keeps its order. Sorting both sides makes the order of
// the specials irrelevant, but a value listed twice still counts twice. A NaN would upset both the
// sorting and the equality.
std::vector<double> Sorted(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v;
}

// Carries no state, only the parameter. The plain tests below that use the same suite name do not
// derive from it, and they do not clash with it because the parametrised suite is registered as
// Generic/RasterSamples.
class RasterSamples : public testing::TestWithParam<SampleCase> {};

// Runs one reader on one file and compares its arrays with the table row, index by index. Only the
// description is checked here; the stored values are left to RasterSampleValues.
TEST_P(RasterSamples, DescribesEveryArrayAsItsLabelDoes) {
    const SampleCase& c = GetParam();
    const fs::path path = test::SamplesDir() / "generic" / c.path;
    // A sample that is not on this machine skips its own case and leaves the others to run.
    if (!fs::exists(path)) GTEST_SKIP() << "no sample " << path;
    const auto label = test::ReadRasterFile(c.reader, path);
    // Stops here when the reader does not take the file as its own, since the next lines look into
    // the result.
    ASSERT_TRUE(label);
    EXPECT_EQ(label->format, c.format);
    // Must stop the test on a difference, because the loop uses one index for both lists. It also
    // catches an array too many, which the loop alone would pass over.
    ASSERT_EQ(label->arrays.size(), c.arrays.size());
    for (std::size_t i = 0; i < c.arrays.size(); ++i) {
        const RasterArray& a = label->arrays[i];
        const Expected& e = c.arrays[i];
        // Adds the array's name to each failure below, which would otherwise not tell which of,
        // say, nine HDUs went wrong.
        SCOPED_TRACE(e.name);
        EXPECT_EQ(a.name, e.name);
        // Only the last part of the path is compared, as the folder depends on where the samples
        // lie. Upper and lower case count: the Mastcam label is a lower-case .xml, its data file
        // an upper-case .IMG.
        EXPECT_EQ(a.file.filename(), e.file);
        EXPECT_EQ(a.offset, e.offset);
        EXPECT_EQ(a.samples, e.samples);
        EXPECT_EQ(a.lines, e.lines);
        EXPECT_EQ(a.bands, e.bands);
        EXPECT_EQ(a.element, e.element);
        EXPECT_EQ(a.order, e.order);
        EXPECT_EQ(a.storage, e.storage);
        EXPECT_EQ(a.scale, e.scale);
        EXPECT_EQ(a.base, e.base);
        EXPECT_EQ(Sorted(a.specials), Sorted(e.specials));
        EXPECT_EQ(a.colour, e.colour);
    }
    const bool detached = c.format == "PDS4";
    // A PDS4 description brings exactly one companion file, a FITS one none, because its header
    // sits in the same file as the values.
    EXPECT_EQ(label->companions.size(), detached ? 1u : 0u);
    if (detached) {
        // With a detached label, no bytes of the data file belong to a label.
        EXPECT_EQ(label->labelBytes, 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Generic, RasterSamples, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<SampleCase>& param) {
                             // GoogleTest takes only letters, digits and underscores in a name,
                             // and each name only once in a suite. The stem alone would repeat:
                             // the NEAR .fit and .xml share theirs, and the format at the end
                             // tells them apart.
                             std::string name = fs::path(param.param.path).stem().string();
                             std::replace_if(
                                 name.begin(), name.end(),
                                 [](char ch) {
                                     // isalnum is undefined for a negative char, hence the cast.
                                     return !std::isalnum(static_cast<unsigned char>(ch));
                                 },
                                 '_');
                             return name + "_" + param.param.format;
                         });

// Which way the pictures face: FITS keeps its first line at the bottom; a PDS4 label says
// so in its Display_Direction (the NEAR label also runs its samples right to left).
TEST(RasterSamples, PicturesFaceAsTheFormatOrLabelSays) {
    struct Facing {
        std::string path;
        test::RasterReader reader;
        // bottomUp means the first stored line is the picture's lowest; rightToLeft means the
        // first stored sample is its rightmost.
        bool bottomUp, rightToLeft;
    };
    // The NEAR data file appears twice with different answers: its FITS header gives only the
    // vertical flip, its PDS4 label both. The flags therefore belong to the description that was
    // read, not to the stored data.
    const std::vector<Facing> facings = {
        {"fits/nh_leisa_raw/raw.fit", ReadFitsRaster, true, false},
        {"pds4/near_msi_cif/m0154651923f6_2p_cif_gbl.fit", ReadFitsRaster, true, false},
        {"pds4/near_msi_cif/m0154651923f6_2p_cif_gbl.xml", ReadPds4Raster, true, true},
        {"pds4/bc_mixs_calib/mix_raw_calib_mixs-c_sw_offset_table_20160301.xml", ReadPds4Raster,
         true, false},
        {"pds4/bc_gnd_themis_mtr/t014_b0606_sp_20110528_17550949_y3.xml", ReadPds4Raster, true,
         false},
        {"pds4/hyb2_tir/hyb2_tir_20180629_075501_l1.xml", ReadPds4Raster, false, false},
        {"pds4/msl_mastcam_3d/3778ml1037770010808163i01_dxxx.xml", ReadPds4Raster, false, false},
        {"pds4/tgo_cassis_prerelease_nonamespace/CAS-MCO-2016-11-26T22.50.27.381-BLU-03005-B1.xml",
         ReadPds4Raster, false, false},
    };
    for (const Facing& f : facings) {
        const fs::path path = test::SamplesDir() / "generic" / f.path;
        // Moves on instead of skipping, so one missing sample does not cancel the checks on the
        // remaining files.
        if (!fs::exists(path)) continue;
        const auto label = test::ReadRasterFile(f.reader, path);
        ASSERT_TRUE(label) << f.path;
        for (const RasterArray& a : label->arrays) {
            EXPECT_EQ(a.bottomUp, f.bottomUp) << f.path;
            EXPECT_EQ(a.rightToLeft, f.rightToLeft) << f.path;
        }
    }
}

// The SAR product stores complex values: no picture, and the reason says so.
TEST(RasterSamples, ComplexArrayIsRefusedWithItsReason) {
    const fs::path path = test::SamplesDir() / "generic/pds4/ch2_dfsar_complex/"
                                               "ch2_sar_ncxs_20090107t163003745_d_sli_xx_fp_hh_"
                                               "pb1_19111.xml";
    if (!fs::exists(path)) GTEST_SKIP() << "no sample " << path;
    try {
        test::ReadRasterFile(ReadPds4Raster, path);
        // Reached only when the reader returns normally. Returning nothing would fail as well: the
        // file must be recognised as PDS4 and then refused with an exception.
        FAIL() << "a complex array was described";
    } catch (const DecodeError& e) {
        // Looks for the data type's name within the reason, so the wording around it may change.
        EXPECT_NE(e.reason().find("ComplexLSB8"), std::string::npos) << e.reason();
    }
}

// Each reader leaves the other formats' files alone.
TEST(RasterSamples, ReadersAnswerNothingForOtherFormats) {
    const fs::path fits = test::SamplesDir() / "generic/fits/nh_leisa_raw/raw.fit";
    const fs::path xml =
        test::SamplesDir() / "generic/pds4/hyb2_tir/hyb2_tir_20180629_075501_l1.xml";
    const fs::path pds3 = test::SamplesDir() / "generic/pds3/lro_lroc_nac_edr/nacl.img";
    // The checks below share these three files, so the test needs all of them.
    if (!fs::exists(fits) || !fs::exists(xml) || !fs::exists(pds3)) GTEST_SKIP();
    // An empty result means "not my format", which is a different answer from the DecodeError of
    // the test above: that one is for a file the reader knows but cannot show.
    EXPECT_FALSE(test::ReadRasterFile(ReadPds4Raster, fits));
    EXPECT_FALSE(test::ReadRasterFile(ReadPds4Raster, pds3));
    EXPECT_FALSE(test::ReadRasterFile(ReadFitsRaster, xml));
    EXPECT_FALSE(test::ReadRasterFile(ReadFitsRaster, pds3));
}

// The values the arrays give: the smallest and largest of every band, as GDAL's
// ReadAsArray gives them (generic/SOURCES.md; these arrays are unscaled), special values
// left out.
struct ValueCase {
    std::string path;
    test::RasterReader reader;
    // Index into the arrays as the reader lists them, counted from 0.
    std::size_t array;
    // One pair for the whole array: the smallest and largest over its bands taken together.
    double min, max;
};

class RasterSampleValues : public testing::TestWithParam<ValueCase> {};

// Follows the path from file to values: the reader describes the arrays, the raw bytes are loaded
// from the file the chosen array names, and ReadBand turns them into one plane of floats per band.
TEST_P(RasterSampleValues, SmallestAndLargestAsGdalReadsThem) {
    const ValueCase& c = GetParam();
    const fs::path path = test::SamplesDir() / "generic" / c.path;
    if (!fs::exists(path)) GTEST_SKIP() << "no sample " << path;
    const auto label = test::ReadRasterFile(c.reader, path);
    ASSERT_TRUE(label);
    const RasterArray& array = label->arrays.at(c.array);
    RawData data;
    // The file comes from the array, not from the test's path: for a PDS4 case the path is the XML
    // label and the values lie elsewhere.
    ReadRawFile(data, array.file);
    // Infinite starting points give way to the first real value. If there were none, they would
    // stay infinite and both comparisons at the end would fail.
    double low = INFINITY;
    double high = -INFINITY;
    for (int band = 0; band < array.bands; ++band) {
        const RasterPlane plane = ReadBand(array, data.data(), data.count(), band);
        EXPECT_TRUE(plane.complete) << "band " << band;
        for (const float v : plane.values) {
            // A plane marks a special value as NaN, so these samples take no part in the range.
            if (std::isnan(v)) continue;
            // The type is spelled out because low is a double and v a float, from which the
            // template cannot deduce one type.
            low = std::min<double>(low, v);
            high = std::max<double>(high, v);
        }
    }
    // The tolerance is relative, since the expected numbers are given to about six digits: 4096
    // may be off by 0.041, 2.25897e+08 by about 2259. An expected 0 leaves no room and must match
    // exactly. fabs keeps the tolerance positive for negative minima.
    EXPECT_NEAR(low, c.min, std::fabs(c.min) * 1e-5);
    EXPECT_NEAR(high, c.max, std::fabs(c.max) * 1e-5);
}

// The third value of each row picks the array. In the multi-HDU file, 0 is a 32-bit float cube, 2
// and 7 hold 64-bit floats, which the plane narrows to float, and 8 holds unsigned bytes, whose 0
// to 255 spans the whole type.
INSTANTIATE_TEST_SUITE_P(
    Generic, RasterSampleValues,
    testing::Values(ValueCase{"fits/hyb2_onc/hyb2_onc_20151203_000006_w2f_l2a.fit", ReadFitsRaster,
                              0, 279, 4096},
                    ValueCase{"fits/nh_leisa_raw/raw.fit", ReadFitsRaster, 0, 131, 3373},
                    ValueCase{"fits/nh_leisa_multihdu/lsb_0034933739_0x53c_sci_1_cropped.fit",
                              ReadFitsRaster, 0, -5.1389e+12, 4.86183e+13},
                    ValueCase{"fits/nh_leisa_multihdu/lsb_0034933739_0x53c_sci_1_cropped.fit",
                              ReadFitsRaster, 2, -0.999979, 0.00782443},
                    ValueCase{"fits/nh_leisa_multihdu/lsb_0034933739_0x53c_sci_1_cropped.fit",
                              ReadFitsRaster, 7, -0.768316, 2.25897e+08},
                    ValueCase{"fits/nh_leisa_multihdu/lsb_0034933739_0x53c_sci_1_cropped.fit",
                              ReadFitsRaster, 8, 0, 255},
                    ValueCase{"fits/nh_mvic_3d/mpf_0035126517_0x539_sci_1_cropped.fits",
                              ReadFitsRaster, 0, -0.700001, 3324},
                    ValueCase{"fits/nh_mvic_3d/mpf_0035126517_0x539_sci_1_cropped.fits",
                              ReadFitsRaster, 3, 0, 2},
                    ValueCase{"pds4/near_msi_cif/m0154651923f6_2p_cif_gbl.fit", ReadFitsRaster, 0,
                              0.00782796, 0.113921},
                    ValueCase{"pds4/near_msi_cif/m0154651923f6_2p_cif_gbl.xml", ReadPds4Raster, 0,
                              0.00782796, 0.113921},
                    ValueCase{"pds4/hyb2_tir/hyb2_tir_20180629_075501_l1.xml", ReadPds4Raster, 0,
                              235.75, 3231.25},
                    ValueCase{"pds4/msl_mastcam_3d/3778ml1037770010808163i01_dxxx.xml",
                              ReadPds4Raster, 0, 72, 190},
                    ValueCase{
                        "pds4/bc_mixs_calib/mix_raw_calib_mixs-c_sw_offset_table_20160301.xml",
                        ReadPds4Raster, 0, 0, 81}));

// GDAL counts the special values of the CaSSIS frame among its values (its smallest is
// the missing constant); the label's Special_Constants keep them out.
TEST(RasterSampleValues, SpecialConstantsAreNoValues) {
    const fs::path path = test::SamplesDir() /
                          "generic/pds4/tgo_cassis_pan_cropped/MY36_015782_024_0_PAN_cropped.xml";
    if (!fs::exists(path)) GTEST_SKIP() << "no sample " << path;
    const auto label = test::ReadRasterFile(ReadPds4Raster, path);
    ASSERT_TRUE(label);
    const RasterArray& array = label->arrays.at(0);
    RawData data;
    ReadRawFile(data, array.file);
    const RasterPlane plane = ReadBand(array, data.data(), data.count(), 0);
    const auto missing = std::count_if(plane.values.begin(), plane.values.end(),
                                       [](float v) { return std::isnan(v); });
    // At least one sample must be special; otherwise the loop below would pass without showing
    // that anything was kept out.
    EXPECT_GT(missing, 0);
    float high = -INFINITY;
    for (const float v : plane.values)
        if (!std::isnan(v)) {
            // The label's five constants all lie near -3.4e38, so one that slipped through as a
            // value would fall far below this bound.
            EXPECT_GT(v, -1e30f);
            high = std::max(high, v);
        }
    EXPECT_NEAR(high, 0.288051, 1e-6);
}

} // namespace
} // namespace halvorin
