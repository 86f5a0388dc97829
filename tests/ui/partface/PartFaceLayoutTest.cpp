#include <cmath>

#include <gtest/gtest.h>

#include "ui/partface/PartFaceLayout.h"

namespace q51
{
namespace
{

using partface::geometry;

struct SizeCase
{
    double w, h;
    double drawer; // the open drawer's height, 0 for none
    int page;
    // expectations
    int rows;
    double display;
    bool compactDisplay;
    double keyboard;
    bool grid;
    double sections;
    int fit, pages, shownFirst, shownEnd;
    double rowHeight;
    int keys;
};

TEST(PartFaceLayout, SizesRowsAndPagesFollowTheGeometry)
{
    const SizeCase cases[] = {
        // One page of two rows, no display.
        {1000, 700, 0, 0, 2, 0, true, 170, true, 466, 3, 1, 0, 2, 229, 37},
        // Four rows in two pages; page 0 shows OSCILLATOR and FILTER.
        {600, 700, 0, 0, 4, 0, true, 182, true, 454, 2, 2, 0, 2, 206, 25},
        // An 88-point drawer takes 96 with its gap: rows shrink, the pages stay.
        {600, 700, 88, 0, 4, 0, true, 182, true, 358, 2, 2, 0, 2, 158, 25},
        // A 150-point drawer: both rows still fit at the floor, so one page of two 138-point rows.
        {1224, 676, 150, 0, 2, 0, true, 170, true, 284, 1, 1, 0, 2, 138, 37},
        // On the second of two pages the drawer leaves the pages and the page shown as they were.
        {600, 700, 150, 1, 4, 0, true, 182, true, 296, 1, 2, 2, 4, 127, 25},
        // A stored page past the last shows the last.
        {600, 700, 0, 3, 4, 0, true, 182, true, 454, 2, 2, 2, 4, 206, 25},
        // Compact class with a compact display.
        {600, 500, 0, 0, 4, 48, true, 150, false, 230, 1, 4, 0, 1, 196, 25},
        {400, 900, 0, 0, 4, 48, true, 230, false, 550, 3, 2, 0, 2, 254, 13},
        // Wide and low: no display, a keyboard of 0.36 × H.
        {900, 350, 0, 0, 2, 0, true, 126, false, 160, 1, 2, 0, 1, 126, 37},
        // The grid's display appears above H = 820 only.
        {1000, 820, 0, 0, 2, 0, true, 170, true, 586, 3, 1, 0, 2, 289, 37},
        {1000, 820.5, 0, 0, 2, 48, true, 170, true, 530.5, 3, 1, 0, 2, 261.25, 37},
        // A tall compact face: the large, full display.
        {400, 1000, 0, 0, 4, 150, false, 300, false, 478, 3, 2, 0, 2, 218, 13},
        // The middle class: wide, between 380 and 620 high.
        {800, 500, 0, 0, 2, 0, true, 150, true, 286, 1, 2, 0, 1, 252, 37},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << c.w << " x " << c.h << " drawer " << c.drawer << " page " << c.page);
        const auto g = geometry(c.w, c.h, c.drawer, c.page);
        EXPECT_EQ(g.rowCount, c.rows);
        EXPECT_DOUBLE_EQ(g.display, c.display);
        EXPECT_EQ(g.compactDisplay, c.compactDisplay);
        EXPECT_DOUBLE_EQ(g.keyboard, c.keyboard);
        EXPECT_EQ(g.grid, c.grid);
        EXPECT_DOUBLE_EQ(g.sections, c.sections);
        EXPECT_EQ(g.rowsThatFit, c.fit);
        EXPECT_EQ(g.pages, c.pages);
        EXPECT_EQ(g.firstRow, c.shownFirst);
        EXPECT_EQ(g.endRow, c.shownEnd);
        EXPECT_DOUBLE_EQ(g.rowHeight, c.rowHeight);
        EXPECT_EQ(g.keyCount, c.keys);
        EXPECT_EQ(g.showsChips(), c.pages >= 2);
    }
}

TEST(PartFaceLayout, GroupingChangesAtSevenHundredPoints)
{
    EXPECT_EQ(partface::grouping(700).size(), 2u);
    EXPECT_EQ(partface::grouping(699.5).size(), 4u);
    EXPECT_EQ(partface::mostRows(), 4);
    const auto& two = partface::grouping(700);
    EXPECT_EQ(two[0], (partface::Row{"OSCILLATOR", "FILTER"}));
    EXPECT_EQ(two[1], (partface::Row{"ENVELOPE", "AMP", "LFO", "CHORUS", "DELAY", "GLIDE"}));
}

TEST(PartFaceLayout, KeyCountFollowsTheWidth)
{
    const std::pair<double, int> cases[] = {{300, 13}, {520, 13},   {520.5, 25},
                                            {760, 25}, {760.5, 37}, {2000, 37}};
    for (const auto& [w, keys] : cases)
        EXPECT_EQ(partface::keyCount(w), keys) << w;
}

TEST(PartFaceLayout, CompactSoundPanelSizes)
{
    struct Case
    {
        double w, h, track, slider;
    };
    const Case cases[] = {
        {600, 500, 160, 64},                   // S = 230
        {400, 900, 190, (400.0 - 116.0) / 6},  // track capped at 190 up to H = 900
        {400, 1000, 408, (400.0 - 116.0) / 6}, // above 900 the cap is 420
        {200, 200, 40, 30},                    // floors
    };
    for (const auto& c : cases)
    {
        const auto g = geometry(c.w, c.h, 0, 0);
        EXPECT_FALSE(g.grid);
        EXPECT_DOUBLE_EQ(g.soundTrackHeight(), c.track) << c.w << " x " << c.h;
        EXPECT_DOUBLE_EQ(g.soundSliderWidth(), c.slider) << c.w << " x " << c.h;
    }
}

TEST(PartFaceLayout, ShortRoomTakesMorePagesThenKeyboardRoomThenGivesTheDrawerTheSections)
{
    struct Case
    {
        double w, h, drawer;
        int pages;
        double keyboard, rowHeight;
        bool shown;
    };
    const Case cases[] = {
        // The drawer's own 150 points (not a 96-point allowance) leave one row a page.
        {700, 620, 150, 2, 170, 228 - 34, true},
        // One row a page is still 94 high: the keyboard gives 24.
        {900, 500, 150, 2, 126, partface::minimumRowHeight, true},
        // The SOUND panel beside a drawer: the keyboard gives 34.
        {600, 500, 150, 4, 116, partface::minimumSoundHeight, true},
        // The SOUND panel, cluster and keyboard at their floors, without a drawer.
        {330, 214, 0, 4, 44, partface::minimumSoundHeight, true},
        // No room for a row even with the keyboard at its floor: the drawer takes its place and
        // the keyboard keeps its height.
        {700, 380, 150, 2, 114, 44 - 34, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h << " drawer " << c.drawer);
        const auto g = geometry(c.w, c.h, c.drawer, 0);
        EXPECT_EQ(g.pages, c.pages);
        EXPECT_DOUBLE_EQ(g.keyboard, c.keyboard);
        EXPECT_EQ(g.sectionsShown, c.shown);
        if (g.grid)
            EXPECT_DOUBLE_EQ(g.rowHeight, c.rowHeight);
        else
            EXPECT_DOUBLE_EQ(g.sections, c.rowHeight);
    }
}

TEST(PartFaceLayout, ADrawerThatSplitsThePagesShowsTheRowThePlayerWasOn)
{
    // 600 × 620: two pages of two rows; beside a 150-point drawer two rows would be 110 high, so
    // a page holds one row.
    const auto closed = geometry(600, 620, 0, 1);
    ASSERT_EQ(closed.pages, 2);
    ASSERT_EQ(closed.firstRow, 2);
    const auto open = geometry(600, 620, 150, 1);
    ASSERT_EQ(open.pages, 4);
    const int page = partface::pageShowingRow(open, closed.firstRow);
    EXPECT_EQ(page, 2);
    EXPECT_EQ(geometry(600, 620, 150, page).firstRow, 2);
    // Turning the open geometry to that page gives the same rows as laying it out on that page.
    const auto turned = partface::onPage(open, page);
    const auto laid = geometry(600, 620, 150, page);
    EXPECT_EQ(turned.page, laid.page);
    EXPECT_EQ(turned.endRow, laid.endRow);
    EXPECT_DOUBLE_EQ(turned.rowHeight, laid.rowHeight);
    EXPECT_EQ(partface::onPage(open, 9).page, 3);
    // Back from the drawer's last page: the closed page that holds that row.
    EXPECT_EQ(partface::pageShowingRow(closed, 3), 1);
    EXPECT_EQ(partface::pageShowingRow(closed, 9), 1);
}

TEST(PartFaceLayout, SoundSectionHoldsSixFadersAndTheChorus)
{
    const auto& s = partface::soundSection();
    EXPECT_EQ(s.title, "SOUND");
    ASSERT_EQ(s.sliders.size(), 6u);
    const std::pair<std::string_view, std::string_view> want[] = {
        {"vcfFreq", "CUTOFF"}, {"vcfRes", "RESO"}, {"envA", "ATTACK"},
        {"envR", "RELEASE"},   {"glide", "GLIDE"}, {"vcaLevel", "LEVEL"}};
    for (std::size_t i = 0; i < 6; ++i)
    {
        EXPECT_EQ(s.sliders[i].id, want[i].first);
        EXPECT_EQ(s.sliders[i].label, want[i].second);
    }
    ASSERT_EQ(s.switches.size(), 1u);
    EXPECT_EQ(s.switches[0].id, "chorus");
    EXPECT_EQ(s.switches[0].label, "CHORUS");
    EXPECT_EQ(std::vector<std::string_view>(s.switches[0].options.begin(), s.switches[0].options.end()),
              (std::vector<std::string_view>{"OFF", "I", "II", "I+II"}));
}

TEST(PartFaceLayout, TitlesMissingFromTheTableAreSkipped)
{
    const auto found = partface::resolve({"FILTER", "NOPE", "LFO"}, panelSections());
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].title, "FILTER");
    EXPECT_EQ(found[1].title, "LFO");
    EXPECT_TRUE(partface::resolve({"NOPE"}, panelSections()).empty());
    EXPECT_TRUE(partface::layoutRow({}, 500, 200).empty());
}

