/*
 * Exercises the card that shows one manual entry: its heading row of number, title and optional
 * where tag, its body paragraphs, an optional figure, link clicks and search-hit marking. entry()
 * builds a numbered entry, and card() makes a card sized to its own heightForWidth, so every test
 * starts from a laid-out card. Several tests find body text through a paragraph's areaOf character
 * range and the card's bottom margin, then sample painted pixels. Others compare two renderings
 * pixel for pixel to show that remeasuring, a new needle or a partial repaint leaves the drawing
 * unchanged.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "UiTestSupport.h"
#include "ui/manual/OstrelManualEntry.h"
#include "ui/manual/UserManualView.h"

namespace q51
{
namespace
{
using test::colourAt;
using test::nearColour;

OstrelManualBook::Entry entry(std::string title, std::vector<std::string> body,
                              std::optional<std::string> where = std::nullopt)
{
    OstrelManualBook::Entry e;
    // Every card built here has id filter and number 2.3; only the title, body and tag vary.
    e.id = "filter";
    e.n = "2.3";
    e.title = std::move(title);
    e.body = std::move(body);
    e.where = std::move(where);
    return e;
}

std::unique_ptr<OstrelManualEntry> card(OstrelManualBook::Entry e, juce::String needle = {},
                                        bool figured = false, int width = 500)
{
    // The keys figure is always handed over, so figured alone decides whether the card shows it.
    auto c = std::make_unique<OstrelManualEntry>(std::move(e), UserManualView::ink(), needle, figured,
                                                 manualFigure("keys"));
    // The height comes from the card's own measurement at that width, so tests see its natural
    // height.
    c->setSize(width, c->heightForWidth(width));
    return c;
}

TEST(OstrelManualEntry, HeadingRowWithAndWithoutTheWhereTag)
{
    auto plain = card(entry("Filter", {"Body."}));
    auto tagged = card(entry("Filter", {"Body."}, "pad"));
    EXPECT_FALSE(plain->tagArea());
    ASSERT_TRUE(tagged->tagArea());
    EXPECT_EQ(plain->titleArea().getX(), tagged->titleArea().getX()) << "the title keeps its place";
    // On a 500-wide card the tag's right edge lands at 484, the same 16 margin the number keeps on
    // the left.
    EXPECT_NEAR(tagged->tagArea()->getRight(), 500.0f - 16.0f, 0.5f) << "the tag sits at the trailing edge";
    EXPECT_NEAR(plain->numberArea().getX(), 16.0f, 0.01f);
    EXPECT_GE(plain->titleArea().getX(), plain->numberArea().getRight() + 10.0f - 0.01f);
}

TEST(OstrelManualEntry, MeasuringAnotherWidthLeavesWhatItShows)
{
    auto c = card(entry("A title long enough to wrap on a narrow card",
                        {"A body that wraps as well, given room."}, "pad"),
                  {}, false, 500);
    const auto title = c->titleArea();
    const auto tag = c->tagArea();
    const auto before = test::paintToImage(*c);
    // heightForWidth is asked about a width the card does not have. The live layout and pixels
    // must still be those of the 500-wide card.
    EXPECT_GT(c->heightForWidth(200), c->getHeight()) << "narrower, taller";
    EXPECT_EQ(c->titleArea(), title);
    EXPECT_EQ(c->tagArea(), tag);
    const auto after = test::paintToImage(*c);
    for (int y = 0; y < before.getHeight(); y += 3)
        for (int x = 0; x < before.getWidth(); x += 3)
            ASSERT_EQ(before.getPixelAt(x, y), after.getPixelAt(x, y)) << x << ", " << y;
}

TEST(OstrelManualEntry, LongTitleWrapsWhileTheTagStaysOnOneLine)
{
    auto c = card(
        entry("A very long title that cannot possibly fit on one line of this narrow card", {"x"}, "pad"), {},
        false, 320);
    ASSERT_TRUE(c->tagArea());
    // A title taller than 30 means at least two lines, and a tag under 20 means one. The title
    // must also end before the tag begins.
    EXPECT_GT(c->titleArea().getHeight(), 30.0f) << "wrapped over lines";
    EXPECT_LT(c->tagArea()->getHeight(), 20.0f) << "one line";
    EXPECT_LE(c->titleArea().getRight(), c->tagArea()->getX());
}

TEST(OstrelManualEntry, FigureOnlyWhenFiguredAndEmptyBodyKeepsTheHeading)
{
    auto without = card(entry("Keys", {"One paragraph."}), {}, false);
    auto with = card(entry("Keys", {"One paragraph."}), {}, true);
    EXPECT_EQ(without->figure(), nullptr);
    ASSERT_NE(with->figure(), nullptr);
    // The figure adds 61 in all: its own 46, the 11 gap between stacked parts, and 4 more.
    EXPECT_EQ(with->getHeight() - without->getHeight(), 46 + 11 + 4) << "figure, stack spacing and its own 4";
    EXPECT_EQ(with->figure()->getHeight(), 46);

    // An entry with no paragraphs yields no paragraph objects, and the card is still shorter than
    // one with a paragraph.
    auto empty = card(entry("Keys", {}), {}, false);
    EXPECT_TRUE(empty->paragraphs().empty());
    EXPECT_LT(empty->getHeight(), without->getHeight());
}

TEST(OstrelManualEntry, ClickOnALinkReportsItsURL)
{
    auto c = card(entry("Filter", {"see [[hpf|the switch]] now"}));
    juce::String opened;
    c->onLink = [&](const juce::String& url) { opened = url; };
    const auto& p = c->paragraphs().at(0);
    // In the shown text "see the switch now", characters 4 to 14 are the link text "the switch".
    // areaOf gives their boxes relative to the paragraph.
    const auto area = p.areaOf({4, 14}).at(0);
    // Paragraphs start 16 in; find the first paragraph's top from the card's layout.
    const float top = static_cast<float>(c->getHeight()) - 17.0f - p.height();
    test::click(*c, {16.0f + area.getCentreX(), top + area.getCentreY()});
    EXPECT_EQ(opened, "ostrelmanual://hpf");

    opened = {};
    // x 18 is 2 into the paragraph and falls on "see", so no URL is reported.
    test::click(*c, {18.0f, top + area.getCentreY()});
    EXPECT_TRUE(opened.isEmpty()) << "plain text is no link";
}

TEST(OstrelManualEntry, SearchHitsAreMarkedInTitleAndBodyButNotInNumberOrTag)
{
    // The needle drive occurs in the title, the body and the tag; only the first two may be
    // highlighted.
    auto c = card(entry("Filter drive", {"the drive control"}, "drive"), "drive");
    const auto image = test::paintToImage(*c, 2.0f);
    const auto& p = c->paragraphs().at(0);
    // Characters 4 to 9 of the body spell drive. The point 1 in and 2 down from that box must show
    // the soft accent behind the text.
    const auto hit = p.areaOf({4, 9}).at(0);
    const float top = static_cast<float>(c->getHeight()) - 17.0f - p.height();
    EXPECT_TRUE(nearColour(colourAt(image, 16.0f + hit.getX() + 1.0f, top + hit.getY() + 2.0f, 2.0f),
                           UserManualView::ink().accentSoft, 8));
    const auto tag = *c->tagArea();
    // 9 in from the tag's left edge lies on its text. Even with a loose tolerance of 40, that
    // point must not match the highlight colour.
    EXPECT_FALSE(nearColour(colourAt(image, tag.getX() + 9.0f, tag.getCentreY(), 2.0f),
                            UserManualView::ink().accentSoft, 40));
    test::savePng(image, "manual-entry-hits");
}

// A card keeps its layout across searches and only marks the new hits: it then looks exactly like
// a card made for that search, and like a plain one once the search is cleared.
TEST(OstrelManualEntry, ANewSearchOnAMadeCardLooksLikeACardMadeForIt)
{
    const auto e = entry("Filter drive", {"the drive control", "no hit here", "drive, drive"}, "drive");
    auto reused = card(e);
    const auto areaBefore = reused->paragraphs().at(0).areaOf({0, 3});
    // The needles are a prefix, the full word, a cleared search, a suffix and a miss, applied to
    // one card in turn. Each step therefore also tests moving on from the previous needle.
    for (const juce::String needle : {"dri", "drive", "", "ive", "zzz"})
    {
        reused->setNeedle(needle);
        EXPECT_EQ(reused->needle(), needle);
        const auto fresh = card(e, needle);
        ASSERT_EQ(reused->getHeight(), fresh->getHeight());
        for (std::size_t i = 0; i < fresh->paragraphs().size(); ++i)
            EXPECT_EQ(reused->paragraphs()[i].hits(), fresh->paragraphs()[i].hits()) << needle << " " << i;
        // Zero differing pixels means marking hits on a reused card leaves no trace of earlier
        // marks.
        const auto a = test::paintToImage(*reused, 1.0f), b = test::paintToImage(*fresh, 1.0f);
        int differing = 0;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                differing += a.getPixelAt(x, y) != b.getPixelAt(x, y) ? 1 : 0;
        EXPECT_EQ(differing, 0) << "searching \"" << needle << "\"";
    }
    EXPECT_EQ(reused->paragraphs().at(0).areaOf({0, 3}), areaBefore) << "the layout stays";
}

// A repaint of a strip (a scroll step, a key lit under the sheet) draws only the lines there, and
// the strip looks as it does in the whole card.
TEST(OstrelManualEntry, AStripPaintedAloneLooksAsInTheWholeCard)
{
    // At width 260 the first paragraph wraps over several lines, and the link and hits add runs
    // drawn differently to many strips.
    auto c = card(entry("Filter drive",
                        {"the drive control and more words to wrap over a few lines of the card",
                         "a second paragraph, with [[lfo|a link]] in it"},
                        "drive"),
                  "drive", false, 260);
    // Painted as the window paints: at the display's scale, clipped to what it repaints.
    const auto paint = [&](float scale, std::optional<juce::Rectangle<int>> strip)
    {
        // The image size is rounded up, so at scale 1.5 it still covers the card's last partial
        // pixel.
        juce::Image image(juce::Image::ARGB,
                          static_cast<int>(std::ceil(static_cast<float>(c->getWidth()) * scale)),
                          static_cast<int>(std::ceil(static_cast<float>(c->getHeight()) * scale)), true);
        juce::Graphics g(image);
        g.addTransform(juce::AffineTransform::scale(scale));
        if (strip) g.reduceClipRegion(*strip);
        c->paintEntireComponent(g, true);
        return image;
    };
    for (const float scale : {1.0f, 1.5f})
    {
        const auto whole = paint(scale, std::nullopt);
        // Strips 9 high start every 7, so neighbouring strips overlap by 2 and every row falls
        // wholly inside at least one strip.
        for (int top = 0; top < c->getHeight(); top += 7)
        {
            const juce::Rectangle<int> strip(0, top, c->getWidth(), 9);
            const auto part = paint(scale, strip);
            // The rows of pixels wholly inside the strip (at 1.5 its edges cut pixels).
            const int from = static_cast<int>(std::ceil(static_cast<float>(strip.getY()) * scale));
            const int to =
                std::min(static_cast<int>(std::floor(static_cast<float>(strip.getBottom()) * scale)),
                         whole.getHeight());
            int differing = 0;
            for (int y = from; y < to; ++y)
                for (int x = 0; x < whole.getWidth(); ++x)
                    differing += whole.getPixelAt(x, y) != part.getPixelAt(x, y) ? 1 : 0;
            EXPECT_EQ(differing, 0) << "strip at " << top << ", scale " << scale;
        }
    }
}

} // namespace
} // namespace q51
