/*
 * Checks that parseColor reads colour names in any letter case, hexadecimal texts after a dollar
 * sign and decimal numbers. Checks that toQColor turns the system colour codes into fixed RGB
 * values and clNone and clDefault into an invalid QColor. Also checks that fromQColor maps values
 * back, with an invalid QColor giving clNone.
 */
#include "platform/ui/tcolor.h"
#include "tests/support/rowname.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

struct ColorRow
{
    const char *text;
    // Whether toQColor must give a valid QColor; r, g and b are compared only when it must.
    bool valid;
    int r, g, b;
};

class TColorConversion : public ::testing::TestWithParam<ColorRow>
{};

TEST_P(TColorConversion, TextGivesTheColour)
{
    const ColorRow row = GetParam();
    const auto value = lx::ui::parseColor(QString::fromUtf8(row.text));
    ASSERT_TRUE(value.has_value()) << row.text;
    const QColor color = lx::ui::toQColor(*value);
    ASSERT_EQ(color.isValid(), row.valid) << row.text;
    if (row.valid) {
        EXPECT_EQ(color, QColor(row.r, row.g, row.b)) << row.text;
    }
}

INSTANTIATE_TEST_SUITE_P(Names, TColorConversion, ::testing::Values(
    ColorRow{"clRed", true, 255, 0, 0},
    ColorRow{"clNavy", true, 0, 0, 128},
    ColorRow{"clYellow", true, 255, 255, 0},
    ColorRow{"clTeal", true, 0, 128, 128},
    ColorRow{"CLWHITE", true, 255, 255, 255},
    ColorRow{"clBtnFace", true, 240, 240, 240},
    ColorRow{"clWindow", true, 255, 255, 255},
    ColorRow{"clWindowText", true, 0, 0, 0},
    ColorRow{"clInfoBk", true, 255, 255, 225},
    ColorRow{"clHighlight", true, 0, 120, 215},
    ColorRow{"$00FF8040", true, 0x40, 0x80, 0xFF},   // $00BBGGRR
    ColorRow{"$8000000F", true, 240, 240, 240},      // clBtnFace in the older system form
    ColorRow{"$FF000005", true, 255, 255, 255},      // clWindow
    ColorRow{"16711680", true, 0, 0, 255},           // decimal clBlue
    ColorRow{"clNone", false, 0, 0, 0},
    ColorRow{"clDefault", false, 0, 0, 0}),
    lx::test::NamedBy(&ColorRow::text));

// An unknown name, a dollar sign followed by non-hex characters, and an empty text all give no
// value rather than some colour.
TEST(TColor, UnknownTextsGiveNothing)
{
    EXPECT_FALSE(lx::ui::parseColor(u"clRood"_s).has_value());
    EXPECT_FALSE(lx::ui::parseColor(u"$GG"_s).has_value());
    EXPECT_FALSE(lx::ui::parseColor(u""_s).has_value());
}

TEST(TColor, RoundTripThroughQColor)
{
    // Each value survives toQColor followed by fromQColor unchanged, so the byte order is kept
    // both ways; 0x0000FF and 0x123456 would show a swap.
    for (lx::ui::TColor value : {0x000000, 0x123456, 0xFFFFFF, 0x0000FF})
        EXPECT_EQ(lx::ui::fromQColor(lx::ui::toQColor(value)), value);
    EXPECT_EQ(lx::ui::fromQColor(QColor()), lx::ui::clNone);
}
