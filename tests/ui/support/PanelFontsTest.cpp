#include <gtest/gtest.h>

#include "ui/support/PanelFonts.h"

namespace q51
{
namespace
{

TEST(PanelFonts, EachFamilyComesFromItsEmbeddedFace)
{
    EXPECT_EQ(PanelFonts::condensed(12).getTypefaceName(), "Roboto Condensed");
    EXPECT_EQ(PanelFonts::mono(12).getTypefaceName(), "JetBrains Mono");
    EXPECT_EQ(PanelFonts::plain(12).getTypefaceName(), "Roboto");
}

TEST(PanelFonts, WeightsPickTheNearestFace)
{
    EXPECT_EQ(PanelFonts::condensed(12, FontWeight::semibold).getTypefaceStyle(), "Medium");
    EXPECT_EQ(PanelFonts::condensed(12, FontWeight::bold).getTypefaceStyle(), "Bold");
    EXPECT_EQ(PanelFonts::mono(12, FontWeight::semibold).getTypefaceStyle(), "SemiBold");
    EXPECT_EQ(PanelFonts::mono(12, FontWeight::heavy).getTypefaceStyle(), "ExtraBold");
}

TEST(PanelFonts, SizesAreEmsInPoints)
{
    // A face's em is smaller than its ascent plus descent, so the JUCE height exceeds the points.
    const auto font = PanelFonts::condensed(20);
    EXPECT_GT(font.getHeight(), 20.0f);
    EXPECT_NEAR(font.getHeightInPoints(), 20.0f, 0.01f);
    EXPECT_NEAR(PanelFonts::mono(10).getHeightInPoints() * 2.0f, PanelFonts::mono(20).getHeightInPoints(),
                0.01f);
}

TEST(PanelFonts, KerningAddsPointsPerCharacter)
{
    const auto font = PanelFonts::mono(11);
    const auto plainWidth = font.getStringWidthFloat("ABCD");
    const auto kernedWidth = withKerning(font, 1.5f).getStringWidthFloat("ABCD");
    EXPECT_NEAR(kernedWidth - plainWidth, 4 * 1.5f, 0.05f);
}

} // namespace
} // namespace q51
