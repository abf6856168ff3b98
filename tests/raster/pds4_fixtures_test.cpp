// Hand-made PDS4 labels for what the samples do not hold: every data type, the
// interleaves, several arrays, and damaged or hostile values, each of which must give a
// description or a DecodeError with its reason, never a crash.
#include "raster_fixture_run.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace halvorin {
namespace {

// The element count is text so that a case can write "four" or a number too long for an integer.
// The sequence is the axis's place in the index order, counted from 1, with 1 the slowest under
// Last Index Fastest.
struct Axis {
    std::string name;
    std::string elements;
    int sequence;
};

// Nothing is escaped, so names and counts must not contain XML markup characters.
std::string AxisXml(const Axis& a) {
    return "<Axis_Array><axis_name>" + a.name + "</axis_name><elements>" + a.elements +
           "</elements><sequence_number>" + std::to_string(a.sequence) +
           "</sequence_number></Axis_Array>";
}

// Builds one array element whose tag is the kind. The offset is fixed at 100 and the axis count is
// taken from the vector, so the two always agree; extra goes in behind the axes, which is where
// the special constants are put. Scaling belongs inside Element_Array and is inserted afterwards
// by the tests that need it.
std::string ArrayXml(const std::string& kind, const std::string& type,
                     const std::vector<Axis>& axes, const std::string& extra = "",
                     const std::string& id = "img") {
    std::string xml = "<" + kind + "><local_identifier>" + id +
                      "</local_identifier><offset unit=\"byte\">100</offset><axes>" +
                      std::to_string(axes.size()) +
                      "</axes><axis_index_order>Last Index Fastest</axis_index_order>"
                      "<Element_Array><data_type>" +
                      type + "</data_type></Element_Array>";
    // Written in the order given, whatever their sequence numbers say; the layout cases rely on
    // being able to make the two differ.
    for (const Axis& a : axes) xml += AxisXml(a);
    return xml + extra + "</" + kind + ">";
}

// One data file with the arrays stored in it, passed in as ready XML. Several areas can be joined
// to describe several files.
std::string Area(const std::string& file, const std::string& arrays) {
    return "<File_Area_Observational><File><file_name>" + file + "</file_name></File>" + arrays +
           "</File_Area_Observational>";
}

// The disp prefix is declared on the root because the display settings use it and an XML parser
// may reject an undeclared one. The observation text lands ahead of the file areas, so settings
// are met before the arrays they refer to.
std::string Label(const std::string& areas, const std::string& observation = "") {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<Product_Observational xmlns=\"http://pds.nasa.gov/pds4/pds/v1\" "
           "xmlns:disp=\"http://pds.nasa.gov/pds4/disp/v1\">"
           "<Observation_Area>" +
           observation + "</Observation_Area>" + areas + "</Product_Observational>";
}

// 4 lines of 6 samples. The sides differ so that swapping them shows.
const std::vector<Axis> kImage = {{"Line", "4", 1}, {"Sample", "6", 2}};

// Runs the reader on a label named label.xml with the files in beside next to it. The outcome
// holds either a label or an error text and is not thrown, so the tests can print the error when a
// label was expected. Resolved paths come out under /in/.
test::RasterOutcome Read(const std::string& label,
                         const std::vector<std::string>& beside = {"data.img"}) {
    return test::RunRasterReader(ReadPds4Raster, "label.xml", label, beside);
}

// The type doubles as the name of the test instance.
struct TypeCase {
    std::string type;
    Element element;
    Order order;
};

class Pds4Types : public testing::TestWithParam<TypeCase> {};

// Puts each type into an otherwise sound label, so a failure can only come from the type.
TEST_P(Pds4Types, EveryDataTypeHasItsElementAndByteOrder) {
    const auto out =
        Read(Label(Area("data.img", ArrayXml("Array_2D_Image", GetParam().type, kImage))));
    // The reader's own error text is printed, as it tells why the label was turned down.
    ASSERT_TRUE(out.label) << out.error;
    EXPECT_EQ(out.label->arrays.at(0).element, GetParam().element);
    // Checked for the byte types too: their names give no order, and Big is what the table expects
    // for them.
    EXPECT_EQ(out.label->arrays.at(0).order, GetParam().order);
}

INSTANTIATE_TEST_SUITE_P(All, Pds4Types,
                         testing::Values(TypeCase{"UnsignedByte", Element::U8, Order::Big},
                                         TypeCase{"SignedByte", Element::S8, Order::Big},
                                         TypeCase{"UnsignedMSB2", Element::U16, Order::Big},
                                         TypeCase{"UnsignedLSB2", Element::U16, Order::Little},
                                         TypeCase{"SignedMSB2", Element::S16, Order::Big},
                                         TypeCase{"SignedLSB2", Element::S16, Order::Little},
                                         TypeCase{"UnsignedMSB4", Element::U32, Order::Big},
                                         TypeCase{"UnsignedLSB4", Element::U32, Order::Little},
                                         TypeCase{"SignedMSB4", Element::S32, Order::Big},
                                         TypeCase{"SignedLSB4", Element::S32, Order::Little},
                                         TypeCase{"UnsignedMSB8", Element::U64, Order::Big},
                                         TypeCase{"SignedLSB8", Element::S64, Order::Little},
                                         TypeCase{"IEEE754MSBSingle", Element::F32, Order::Big},
                                         TypeCase{"IEEE754LSBSingle", Element::F32, Order::Little},
                                         TypeCase{"IEEE754MSBDouble", Element::F64, Order::Big},
                                         TypeCase{"IEEE754LSBDouble", Element::F64, Order::Little}),
                         [](const testing::TestParamInfo<TypeCase>& param) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names and wants them unique, which the type names meet.
                             return param.param.type;
                         });