TEST(PartFaceLayout, RowWidthsShareTheRowByIdealWidth)
{
    // OSCILLATOR (5 faders, 4 switches: two columns) and FILTER (6 faders, 2 switches: one column)
    // across 984 points: a = 978, s = min(max((978 − 24 − 162 − 44) / 11, 30), 64) = 68 → 64.
    const auto row = partface::resolve({"OSCILLATOR", "FILTER"}, panelSections());
    const auto cells = partface::layoutRow(row, 984, 229);
    ASSERT_EQ(cells.size(), 2u);
    const double s = 64, ideal0 = 5 * (s + 4) + 108 + 12, ideal1 = 6 * (s + 4) + 54 + 12;
    EXPECT_DOUBLE_EQ(cells[0].sliderWidth, s);
    EXPECT_DOUBLE_EQ(cells[0].trackHeight, 167);
    EXPECT_DOUBLE_EQ(cells[0].width, std::floor(978 * ideal0 / (ideal0 + ideal1)));
    EXPECT_DOUBLE_EQ(cells[1].width, std::floor(978 * ideal1 / (ideal0 + ideal1)));

    // Six sections on a narrow row: faders at their 30-point floor, track at its 40-point floor.
    const auto six =
        partface::layoutRow(partface::resolve(partface::grouping(700)[1], panelSections()), 400, 80);
    ASSERT_EQ(six.size(), 6u);
    double total = 0;
    for (const auto& c : six)
    {
        EXPECT_DOUBLE_EQ(c.sliderWidth, 30);
        EXPECT_DOUBLE_EQ(c.trackHeight, 40);
        total += c.width;
    }
    EXPECT_LE(total, 400 - 30);

    // A lone section takes the whole row.
    const auto one = partface::layoutRow(partface::resolve({"FILTER"}, panelSections()), 584, 200);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_DOUBLE_EQ(one[0].width, 584);
}

TEST(PartFaceLayout, PageLabelsAbbreviateAndJoin)
{
    const auto& four = partface::grouping(600);
    EXPECT_EQ(partface::pageLabel(four, 0, 2), "OSC \u00B7 FILTER");
    EXPECT_EQ(partface::pageLabel(four, 1, 2),
              "ENV \u00B7 AMP \u00B7 LFO \u00B7 CHORUS \u00B7 DELAY \u00B7 GLIDE");
    EXPECT_EQ(partface::pageLabel(four, 3, 1), "CHORUS \u00B7 DELAY \u00B7 GLIDE");
    EXPECT_EQ(partface::pageLabel(four, 4, 1), "");
}

} // namespace
} // namespace q51
