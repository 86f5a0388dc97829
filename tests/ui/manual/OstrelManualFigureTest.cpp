/*
 * Checks the set of small drawings the manual places in entries. The dispatcher must know exactly
 * eleven ids, and every figure must fit and draw within its reported height. A few figures are
 * sampled at known points for the colours of lit keys, pattern notes, a deck selection and active
 * chips. painted() sizes a figure to its own height for a width and renders it at scale 2, so the
 * coordinates passed to colourAt are in component units.
 */
#include <gtest/gtest.h>

#include <string>

#include "UiTestSupport.h"
#include "ui/manual/OstrelManualFigure.h"
#include "ui/support/Palette.h"

namespace q51
{
namespace
{
using test::colourAt;
using test::nearColour;

// These eleven ids are the complete set the dispatcher must answer.
const char* const ids[] = {"layout",       "signal-path", "header",  "controls", "hpf",   "envelope-amp",
                           "chorus-delay", "keys",        "pattern", "deck",     "export"};

juce::Image painted(OstrelManualFigure& figure, int width)
{
    // The height is rounded up so the component covers the whole drawing.
    figure.setSize(width, static_cast<int>(std::ceil(figure.heightForWidth(static_cast<float>(width)))));
    return test::paintToImage(figure, 2.0f);
}

TEST(OstrelManualFigure, DispatchKnowsExactlyTheElevenIds)
{
    EXPECT_EQ(manualFigureIDs().size(), 11u);
    for (const char* id : ids)
    {
        EXPECT_TRUE(manualFigureIDs().count(id)) << id;
        EXPECT_NE(manualFigure(id), nullptr) << id;
    }
    // Lookup is exact: a different case, surrounding spaces, a suffix, the empty string or an
    // unknown name all give no figure.
    for (const char* other : {"Layout", " layout", "layout ", "keys2", "", "tilt"})
        EXPECT_EQ(manualFigure(other), nullptr) << "'" << other << "'";
}

TEST(OstrelManualFigure, EveryFigureDrawsInsideItsHeight)
{
    for (const char* id : ids)
    {
        auto figure = manualFigure(id);
        for (int width : {656, 300})
        {
            // Both a wide and a narrow width are tried, and the height must stay between 10 and
            // 200 at each.
            const float h = figure->heightForWidth(static_cast<float>(width));
            EXPECT_GT(h, 10.0f) << id;
            EXPECT_LT(h, 200.0f) << id;
            const auto image = painted(*figure, width);
            bool drewSomething = false;
            // Scanning every second pixel until one has non-zero alpha shows that the figure drew
            // something.
            for (int y = 0; y < image.getHeight() && !drewSomething; y += 2)
                for (int x = 0; x < image.getWidth() && !drewSomething; x += 2)
                    drewSomething = image.getPixelAt(x, y).getAlpha() > 0;
            EXPECT_TRUE(drewSomething) << id;
        }
        test::savePng(painted(*figure, 656), std::string("manual-figure-") + id);
    }
}

TEST(OstrelManualFigure, KeysKeepTheirSizeAndLightTheFifthWhiteKey)
{
    auto keys = keysFigure();
    // The keys stay 46 high even at width 100, whatever the width.
    EXPECT_EQ(keys->heightForWidth(100.0f), 46.0f);
    const auto image = painted(*keys, 400);
    // White key 4 starts at 100; below the black keys it is peach; key 3 is cream.
    EXPECT_TRUE(nearColour(colourAt(image, 112.0f, 40.0f, 2.0f), Palette::peachShade(), 24));
    EXPECT_TRUE(nearColour(colourAt(image, 87.0f, 40.0f, 2.0f), Palette::creamShade(), 24));
    // The black key at white key 1 spans 18 … 32, 28 high; nothing is drawn past 199.
    EXPECT_TRUE(nearColour(colourAt(image, 25.0f, 5.0f, 2.0f), Palette::ebony(), 12));
    // At x 205 on a 400-wide component alpha must be zero, so the keys do not stretch to fill the
    // width.
    EXPECT_EQ(colourAt(image, 205.0f, 20.0f, 2.0f).getAlpha(), 0);
}

TEST(OstrelManualFigure, PatternGridFollowsItsNotes)
{
    // One line per row, columns 0 to 15: A a note's start, s its held steps, m the marked column.
    const char* const grid[] = {"....Asm.....A...", "A.....m...As....", "..As..m.A.......",
                                "......A.......As", "Asss..m........."};
    auto figure = patternFigure();
    // A width of 350 fits 16 cells of 20 with 15 gaps of 2. Column c therefore starts at 22c, and
    // the sample at 22c + 10 is its centre. Rows step 11 and are sampled 4.5 down.
    const int width = 16 * 20 + 15 * 2;
    const auto image = painted(*figure, width);
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 16; ++c)
        {
            juce::Colour expected = Palette::track();
            switch (grid[r][c])
            {
            case 'A':
                expected = Palette::accent();
                break;
            case 's':
                expected = Palette::accentSoft().withAlpha(0.55f);
                break;
            case 'm':
                expected = Palette::chipEdge();
                break;
            default:
                break;
            }
            const auto got = colourAt(image, static_cast<float>(c) * 22.0f + 10.0f,
                                      static_cast<float>(r) * 11.0f + 4.5f, 2.0f);
            // Alpha is also compared, within the same 3, because the held-step colour is drawn at
            // 0.55 opacity.
            EXPECT_TRUE(nearColour(got, expected, 3) && std::abs(got.getAlpha() - expected.getAlpha()) <= 3)
                << "row " << r + 1 << " column " << c << " is " << got.toDisplayString(true).toStdString();
        }
}

TEST(OstrelManualFigure, DeckSelectionRunsFromBarTwelveToTwentyOne)
{
    auto figure = deckFigure();
    const auto image = painted(*figure, 400);
    // Bar n stands at 8 + 6n; its colour is the soft accent at 0.85 inside the selection, 0.35 outside,
    // over the track.
    const auto barColour = [&](int n)
    { return colourAt(image, 8.0f + 6.0f * static_cast<float>(n) + 2.0f, 23.0f, 2.0f); };
    const auto inside = Palette::track().overlaidWith(Palette::accentSoft().withAlpha(0.85f));
    const auto outside = Palette::track().overlaidWith(Palette::accentSoft().withAlpha(0.35f));
    // Bars 12 and 21 are the selection's ends, and 11 and 22 the bars just outside it. The sample
    // sits 2 right of a bar's start, so bar 12 is read at x 82.
    for (int n : {12, 21, 14})
        EXPECT_TRUE(nearColour(barColour(n), inside, 4)) << n;
    for (int n : {11, 22, 0})
        EXPECT_TRUE(nearColour(barColour(n), outside, 4)) << n;
}

TEST(OstrelManualFigure, LitChipsAndBarsUseTheAccent)
{
    auto layout = layoutFigure();
    const auto image = painted(*layout, 500);
    EXPECT_TRUE(nearColour(colourAt(image, 480.0f, 8.0f, 2.0f), Palette::accent()))
        << "the header bar is lit";
    // The test treats the layout as five equal rows and samples 2 into the second one, where the
    // bar must not be lit.
    const float second = layout->heightForWidth(500.0f) / 5.0f + 2.0f;
    EXPECT_FALSE(nearColour(colourAt(image, 480.0f, second + 8.0f, 2.0f), Palette::accent()));

    auto hpf = hpfFigure();
    const auto chips = painted(*hpf, 400);
    // The top-left chip is the lit position 0. The bottom-left chip, sampled 5 above the figure's
    // bottom, keeps the plain chip fill.
    EXPECT_TRUE(nearColour(colourAt(chips, 5.0f, 5.0f, 2.0f), Palette::accent())) << "position 0 is lit";
    EXPECT_TRUE(
        nearColour(colourAt(chips, 5.0f, hpf->heightForWidth(400.0f) - 5.0f, 2.0f), Palette::chipFill()));
}

} // namespace
} // namespace q51