// The axes as the label lists them, and the shape and storage that must follow from them. The text
// in what is also the test's name, so it has to keep to letters, digits and underscores.
struct LayoutCase {
    std::string what;
    std::string kind;
    std::vector<Axis> axes;
    std::string axisOrder; // replaces Last Index Fastest when set
    int samples, lines, bands;
    Storage storage;
};

class Pds4Layouts : public testing::TestWithParam<LayoutCase> {};

// The shape has to come from the axis names where they are known and from the positions where they
// are not, and the storage from the place of the band axis in the index order.
TEST_P(Pds4Layouts, AxisNamesAndOrderGiveShapeAndInterleave) {
    const LayoutCase& c = GetParam();
    std::string array = ArrayXml(c.kind, "UnsignedByte", c.axes);
    // An empty text keeps the order that ArrayXml writes.
    if (!c.axisOrder.empty()) {
        const std::string last = "Last Index Fastest";
        array.replace(array.find(last), last.size(), c.axisOrder);
    }
    const auto out = Read(Label(Area("data.img", array)));
    ASSERT_TRUE(out.label) << out.error;
    const RasterArray& a = out.label->arrays.at(0);
    // The expected sides 5, 4 and 3 all differ, so axes taken for one another cannot pass
    // unnoticed.
    EXPECT_EQ(a.samples, c.samples);
    EXPECT_EQ(a.lines, c.lines);
    EXPECT_EQ(a.bands, c.bands);
    EXPECT_EQ(a.storage, c.storage);
}

INSTANTIATE_TEST_SUITE_P(
    All, Pds4Layouts,
    testing::Values(LayoutCase{"bsq",
                               "Array_3D_Image",
                               {{"Band", "3", 1}, {"Line", "4", 2}, {"Sample", "5", 3}},
                               "",
                               5,
                               4,
                               3,
                               Storage::BandSequential},
                    LayoutCase{"bil",
                               "Array_3D_Spectrum",
                               {{"Line", "4", 1}, {"Band", "3", 2}, {"Sample", "5", 3}},
                               "",
                               5,
                               4,
                               3,
                               Storage::LineInterleaved},
                    LayoutCase{"bip",
                               "Array_3D",
                               {{"Line", "4", 1}, {"Sample", "5", 2}, {"Band", "3", 3}},
                               "",
                               5,
                               4,
                               3,
                               Storage::SampleInterleaved},
                    // Sequence numbers, not the order written, give the order.
                    LayoutCase{"bip_listed_out_of_order",
                               "Array_3D_Image",
                               {{"Band", "3", 3}, {"Sample", "5", 2}, {"Line", "4", 1}},
                               "",
                               5,
                               4,
                               3,
                               Storage::SampleInterleaved},
                    LayoutCase{"unnamed_axes_slowest_is_band",
                               "Array_3D",
                               {{"Time", "3", 1}, {"Row", "4", 2}, {"Column", "5", 3}},
                               "",
                               5,
                               4,
                               3,
                               Storage::BandSequential},
                    LayoutCase{"unnamed_2d",
                               "Array_2D",
                               {{"Row", "4", 1}, {"Column", "5", 2}},
                               "",
                               5,
                               4,
                               1,
                               Storage::BandSequential},
                    LayoutCase{"sample_listed_first",
                               "Array_2D_Image",
                               {{"Sample", "5", 1}, {"Line", "4", 2}},
                               "",
                               5,
                               4,
                               1,
                               Storage::BandSequential},
                    LayoutCase{"first_index_fastest_reverses",
                               "Array_3D_Image",
                               {{"Sample", "5", 1}, {"Line", "4", 2}, {"Band", "3", 3}},
                               "First Index Fastest",
                               5,
                               4,
                               3,
                               Storage::BandSequential},
                    LayoutCase{"broken_sequence_numbers_use_label_order",
                               "Array_3D_Image",
                               {{"Band", "3", 7}, {"Line", "4", 7}, {"Sample", "5", 0}},
                               "",
                               5,
                               4,
                               3,
                               Storage::BandSequential}),
    [](const testing::TestParamInfo<LayoutCase>& param) { return param.param.what; });

