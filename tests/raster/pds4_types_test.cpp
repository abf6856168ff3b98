// Special constants as the stored values they stand for, whatever way a label writes them.
#include "pds4_types.h"

#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <string>

namespace halvorin {
namespace {

struct SpecialCase {
    std::string text;
    Element element;
    std::optional<double> stored;
};

class Pds4Specials : public testing::TestWithParam<SpecialCase> {};

TEST_P(Pds4Specials, NameTheStoredValue) {
    EXPECT_EQ(Pds4SpecialValue(GetParam().text, GetParam().element), GetParam().stored)
        << GetParam().text;
}

constexpr double kFloatMax = std::numeric_limits<float>::max();

INSTANTIATE_TEST_SUITE_P(
    All, Pds4Specials,
    testing::Values(
        SpecialCase{" 0 ", Element::U8, 0}, SpecialCase{"16#FF#", Element::U8, 255},
        SpecialCase{"0x1FF", Element::U8, std::nullopt}, // more bits than a byte
        SpecialCase{"-1", Element::U8, 255}, SpecialCase{"-1", Element::U32, 4294967295.0},
        SpecialCase{"255", Element::S8, -1}, SpecialCase{"4294967295", Element::S32, -1},
        SpecialCase{"-129", Element::S8, std::nullopt},
        SpecialCase{"70000", Element::U16, std::nullopt},
        SpecialCase{"1.5", Element::S16, std::nullopt},
        SpecialCase{"NONE", Element::S16, std::nullopt},
        SpecialCase{"N/A", Element::F32, std::nullopt},
        SpecialCase{"nan", Element::F64, std::nullopt},
        SpecialCase{"1e400", Element::F64, std::nullopt}, SpecialCase{"+7", Element::S16, 7},
        // Float constants are the floats they round to; a hair beyond the largest float is it.
        SpecialCase{"-3.40282356e38", Element::F32, -kFloatMax},
        SpecialCase{"-3.5e38", Element::F32, std::nullopt},
        SpecialCase{"0.1", Element::F32, static_cast<double>(0.1f)},
        SpecialCase{"0.1", Element::F64, 0.1},
        SpecialCase{"0xFF7FFFFB", Element::F32, -3.4028226550889045e+38},
        SpecialCase{"16#FFEFFFFFFFFFFFFF#", Element::F64, -std::numeric_limits<double>::max()}),
    [](const testing::TestParamInfo<SpecialCase>& param) { return std::to_string(param.index); });

} // namespace
} // namespace halvorin
