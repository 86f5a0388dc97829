// Drawing kit: rounded rectangles with chosen corners, shadows and symbols.
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "ui/support/Palette.h"
#include "ui/support/PanelShapes.h"
#include "ui/support/PanelSymbols.h"

namespace q51
{
namespace
{

juce::Image paint(int w, int h, float scale, const std::function<void(juce::Graphics&)>& draw)
{
    juce::Image image(juce::Image::ARGB, static_cast<int>(w * scale), static_cast<int>(h * scale), true);
    juce::Graphics g(image);
    g.addTransform(juce::AffineTransform::scale(scale));
    g.fillAll(juce::Colours::white);
    draw(g);
    return image;
}

TEST(PanelShapes, OnlyTheChosenCornersAreRounded)
{
    const juce::Rectangle<float> r{10, 10, 60, 40};
    const auto shape = roundedRect(r, 8.0f, Corner::topLeft | Corner::bottomRight);
    EXPECT_EQ(shape.getBounds(), r);
    // Rounded corners leave their very corner out; square ones keep it.
    EXPECT_FALSE(shape.contains(10.5f, 10.5f));
    EXPECT_FALSE(shape.contains(69.5f, 49.5f));
    EXPECT_TRUE(shape.contains(69.5f, 10.5f));
    EXPECT_TRUE(shape.contains(10.5f, 49.5f));
}

TEST(PanelShapes, ContinuousCornersReachFurtherAlongTheEdgesThanACircle)
{
    const juce::Rectangle<float> r{0, 0, 100, 100};
    const auto continuous = roundedRect(r, 10.0f);
    juce::Path circular;
    circular.addRoundedRectangle(r, 10.0f);
    // How far below the top edge each shape begins, at x from the corner.
    const auto edgeAt = [](const juce::Path& p, float x)
    {
        float y = 0.0f;
        while (y < 10.0f && !p.contains(x, y))
            y += 0.01f;
        return y;
    };
    // A circular corner has met the edge 10 pt from the corner; the continuous one still curves.
    EXPECT_LT(edgeAt(circular, 10.0f), 0.02f);
    EXPECT_GT(edgeAt(continuous, 10.0f), 0.05f);
    EXPECT_GT(edgeAt(continuous, 6.0f), edgeAt(circular, 6.0f));
    // It meets the edge about 1.53 radii from the corner.
    EXPECT_LT(edgeAt(continuous, 15.5f), 0.02f);
    // Both leave the corner itself out and keep the middle of the edge.
    EXPECT_FALSE(continuous.contains(1.0f, 1.0f));
    EXPECT_TRUE(continuous.contains(50.0f, 0.3f));
}

TEST(PanelShapes, ASmallShapeBecomesACapsule)
{
    const auto line = roundedRect({0, 0, 18, 2}, 1.0f);
    EXPECT_EQ(line.getBounds(), juce::Rectangle<float>(0, 0, 18, 2));
    EXPECT_TRUE(line.contains(9.0f, 1.0f));
    EXPECT_FALSE(line.contains(0.05f, 0.05f));
    EXPECT_TRUE(roundedRect({0, 0, 0, 10}, 3.0f).isEmpty());
    EXPECT_EQ(roundedRect({0, 0, 20, 10}, -1.0f).getBounds(), juce::Rectangle<float>(0, 0, 20, 10));
}

TEST(PanelShapes, AShadowDarkensAroundTheShapeByItsOffsetAndFadesAway)
{
    for (float scale : {1.0f, 2.0f})
    {
        const auto image =
            paint(60, 60, scale,
                  [](juce::Graphics& g)
                  {
                      juce::Path box;
                      box.addRectangle(20, 20, 20, 20);
                      drawShadow(g, box, juce::Colours::black.withAlpha(0.7f), 2.5f, {0.0f, 3.0f});
                  });
        const auto under = test::colourAt(image, 30, 41.5f, scale); // below the box, inside its offset
        const auto above = test::colourAt(image, 30, 19.5f, scale); // above: the offset moved it away
        const auto far = test::colourAt(image, 30, 55, scale);
        EXPECT_LT(under.getBrightness(), 0.6f) << scale;
        EXPECT_GT(above.getBrightness(), under.getBrightness()) << scale;
        EXPECT_EQ(far, juce::Colours::white) << scale;
        // Inside, the full shadow colour: 70 % black over white.
        EXPECT_NEAR(test::colourAt(image, 30, 32, scale).getRed(), 77, 3) << scale;
    }
}

TEST(PanelShapes, AGlowLightsAroundTheShapeOnAllSides)
{
    const auto image = paint(60, 60, 2.0f,
                             [](juce::Graphics& g)
                             {
                                 g.fillAll(juce::Colours::black);
                                 juce::Path box;
                                 box.addRectangle(20, 20, 20, 20);
                                 drawGlow(g, box, Palette::accent(), 4.0f);
                             });
    for (auto p : {juce::Point<float>{30, 18.5f}, {30, 41.5f}, {18.5f, 30}, {41.5f, 30}})
        EXPECT_GT(test::colourAt(image, p.x, p.y, 2.0f).getRed(), 40) << p.toString();
    EXPECT_EQ(test::colourAt(image, 2, 2, 2.0f), juce::Colours::black);
}

TEST(PanelSymbols, EverySystemNameTheViewsUseIsDrawn)
{
    for (const char* name : {"chevron.down", "chevron.left", "chevron.right", "xmark", "magnifyingglass",
                             "recordingtape", "icloud.and.arrow.up"})
    {
        const auto symbol = symbolNamed(name);
        ASSERT_TRUE(symbol.has_value()) << name;
        const auto size = symbolSize(*symbol, 12.0f);
        const auto path = symbolPath(*symbol, 12.0f, FontWeight::bold);
        ASSERT_FALSE(path.isEmpty()) << name;
        const auto bounds = path.getBounds();
        // (Round caps' control points may stand a hair outside.)
        EXPECT_GE(bounds.getX(), -0.15f) << name;
        EXPECT_GE(bounds.getY(), -0.15f) << name;
        EXPECT_LE(bounds.getRight(), size.x + 0.15f) << name;
        EXPECT_LE(bounds.getBottom(), size.y + 0.15f) << name;
        // The strokes fill most of the box in both directions.
        EXPECT_GT(bounds.getWidth(), size.x * 0.8f) << name;
        EXPECT_GT(bounds.getHeight(), size.y * 0.8f) << name;
    }
    EXPECT_FALSE(symbolNamed("chevron.up").has_value());
}

TEST(PanelSymbols, HeavierWeightsStrokeThicker)
{
    const auto area = [](FontWeight w)
    {
        const auto image =
            paint(20, 20, 4.0f,
                  [w](juce::Graphics& g) {
                      drawSymbol(g, Symbol::xmark, {0, 0, 20, 20}, 14.0f, w, juce::Colours::black);
                  });
        int dark = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                dark += image.getPixelAt(x, y).getBrightness() < 0.5f;
        return dark;
    };
    EXPECT_LT(area(FontWeight::regular), area(FontWeight::bold));
}

TEST(PanelSymbols, TheChevronPointsDown)
{
    const auto path = symbolPath(Symbol::chevronDown, 20.0f, FontWeight::bold);
    const auto size = symbolSize(Symbol::chevronDown, 20.0f);
    // Its tip is at the bottom middle; the middle of its top edge is empty.
    EXPECT_TRUE(path.contains(size.x * 0.5f, size.y - 1.0f));
    EXPECT_FALSE(path.contains(size.x * 0.5f, 1.0f));
    EXPECT_TRUE(path.contains(1.5f, 1.5f));
}

} // namespace
} // namespace q51