// One label holds everything that can be attached to an array, with distractors beside it, to show
// that each value reaches the right field and the others are left out.
TEST(Pds4Label, ScalingSpecialsAndColourComeFromTheLabel) {
    // The missing constant is a bit pattern for a 4-byte float, and -1.5 is given under two names
    // to test that repeats are dropped.
    const std::string extra =
        "<Special_Constants><missing_constant>0xFF7FFFFB</missing_constant>"
        "<invalid_constant>-1.5</invalid_constant><saturated_constant>NONE</saturated_constant>"
        "<valid_maximum>9</valid_maximum><low_instrument_saturation>-1.5</"
        "low_instrument_saturation>"
        "</Special_Constants>";
    std::string array = ArrayXml("Array_3D_Image", "IEEE754LSBSingle",
                                 {{"Band", "3", 1}, {"Line", "4", 2}, {"Sample", "5", 3}}, extra);
    const std::string element = "</data_type>";
    // Scaling factor and offset have to sit inside Element_Array, directly behind the data type,
    // so they are spliced in there and not passed as extra.
    array.insert(array.find(element) + element.size(),
                 "<scaling_factor>0.5</scaling_factor><value_offset>-7</value_offset>");
    // Three settings follow one another: the first refers to the array by its identifier "img",
    // the second to an identifier that does not exist here, the third to nothing. Only the last
    // two ask for Right to Left, so rightToLeft tells whether either of them leaked in.
    const std::string colour =
        "<disp:Display_Settings><Local_Internal_Reference><local_identifier_reference>img"
        "</local_identifier_reference></Local_Internal_Reference><disp:Color_Display_Settings>"
        "<disp:red_channel_band>3</disp:red_channel_band><disp:green_channel_band>2"
        "</disp:green_channel_band><disp:blue_channel_band>1</disp:blue_channel_band>"
        "</disp:Color_Display_Settings><disp:Display_Direction><disp:vertical_display_direction>"
        "Bottom to Top</disp:vertical_display_direction></disp:Display_Direction>"
        "</disp:Display_Settings>"
        // Settings of another array, and ones naming none, leave it be.
        "<disp:Display_Settings><Local_Internal_Reference><local_identifier_reference>other"
        "</local_identifier_reference></Local_Internal_Reference><disp:Display_Direction>"
        "<disp:horizontal_display_direction>Right to Left</disp:horizontal_display_direction>"
        "</disp:Display_Direction></disp:Display_Settings>"
        "<disp:Display_Settings><disp:Display_Direction><disp:horizontal_display_direction>"
        "Right to Left</disp:horizontal_display_direction></disp:Display_Direction>"
        "</disp:Display_Settings>";
    const auto out =
        Read(Label(Area("data.img", array), "<Discipline_Area>" + colour + "</Discipline_Area>"));
    ASSERT_TRUE(out.label) << out.error;
    const RasterArray& a = out.label->arrays.at(0);
    EXPECT_EQ(a.scale, 0.5);
    // The value_offset of the label, added after scaling: a stored 10 would stand for 10 x 0.5 - 7
    // = -2.
    EXPECT_EQ(a.base, -7);
    EXPECT_EQ(a.offset, 100u);
    // The hex constant is the float with those bits (ISIS's NULL); repeats are kept once;
    // NONE and valid_maximum mark nothing.
    EXPECT_EQ(a.specials, (std::vector<double>{-3.4028226550889045e+38, -1.5}));
    // The label counts bands from 1 and the array from 0, so red 3, green 2 and blue 1 become 2, 1
    // and 0.
    EXPECT_EQ(a.colour, (std::array<int, 3>{2, 1, 0}));
    EXPECT_TRUE(a.bottomUp);
    // Settings without a reference are a fallback: this array has settings naming it, so the
    // general ones do not apply to it.
    EXPECT_FALSE(a.rightToLeft);
    EXPECT_EQ(a.file, "/in/data.img");
    EXPECT_EQ(out.label->companions, std::vector<std::filesystem::path>{"/in/data.img"});
}

