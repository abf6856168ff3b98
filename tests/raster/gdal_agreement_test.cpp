// Every generic sample that GDAL reads gives GDAL's stored values, value for value, and
// its scale and offset: the pictures are made from those by one rule, so equal values
// make equal pictures.
#include "file_access.h"
#include "raster_plane.h"
#include "raster_readers.h"
#include "raster_values.h"
#include "rawdata.h"
#include "test_locations.h"

#include <cmath>
#include <gdal.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace halvorin {
namespace {

namespace fs = std::filesystem;

const fs::path kGeneric = halvorin::test::SamplesDir() / "generic";

struct Case {
    const char* file; // under generic/
    int array;        // which of our arrays
    const char* gdal; // what GDAL opens ("" : the file itself; "FITS:n": subdataset n)
};

// The files GDAL 3.6 reads (generic/SOURCES.md). Where it fails or is wrong, the label
// decides (LabelDecides below).
const Case kCases[] = {
    {"pds3/selene_mi_map/MIA_3C5_03_01351S791E0024SC_cropped.img", 0, ""},
    {"pds3/odyssey_themis_qube/V00821003RDR_cropped.QUB", 0, ""},
    {"pds3/mro_crism_ddr/frt00003e25_01_de156l_ddr1.lbl", 0, ""},
    {"pds3/mro_crism_cdr_bil/CDR410000000000_AT0300020L_2.LBL", 0, ""},
    {"pds3/mer_navcam_rad/1N546228391RADCYELP0684L0M1.IMG", 0, ""},
    {"pds3/mer_hazcam_edr/1F483288473EFFCMUFP1214L0M1.IMG", 0, ""},
    {"pds4/msl_mastcam_3d/3778ml1037770010808163i01_dxxx.xml", 0, ""},
    {"pds4/hyb2_tir/hyb2_tir_20180629_075501_l1.xml", 0, ""},
    {"vicar/voyager2_raw_eol/C2069302_RAW.IMG", 0, ""},
    {"vicar/cassini_iss_prefix/y2.vic", 0, ""},
    {"vicar/cassini_iss_prefix/n1294639770.011-091050.vic", 0, ""},
    {"vicar/galileo_nims_prefix/n0389703400.3.vic", 0, ""},
    {"vicar/real_vax/vgrscf.dat", 0, ""},
    {"vicar/real_vax/calibration.so", 0, ""},
    {"vicar/word_format/m.dat", 0, ""},
    {"isis3/mro_hirise_scaled16/BG.cub", 0, ""},
    {"isis3/lro_lola_dem_scaled16/ldem_4_reduced.cub", 0, ""},
    {"isis3/clementine_uvvis_8bit/lub2303j.191.lev1.cub", 0, ""},
    {"isis3/mro_hirise_ortho_8bit/PSP_002118_1510_1m_o_forPDS_cropped.cub", 0, ""},
    {"isis3/orex_navcam_base32768/20200303T213031S138_ncm_L0-reduced.cub", 0, ""},
    {"isis3/lro_wac_5band_real/M1388981421CE.tmp.vis.even.reduced.cub", 0, ""},
    {"isis3/lro_wac_63band_real/1x1_70NS_7b_wbhs_albflt_grid_geirist_tcorrect.reduced.cub", 0, ""},
    {"isis3/messenger_mdis_real/EN0213240738M.lev1.cub", 0, ""},
    {"isis3/odyssey_themis_ir_10band/thmIR.cub", 0, ""},
    {"isis3/tgo_cassis_real/CAS-MCO-2016-11-22T16.16.16.833-BLU-03006-B1.cub", 0, ""},
    {"fits/hyb2_onc/hyb2_onc_20151203_000006_w2f_l2a.fit", 0, ""},
    {"fits/nh_leisa_raw/raw.fit", 0, ""},
    {"pds4/near_msi_cif/m0154651923f6_2p_cif_gbl.fit", 0, ""},
    {"pds4/hyb2_tir/hyb2_tir_20180629_075501_l1.fit", 0, ""},
    {"pds4/bc_mixs_calib/mix_raw_calib_mixs-c_sw_offset_table_20160301.fits", 0, ""},
    {"fits/nh_leisa_multihdu/lsb_0034933739_0x53c_sci_1_cropped.fit", 0, "FITS:1"},
    {"fits/nh_leisa_multihdu/lsb_0034933739_0x53c_sci_1_cropped.fit", 2, "FITS:3"},
    {"fits/nh_leisa_multihdu/lsb_0034933739_0x53c_sci_1_cropped.fit", 8, "FITS:9"},
    {"fits/nh_mvic_3d/mpf_0035126517_0x539_sci_1_cropped.fits", 0, "FITS:1"},
    {"fits/nh_mvic_3d/mpf_0035126517_0x539_sci_1_cropped.fits", 3, "FITS:4"},
};

std::string GdalName(const Case& c) {
    const std::string path = (kGeneric / c.file).string();
    const std::string how = c.gdal;
    if (how.rfind("FITS:", 0) == 0) return "FITS:\"" + path + "\":" + how.substr(5);
    return path;
}

class GdalAgreement : public testing::TestWithParam<Case> {
  protected:
    static void SetUpTestSuite() { GDALAllRegister(); }
};

TEST_P(GdalAgreement, SameValuesShapeAndScale) {
    const Case& c = GetParam();
    const fs::path input = kGeneric / c.file;
    RawData raw;
    raw.setSizeCap(std::size_t{1} << 30);
    const std::size_t size = PlainDisk().read(raw, input, std::size_t{1} << 30);
    const RasterLabel label = DescribeRaster({input, raw, size, PlainDisk()});
    ASSERT_GT(label.arrays.size(), static_cast<std::size_t>(c.array));
    const RasterArray& a = label.arrays[static_cast<std::size_t>(c.array)];
    RawData other;
    other.setSizeCap(std::size_t{1} << 30);
    const RawData* data = &raw;
    if (a.file != input) {
        PlainDisk().read(other, a.file, std::size_t{1} << 30);
        data = &other;
    }

    GDALDatasetH ds = GDALOpen(GdalName(c).c_str(), GA_ReadOnly);
    ASSERT_NE(ds, nullptr) << CPLGetLastErrorMsg();
    EXPECT_EQ(a.samples, GDALGetRasterXSize(ds));
    EXPECT_EQ(a.lines, GDALGetRasterYSize(ds));
    ASSERT_EQ(a.bands, GDALGetRasterCount(ds));
    std::vector<double> theirs(static_cast<std::size_t>(a.samples) * a.lines);
    for (int b = 0; b < a.bands; ++b) {
        GDALRasterBandH band = GDALGetRasterBand(ds, b + 1);
        ASSERT_EQ(CE_None, GDALRasterIO(band, GF_Read, 0, 0, a.samples, a.lines, theirs.data(),
                                        a.samples, a.lines, GDT_Float64, 0, 0));
        int mismatches = 0;
        for (int y = 0; y < a.lines; ++y)
            for (int x = 0; x < a.samples; ++x) {
                const std::uint64_t at = ValuePosition(a, b, y, x);
                ASSERT_LE(at + ElementBytes(a.element), data->count()) << "band " << b;
                const double ours = StoredValue(data->data() + at, a.element, a.order);
                const double gdal = theirs[static_cast<std::size_t>(y) * a.samples + x];
                if (!(ours == gdal || (std::isnan(ours) && std::isnan(gdal))) && mismatches++ < 3)
                    ADD_FAILURE() << "band " << b << " line " << y << " sample " << x << ": "
                                  << ours << " against GDAL's " << gdal;
            }
        int hasScale = 0, hasOffset = 0;
        const double scale = GDALGetRasterScale(band, &hasScale);
        const double offset = GDALGetRasterOffset(band, &hasOffset);
        if (hasScale) {
            EXPECT_DOUBLE_EQ(a.scale, scale) << "band " << b;
        }
        if (hasOffset) {
            EXPECT_DOUBLE_EQ(a.base, offset) << "band " << b;
        }
    }
    GDALClose(ds);
}

std::string CaseName(const testing::TestParamInfo<Case>& info) {
    std::string name =
        fs::path(info.param.file).stem().string() + "_" + std::to_string(info.param.array);
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name + "_" + std::to_string(info.index);
}

INSTANTIATE_TEST_SUITE_P(Samples, GdalAgreement, testing::ValuesIn(kCases), CaseName);

// Where GDAL reads otherwise than the label describes: the first stored values at the
// place the label gives, checked by hand against the bytes.
struct Described {
    const char* file;
    std::uint64_t offset;
    std::int64_t lineBytes;
    std::vector<double> firstValues;
};

class LabelDecides : public testing::TestWithParam<Described> {};

TEST_P(LabelDecides, ValuesWhereTheLabelPutsThem) {
    const Described& d = GetParam();
    const fs::path input = kGeneric / d.file;
    RawData raw;
    const std::size_t size = PlainDisk().read(raw, input, std::size_t{1} << 30);
    const RasterLabel label = DescribeRaster({input, raw, size, PlainDisk()});
    const RasterArray& a = label.arrays.front();
    RawData other;
    const RawData& data = a.file == input ? raw : other;
    if (a.file != input) PlainDisk().read(other, a.file, std::size_t{1} << 30);
    EXPECT_EQ(d.offset, a.offset);
    EXPECT_EQ(d.lineBytes, a.lineBytes());
    for (std::size_t i = 0; i < d.firstValues.size(); ++i)
        EXPECT_EQ(d.firstValues[i],
                  StoredValue(data.data() + ValuePosition(a, 0, 0, static_cast<int>(i)), a.element,
                              a.order))
            << "sample " << i;
}

const Described kDescribed[] = {
    // The qube's side plane: one 4-byte suffix item behind each line's ten 2-byte values
    // (SUFFIX_ITEMS = (1, 1, 0), SUFFIX_BYTES = 4). GDAL reads the lines without it.
    {"pds3/odyssey_themis_qube/I00831002RDR_cropped.QUB", 18 * 644, 24, {-30207, -13316}},
    // The label, rewritten longer, kept ^IMAGE = 2904 <BYTES>, which now points into its
    // own text; the values follow its END line. GDAL reads from the file's first byte.
    {"pds3/lro_lola_ldem/ldem_4_cropped.img", 2924, 2880, {-10, -8, 49, 28}},
    // Labels the ISIS tests rewrote longer, each keeping its old ^IMAGE byte: the pointer
    // lies a few bytes inside the label, and the file is exactly the label through its
    // END line and then the image. GDAL reads the label's last bytes as the first pixels.
    {"pds3/lro_lroc_nac_edr/nacl.img", 3650, 5064, {18, 18, 18, 18}},
    {"pds3/lro_lroc_wac_edr/wac0000a1c4_cropped.img", 8636, 704, {32, 0, 0, 0}},
    {"pds3/mex_hrsc/h0279_0000_re2_cropped.img", 4396, 2644, {62, 61, 60, 61}},
    {"pds3/mex_hrsc/h6541_0000_ir4_cropped.img", 5599, 1708, {0, 0, 0, 0}},
    {"pds3/selene_mi_vis/vis_cropped.img", 6588, 1924, {-30000, -30000, 2106, 2095}},
    // The same in an ISIS2 cube: ^QUBE = 5727 <BYTES> lies nine bytes inside the label;
    // the cube (151 x 5 bytes) is exactly what follows its END line. GDAL reads the label's
    // last bytes as the first pixels.
    {"isis3/lunar_orbiter_isis2/3133_h1_cropped.cub", 5735, 151, {90, 67, 72, 89}},
    // The PDS4 label shows the FITS image "Right to Left" and "Bottom to Top": the
    // picture's first line is the file's last, read from its last sample. GDAL honours
    // only the vertical direction. (Its PDS3 label says RIGHT.)
    {"pds4/near_msi_cif/m0154651923f6_2p_cif_gbl.xml",
     11520,
     537 * 4,
     {0.05242129787802696, 0.0484878271818161, 0.04905388504266739, 0.0538770854473114}},
    // Axes Sample (500) then Line (3), "Last Index Fastest": ISIS, which cropped the file,
    // reads it as 3 lines of 500 samples, one after the other; GDAL column by column.
    {"pds4/tgo_cassis_pan_cropped/MY36_015782_024_0_PAN_cropped.xml",
     0,
     500 * 4,
     {-3.4028234663852886e+38, -3.4028234663852886e+38, -3.4028234663852886e+38,
      -3.4028234663852886e+38}},
};

INSTANTIATE_TEST_SUITE_P(Samples, LabelDecides, testing::ValuesIn(kDescribed));

} // namespace
} // namespace halvorin
