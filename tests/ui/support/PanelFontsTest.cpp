#include <gtest/gtest.h>

#include "ui/support/PanelFonts.h"

namespace q51
{
namespace
{

TEST(PanelFonts, EachFamilyComesFromItsEmbeddedFace)
{
    EXPECT_EQ(PanelFonts::condensed(12).getTypefaceName(), "Roboto Condensed");
    EXPECT_EQ(PanelFonts::mono(12).getTypefaceName(), "Noto Mono");
    EXPECT_EQ(PanelFonts::plain(12).getTypefaceName(), "Roboto");
}

TEST(PanelFonts, WeightsPickTheNearestFace)
{
    EXPECT_EQ(PanelFonts::condensed(12, FontWeight::semibold).getTypefaceStyle(), "Medium");
    EXPECT_EQ(PanelFonts::condensed(12, FontWeight::bold).getTypefaceStyle(), "Bold");
    EXPECT_EQ(PanelFonts::mono(12, FontWeight::medium).getTypefaceName(), "Noto Mono");
    EXPECT_EQ(PanelFonts::mono(12, FontWeight::semibold).getTypefaceName(), "JetBrains Mono");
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

// The ink at the middle of a digit drawn white on black at `points` on a 1× screen: a zero is open
// there, an eight crosses it.
float inkAtCentre(const juce::Font& font, const juce::String& digit, bool most)
{
    juce::Image image(juce::Image::RGB, 24, 24, true);
    {
        juce::Graphics g(image);
        g.setColour(juce::Colours::white);
        g.setFont(font);
        g.drawSingleLineText(digit, 4, 18);
    }
    int left = 24, right = -1, top = 24, bottom = -1;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x)
            if (image.getPixelAt(x, y).getBrightness() > 0.25f)
            {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    if (right < 0) return 0.0f;
    if (std::getenv("Q51_DUMP_GLYPHS"))
        for (int y = top; y <= bottom; ++y)
        {
            std::string row;
            for (int x = left; x <= right; ++x)
                row +=
                    " .:-=+*#%@"[std::min(9, static_cast<int>(image.getPixelAt(x, y).getBrightness() * 10))];
            std::printf("%s|\n", row.c_str());
        }
    // The middle row's one or two centre pixels: the least ink there, or the most.
    const int y = (top + bottom + 1) / 2;
    const float a = image.getPixelAt((left + right) / 2, y).getBrightness();
    const float b = image.getPixelAt((left + right + 1) / 2, y).getBrightness();
    return most ? std::max(a, b) : std::min(a, b);
}

TEST(PanelFonts, ReadoutZeroStaysOpenWhereAnEightCrosses)
{
    // The readouts' sizes, at their regular weight.
    for (const float points : {8.0f, 9.0f, 10.0f, 11.0f})
    {
        const auto font = PanelFonts::mono(points);
        EXPECT_LT(inkAtCentre(font, "0", false), 0.35f) << points;
        EXPECT_GT(inkAtCentre(font, "8", true), 0.5f) << points;
    }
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