// The counterpart of the test above: here no settings name the array, so the ones without a
// reference do apply. The direction is written in lower case with blanks around it, which must not
// matter.
TEST(Pds4Label, DisplaySettingsNamingNoArrayHoldForEvery) {
    const std::string settings =
        "<Discipline_Area><disp:Display_Settings><disp:Display_Direction>"
        "<disp:horizontal_display_direction> right to left </disp:horizontal_display_direction>"
        "<disp:vertical_display_direction>Top to Bottom</disp:vertical_display_direction>"
        "</disp:Display_Direction><disp:Color_Display_Settings><disp:red_channel_band>0"
        "</disp:red_channel_band></disp:Color_Display_Settings></disp:Display_Settings>"
        "</Discipline_Area>";
    const auto out =
        Read(Label(Area("data.img", ArrayXml("Array_2D_Image", "UnsignedByte", kImage)), settings));
    ASSERT_TRUE(out.label) << out.error;
    const RasterArray& a = out.label->arrays.at(0);
    EXPECT_TRUE(a.rightToLeft);
    EXPECT_FALSE(a.bottomUp);
    // The settings also give no green or blue band. An unusable colour choice is dropped without
    // failing the label, and the directions beside it still hold.
    EXPECT_FALSE(a.colour) << "band 0 does not exist (bands count from 1)";
}

// Integer constants are compared with stored values, so each must first be brought into the range
// of the element. In a byte, -1 has the bits 0xFF and therefore repeats the 255 that 16#FF# (base
// 16, digits FF) gave; the two leave a single entry.
TEST(Pds4Label, IntegerSpecialsAreStoredValuesOfTheElement) {
    const std::string extra = "<Special_Constants><missing_constant>16#FF#</missing_constant>"
                              "<invalid_constant>-1</invalid_constant>"
                              "<saturated_constant>300</saturated_constant></Special_Constants>";
    const auto out =
        Read(Label(Area("data.img", ArrayXml("Array_2D_Image", "UnsignedByte", kImage, extra))));
    ASSERT_TRUE(out.label) << out.error;
    // 16#FF# is 255, -1 the same bits; 300 no byte holds.
    EXPECT_EQ(out.label->arrays.at(0).specials, std::vector<double>{255});
}

// Two areas with three usable arrays between them. The table and the array of complex numbers are
// passed over without spoiling the rest, and the arrays keep the order of the label under their
// local identifiers.
TEST(Pds4Label, EveryArrayOfEveryAreaIsOneRasterArray) {
    const std::string areas =
        Area("a.img", ArrayXml("Array_2D_Image", "UnsignedByte", kImage, "", "first") +
                          "<Table_Binary><offset unit=\"byte\">0</offset></Table_Binary>" +
                          ArrayXml("Array_2D_Map", "SignedMSB2", kImage, "", "second")) +
        Area("b.img",
             ArrayXml("Array_2D_Image", "ComplexMSB16", kImage, "", "waves") +
                 ArrayXml("Array_3D_Spectrum", "IEEE754MSBDouble",
                          {{"Band", "2", 1}, {"Line", "4", 2}, {"Sample", "6", 3}}, "", "third"));
    // The first file lies on disk as A.IMG while the label calls it a.img.
    const auto out = Read(Label(areas), {"A.IMG", "b.img"});
    ASSERT_TRUE(out.label) << out.error;
    // Asserted, because the lines below index up to the third array.
    ASSERT_EQ(out.label->arrays.size(), 3u);
    EXPECT_EQ(out.label->arrays[0].name, "first");
    EXPECT_EQ(out.label->arrays[1].name, "second");
    EXPECT_EQ(out.label->arrays[2].name, "third");
    EXPECT_EQ(out.label->arrays[0].file, "/in/A.IMG") << "found in any case";
    EXPECT_EQ(out.label->arrays[2].file, "/in/b.img");
    // One entry for each file and not for each array: a.img holds two of the three.
    EXPECT_EQ(out.label->companions.size(), 2u);
}

// Identifiers ought to be unique but may repeat. The first array keeps its name and the later ones
// get a number starting at 2, so whatever is stored by name does not overwrite another.
TEST(Pds4Label, ArraysOfOneNameGetPicturesOfTheirOwn) {
    const std::string array = ArrayXml("Array_2D_Image", "UnsignedByte", kImage, "", "same");
    const auto out = Read(Label(Area("data.img", array + array + array)));
    ASSERT_TRUE(out.label) << out.error;
    ASSERT_EQ(out.label->arrays.size(), 3u);
    EXPECT_EQ(out.label->arrays[0].name, "same");
    EXPECT_EQ(out.label->arrays[1].name, "same-2");
    EXPECT_EQ(out.label->arrays[2].name, "same-3");
}

// The name seems to have an extension already, ".001-B1". The usual extension has to be added
// behind the full name; putting it in place of that ending would look for frame.dat and miss the
// file.
TEST(Pds4Label, DataFileWithoutExtensionIsFoundByTheUsualOnes) {
    const auto out =
        Read(Label(Area("frame.001-B1", ArrayXml("Array_2D_Image", "UnsignedByte", kImage))),
             {"frame.001-B1.dat"});
    ASSERT_TRUE(out.label) << out.error;
    EXPECT_EQ(out.label->arrays.at(0).file, "/in/frame.001-B1.dat");
}

// Three ways to look like a PDS4 image product without being one: a different product as root, the
// product's name only as text inside another element, and the tag behind a PDS3 label. Each gives
// no description.
TEST(Pds4Label, OtherXmlAndOtherProductsAreNotPds4Images) {
    EXPECT_FALSE(Read("<?xml version=\"1.0\"?><Product_Collection/>").label);
    EXPECT_FALSE(Read("<svg><text>Product_Observational</text></svg>").label);
    EXPECT_FALSE(Read("PDS_VERSION_ID = PDS3\r\n<Product_Observational>").label);
}

// A whole label that must be refused, with a part of the reason. The text in what names the test
// instance.
struct DamageCase {
    std::string what;
    std::string label;
    std::string reason;      // a part of the DecodeError's reason
    bool notAnImage = false; // a label of tables only is passed over, not failed
};

// A label with a single two-dimensional array, for cases that spoil its axes, its type or its file
// name.
std::string Image(const std::vector<Axis>& axes, const std::string& type = "UnsignedByte",
                  const std::string& file = "data.img") {
    return Label(Area(file, ArrayXml("Array_2D_Image", type, axes)));
}

// Changes the first match only. The searched text has to be present: otherwise find gives npos and
// replace throws std::out_of_range, so a stale pattern cannot leave a label undamaged.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    text.replace(text.find(from), from.size(), to);
    return text;
}

class Pds4Damage : public testing::TestWithParam<DamageCase> {};

// Only data.img lies beside the label, so a case naming another file also tests the lookup.
TEST_P(Pds4Damage, FailsWithItsReason) {
    const auto out = Read(GetParam().label);
    EXPECT_FALSE(out.label);
    // On a label that was accepted the error would not hold the reason, so this fails together
    // with the line above.
    EXPECT_NE(out.error.find(GetParam().reason), std::string::npos) << out.error;
    // Compared in every case, so a damaged image may not be passed off as a label without images,
    // nor a label of tables as a failure.
    EXPECT_EQ(out.notAnImage, GetParam().notAnImage);
}

// Has to stand below kImage: objects at namespace scope in one source file are initialised from
// top to bottom, and this one is built from the axes.
const std::string kGood = Image(kImage);

// Most cases differ from a good label in one thing. In kGood ">100<" matches the offset alone, as
// the axis count is 2 and the sides are 4 and 6. For too_many_pixels each side of 60000 would fit
// in 16 bits, but their product is 3.6 billion. The 23-digit side does not fit in 64 bits and must
// be reported, not wrapped. "1e3" is refused although it reads as a number, since an offset has to
// be written as a plain whole number.
INSTANTIATE_TEST_SUITE_P(
    All, Pds4Damage,
    testing::Values(
        DamageCase{"truncated", kGood.substr(0, kGood.size() / 2), "no well-formed XML"},
        DamageCase{"data_file_missing", Image(kImage, "UnsignedByte", "gone.img"),
                   "\"gone.img\" the label names is not there"},
        DamageCase{"data_file_outside_folder", Image(kImage, "UnsignedByte", "../../etc/passwd"),
                   "not a plain name"},
        DamageCase{"no_file_name", Image(kImage, "UnsignedByte", ""), "names no data file"},
        DamageCase{"huge_side", Image({{"Line", "4", 1}, {"Sample", "9999999999999", 2}}),
                   "exceeds the largest side"},
        DamageCase{"too_many_pixels", Image({{"Line", "60000", 1}, {"Sample", "60000", 2}}),
                   "exceeds"},
        DamageCase{"negative_side", Image({{"Line", "-4", 1}, {"Sample", "6", 2}}),
                   "no usable image size"},
        DamageCase{"side_not_a_number", Image({{"Line", "four", 1}, {"Sample", "6", 2}}),
                   "elements \"four\" is no whole number"},
        DamageCase{"side_overflowing",
                   Image({{"Line", "99999999999999999999999", 1}, {"Sample", "6", 2}}),
                   "is no whole number"},
        DamageCase{
            "absurd_bands",
            Label(Area("data.img",
                       ArrayXml("Array_3D_Image", "UnsignedByte",
                                {{"Band", "100000", 1}, {"Line", "4", 2}, {"Sample", "6", 3}}))),
            "100000 bands"},
        DamageCase{"one_axis", Image({{"Sample", "6", 1}}), "1 axes is no image"},
        DamageCase{
            "four_axes",
            Image({{"Line", "4", 1}, {"Sample", "6", 2}, {"Band", "2", 3}, {"Time", "2", 4}}),
            "more than 3 axes"},
        DamageCase{"negative_offset", Replaced(kGood, ">100<", ">-100<"), "lies before the file"},
        DamageCase{"offset_not_a_number", Replaced(kGood, ">100<", ">1e3<"), "offset \"1e3\""},
        DamageCase{
            "zero_scale",
            Replaced(kGood, "</data_type>", "</data_type><scaling_factor>0</scaling_factor>"),
            "scaling_factor \"0\""},
        DamageCase{"bad_value_offset",
                   Replaced(kGood, "</data_type>", "</data_type><value_offset>x</value_offset>"),
                   "value_offset \"x\""},
        DamageCase{"complex_only", Image(kImage, "ComplexLSB8"), "complex values (ComplexLSB8)"},
        DamageCase{"bit_strings", Image(kImage, "UnsignedBitString"),
                   "UnsignedBitString is no image"},
        DamageCase{"no_data_type", Replaced(kGood, "UnsignedByte", ""), "names no data_type"},
        DamageCase{"tables_only",
                   Label(Area("data.img",
                              "<Table_Binary><offset unit=\"byte\">0</offset></Table_Binary>")),
                   "describes no image array", true}),
    [](const testing::TestParamInfo<DamageCase>& param) { return param.param.what; });

// The quick look works on the first bytes of a file without parsing them, so it has to cope with
// what may stand before and around the tag.
TEST(Pds4Label, QuickLookNeedsTheProductElement) {
    // A UTF-8 byte order mark, blanks ahead of the declaration and a namespace prefix on the
    // element all have to be accepted.
    const std::string head = "\xEF\xBB\xBF  <?xml version=\"1.0\"?>\n<pds:Product_Observational>";
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(head.data());
    EXPECT_TRUE(LooksLikePds4(bytes, head.size()));
    // Ten bytes fewer end the text at "<pds:Product_Obse". The rest of the tag still lies in
    // memory behind it, so a search that ignored the size would find it and fail here.
    EXPECT_FALSE(LooksLikePds4(bytes, head.size() - 10)) << "only the bytes given are looked at";
    // With a size of 0 not even the first byte may be looked at, although the pointer is valid.
    EXPECT_FALSE(LooksLikePds4(bytes, 0));
}

} // namespace
} // namespace halvorin
