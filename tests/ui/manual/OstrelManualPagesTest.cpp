/*
 * Tests the scrolling column that lays out the manual: an opening block, a front component, group
 * headers, entry cards, a closing text and a version line, all filtered by a search query.
 * PagesFixture builds the pages from a Contents bundle whose callbacks count closes, front builds
 * and figure requests, so tests can tell how many cards were actually made. Cards are made only
 * when they are in view or within a margin of it, and the rest are measured while idle.
 * cardsMatchView checks that rule, and the spacing of 14, after each step. Other tests cover
 * search, in-book links, closing, the plate title, the fallback book and two small helper blocks.
 */
#include <gtest/gtest.h>

#include <random>

#include "UiTestSupport.h"
#include "ui/manual/OstrelManualBlocks.h"
#include "ui/manual/OstrelManualEntry.h"
#include "ui/manual/OstrelManualPages.h"
#include "ui/manual/OstrelVersionLine.h"
#include "ui/manual/UserManualView.h"

namespace q51
{
namespace
{
OstrelManualBook::Entry entry(std::string id, std::string title, std::vector<std::string> body)
{
    OstrelManualBook::Entry e;
    e.id = std::move(id);
    e.title = std::move(title);
    e.body = std::move(body);
    return e;
}

OstrelManualBook smallBook()
{
    OstrelManualBook book;
    book.thesis = {"Heading", {"Opening words."}, "a line"};
    book.groups.push_back({"I",
                           "Sound",
                           {entry("a", "Alpha", {"drive the filter"}), entry("b", "Beta", {"see [[z|zed]]"}),
                            entry("c", "Gamma", {"more drive here"})}});
    book.groups.push_back({"II", "Play", {entry("k", "Keys", {"play notes"})}});
    book.groups.push_back({"III", "Last", {}});
    // Twelve 600-character fillers push entry z well below the first screen, so reaching it needs
    // a scroll.
    for (int i = 0; i < 12; ++i)
        book.groups.back().entries.push_back(
            entry("z" + std::to_string(i), "Filler", {std::string(600, 'x')}));
    book.groups.back().entries.push_back(entry("z", "Zed", {"the end"}));
    book.colophon = "Closing\nwords";
    // numbered() gives the entries their numbers, as load would.
    return book.numbered();
}

struct PagesFixture : ::testing::Test
{
    int closed = 0;
    int frontBuilt = 0;
    std::vector<std::string> figureAsked;
    std::unique_ptr<OstrelManualPages> pages;

    void make(OstrelManualBook book = smallBook(), juce::String plate = "Q-51", bool sized = true)
    {
        // In order: the plate, the colours, the faceplate names used in the empty-result hint, the
        // ids of entries that get a figure (here only a), the close callback, the front builder,
        // the figure provider and the book.
        OstrelManualPages::Contents contents{plate,
                                             UserManualView::ink(),
                                             "SPLICE, ARP, TAPE",
                                             {"a"},
                                             [this] { ++closed; },
                                             [this](OstrelManualPages::JumpTo)
                                             {
                                                 ++frontBuilt;
                                                 // The front is a fixed 10 by 30 component with the
                                                 // id front, so its row can be found by that id.
                                                 auto front = std::make_unique<juce::Component>();
                                                 front->setComponentID("front");
                                                 front->setSize(10, 30);
                                                 return front;
                                             },
                                             [this](const std::string& id)
                                             {
                                                 figureAsked.push_back(id);
                                                 return manualFigure("keys");
                                             },
                                             std::move(book)};
        pages = std::make_unique<OstrelManualPages>(std::move(contents));
        // Left unsized, the pages have no width; one test needs that to show nothing is laid out.
        if (!sized) return;
        pages->setSize(760, 600);
        pages->setVisible(true);
    }

    // Every row of the column, made or not.
    std::vector<std::string> rowIDs() const
    {
        std::vector<std::string> out;
        for (const auto& id : pages->rowIDs())
            out.push_back(id.toStdString());
        return out;
    }
};

TEST_F(PagesFixture, EmptySearchShowsTheWholeBook)
{
    make();
    const auto ids = rowIDs();
    ASSERT_GE(ids.size(), 5u);
    EXPECT_EQ(ids[0], "manual-top");
    EXPECT_EQ(ids[1], "front");
    EXPECT_EQ(ids[2], "group-I");
    EXPECT_EQ(ids[3], "a");
    EXPECT_EQ(ids[ids.size() - 2], "closing-text");
    EXPECT_EQ(ids.back(), "version-line");
    EXPECT_EQ(frontBuilt, 1);
    // Cards are built as they come into view; the rest are measured while the panel is idle.
    EXPECT_LT(figureAsked.size(), 17u) << "only the cards in view are built at once";
    // Once idle, every one of the 17 entries is built: 3 in Sound, 1 in Play and 13 in Last.
    EXPECT_TRUE(test::pumpUntil([&] { return figureAsked.size() == 17u; }, 3000))
        << "the figure is asked for every entry card built";
    auto* a = dynamic_cast<OstrelManualEntry*>(pages->row("a"));
    auto* b = dynamic_cast<OstrelManualEntry*>(pages->row("b"));
    ASSERT_TRUE(a && b);
    EXPECT_NE(a->figure(), nullptr);
    // a is in the figure list and shows one; b is not and shows none.
    EXPECT_EQ(b->figure(), nullptr);
    // Rows keep 14 between them, inside a column of at most 720 less 16 on each side.
    EXPECT_EQ(pages->row("group-I")->getY(), pages->row("front")->getBottom() + 14);
    // 760 wide gives a 720 column; less 16 on each side leaves 688.
    EXPECT_EQ(pages->row("a")->getWidth(), 720 - 32);
}

TEST_F(PagesFixture, SearchNarrowsToMatchingEntriesAndTheirGroups)
{
    make();
    // Spaces around the query are trimmed. Only a and c contain drive, so the opening, the front,
    // the other groups and the closing rows are all hidden.
    pages->setQuery("  drive ");
    EXPECT_EQ(rowIDs(), (std::vector<std::string>{"group-I", "a", "c"}));
    EXPECT_EQ(pages->currentQuery().matchCount(smallBook()), 2);

    pages->setQuery("zzz");
    // A query with no match leaves a single row, the empty result, which takes the manual-top id.
    ASSERT_EQ(rowIDs(), (std::vector<std::string>{"manual-top"}));
    auto* empty = dynamic_cast<OstrelManualEmptyResult*>(pages->row("manual-top"));
    ASSERT_NE(empty, nullptr);
    // The heading repeats the query upper-cased, here ZZZ, and the hint capitalises the faceplate
    // names.
    EXPECT_EQ(empty->heading(),
              juce::String::fromUTF8("NOTHING IN THE BOOK SAYS \xE2\x80\x9CZZZ\xE2\x80\x9D"));
    EXPECT_EQ(empty->hint(), "Try a name off the faceplate: Splice, Arp, Tape.");

    // A query of only spaces trims to empty, so the whole book comes back while the field still
    // holds text.
    pages->setQuery("   ");
    EXPECT_EQ(rowIDs().front(), "manual-top");
    EXPECT_NE(dynamic_cast<OstrelManualThesisBlock*>(pages->row("manual-top")), nullptr);
    EXPECT_TRUE(pages->searchField().clearVisible()) << "spaces alone still show the clear button";
    auto& clear = pages->searchField().clearButton();
    test::click(*pages, pages->getLocalPoint(&clear, clear.getLocalBounds().getCentre()).toFloat());
    EXPECT_TRUE(pages->query().isEmpty());
    EXPECT_FALSE(pages->searchField().clearVisible());
}

TEST_F(PagesFixture, AChangedSearchReturnsToTheTop)
{
    make();
    // Any change of the trimmed query puts the view back at the top; a query that trims to the
    // same text leaves the scroll alone.
    pages->scroller().setViewPosition(0, 500);
    pages->setQuery("xyz no match");
    EXPECT_EQ(pages->scroller().getViewPositionY(), 0);
    pages->setQuery({});
    pages->scroller().setViewPosition(0, 400);
    pages->setQuery(" "); // the trimmed query is still empty: nothing moves
    EXPECT_EQ(pages->scroller().getViewPositionY(), 400);
}

TEST_F(PagesFixture, InBookLinksEmptyTheSearchAndScrollToTheirEntry)
{
    make();
    // zed matches both b, whose link text is zed, and z itself.
    pages->setQuery("zed");
    ASSERT_NE(pages->row("b"), nullptr);
    // The link clears the query and starts a jump. The target row may move as cards above it are
    // measured, which is why the position is polled.
    EXPECT_TRUE(pages->openLink("ostrelmanual://z"));
    EXPECT_TRUE(pages->query().isEmpty());
    ASSERT_NE(pages->row("manual-top"), nullptr) << "the whole book is back";
    // Where the row stands once the cards above it are measured (the jump measures them).
    const auto target = [&]
    {
        // The expected position is the row's top, limited to the furthest point the viewport can
        // scroll.
        return std::min(pages->rowBounds("z")->getY(), pages->scroller().getViewedComponent()->getHeight() -
                                                           pages->scroller().getViewHeight());
    };
    EXPECT_TRUE(test::pumpUntil([&] { return pages->scroller().getViewPositionY() == target(); }, 2000));

    // An id with no entry is still reported as handled, while an empty id is refused.
    EXPECT_TRUE(pages->openLink("ostrelmanual://nowhere")) << "an unknown id is still handled";
    EXPECT_FALSE(pages->openLink("ostrelmanual://"));
}

TEST_F(PagesFixture, CloseButtonAndEscapeClose)
{
    make();
    pages->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
    EXPECT_EQ(closed, 1);
    test::click(*pages, pages->closeButtonBounds().getCentre().toFloat());
    EXPECT_EQ(closed, 2);
}

TEST_F(PagesFixture, PlateSplitsAtTheFirstHyphen)
{
    // The wordmark's width tells which pieces were drawn: "A" "-" "B-C" is wider than "51" alone.
    for (const char* plate : {"Q-51", "A-B-C", "-51", "Q51", ""})
    {
        make(smallBook(), plate);
        EXPECT_EQ(pages->getTitle(), juce::String(plate) + " field manual");
    }
    make(smallBook(), "-51");
    const int dashless = pages->titleBounds().getWidth();
    make(smallBook(), "Q-51");
    // The wordmark with a hyphen is compared with -51, whose first piece is empty.
    EXPECT_GE(pages->titleBounds().getWidth(), dashless);
}

TEST_F(PagesFixture, FallbackBookShowsThesisAndNothingToFind)
{
    make(OstrelManualBook::fallback());
    // The fallback has no groups and no colophon, so only the opening, the front and the version
    // line remain, and any search finds nothing.
    EXPECT_EQ(rowIDs(), (std::vector<std::string>{"manual-top", "front", "version-line"}));
    pages->setQuery("filter");
    EXPECT_EQ(rowIDs(), (std::vector<std::string>{"manual-top"}));
    EXPECT_NE(dynamic_cast<OstrelManualEmptyResult*>(pages->row("manual-top")), nullptr);
}

// A long book: a keystroke and the opening build only the cards in view; scrolling, searching
// and resizing in a seeded random order keep the cards made exactly those in view, each at its
// row's place, the rows in order 14 apart.
OstrelManualBook longBook()
{
    OstrelManualBook book;
    book.thesis = {"Heading", {"Opening words."}, std::nullopt};
    // Ten groups of 30 entries make 300 cards. Body length cycles through seven sizes, odd entries
    // are titled Filter, and two bodies in every three end in filter, the rest in drive.
    for (int g = 0; g < 10; ++g)
    {
        book.groups.push_back({std::to_string(g + 1), "Group", {}});
        for (int i = 0; i < 30; ++i)
            book.groups.back().entries.push_back(
                entry("e" + std::to_string(g) + "-" + std::to_string(i), i % 2 ? "Filter" : "Drive",
                      {std::string(static_cast<std::size_t>(80 + 37 * (i % 7)), 'x') +
                       (i % 3 ? " filter" : " drive")}));
    }
    return book.numbered();
}

::testing::AssertionResult cardsMatchView(OstrelManualPages& pages)
{
    auto& viewport = pages.scroller();
    // A card counts as in view if it meets the visible area widened above and below by
    // inViewMargin.
    const auto view = viewport.getViewArea().expanded(0, OstrelManualPages::inViewMargin);
    int lastBottom = -1;
    for (const auto& id : pages.rowIDs())
    {
        const auto bounds = *pages.rowBounds(id);
        // Rows with no height are hidden by the search and are skipped, so the shown rows must sit
        // exactly 14 apart.
        if (bounds.getHeight() > 0)
        {
            if (lastBottom >= 0 && bounds.getY() != lastBottom + 14)
                return ::testing::AssertionFailure() << id << " is not 14 below the row above";
            lastBottom = bounds.getBottom();
        }
        auto* made = pages.row(id);
        // Only ids starting with e are entry cards, and the view rule is checked for them alone.
        const bool card = id.startsWith("e");
        if (!card) continue;
        // Being made must match meeting the widened view both ways: no card missing while in view,
        // and none made while out of it.
        if (bounds.intersects(view) != (made != nullptr))
            return ::testing::AssertionFailure()
                   << id << (made ? " is made out of view" : " is in view, not made");
        if (made != nullptr && made->getBounds() != bounds)
            return ::testing::AssertionFailure() << id << " stands at " << made->getBounds().toString()
                                                 << ", its row at " << bounds.toString();
    }
    return ::testing::AssertionSuccess();
}

TEST_F(PagesFixture, ALongBookBuildsOnlyTheCardsInView)
{
    make(longBook());
    EXPECT_LT(figureAsked.size(), 40u) << "opening builds the cards in view";
    EXPECT_TRUE(cardsMatchView(*pages));
    figureAsked.clear();
    pages->setQuery("filter");
    EXPECT_LT(figureAsked.size(), 40u) << "a keystroke builds the cards in view";
    EXPECT_TRUE(cardsMatchView(*pages));
    pages->setQuery({});
    pages->jumpTo("e9-29", false); // the last card: every card above it measured, it stands at the top
    EXPECT_TRUE(cardsMatchView(*pages));
    // The view sits at the last card's top unless that would scroll past the end; then it rests at
    // the bottom.
    EXPECT_EQ(
        pages->scroller().getViewPositionY(),
        std::min(pages->rowBounds("e9-29")->getY(),
                 pages->scroller().getViewedComponent()->getHeight() - pages->scroller().getViewHeight()));
}

// A keystroke makes no row it keeps: the cards in view stay the same components, laid out
// once, and only mark the new hits; the group headers and the opening's blocks are kept too.
TEST_F(PagesFixture, AKeystrokeRemakesNoRowItKeeps)
{
    make(longBook());
    auto* top = pages->row("manual-top");
    auto* header = pages->row("group-1");
    ASSERT_TRUE(top != nullptr && header != nullptr);
    pages->setQuery("fil");
    // rows() lists the components actually made, kept to compare after the next keystroke.
    const auto madeForFil = pages->rows();
    ASSERT_GT(madeForFil.size(), 3u);
    EXPECT_EQ(pages->row("group-1"), header);
    const auto cardsMade = figureAsked.size();

    pages->setQuery("filt"); // the same entries match
    EXPECT_EQ(figureAsked.size(), cardsMade) << "no card made for a keystroke over cards in view";
    EXPECT_EQ(pages->rows(), madeForFil);
    // e0-1 is odd, so it is titled Filter, and its body ends in filter, giving one body hit of
    // length 4 for filt.
    auto* card = dynamic_cast<OstrelManualEntry*>(pages->row("e0-1"));
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->needle(), "filt");
    const auto& body = card->paragraphs().at(0);
    ASSERT_EQ(body.hits().size(), 1u);
    EXPECT_EQ(body.hits()[0].getLength(), 4);
    EXPECT_TRUE(cardsMatchView(*pages));

    // Clearing the query brings back the same opening and header components, and the front is
    // never built again.
    pages->setQuery({});
    EXPECT_EQ(pages->row("manual-top"), top);
    EXPECT_EQ(pages->row("group-1"), header);
    EXPECT_EQ(frontBuilt, 1);
    EXPECT_EQ(figureAsked.size(), cardsMade) << "the plain book's cards in view were made already";
    EXPECT_TRUE(dynamic_cast<OstrelManualEntry*>(pages->row("e0-1"))->needle().isEmpty());
}

// Made before it has a size, the column lays nothing out (a layout at no width measures every
// word on a line of its own) until it is given its width.
TEST_F(PagesFixture, NothingIsLaidOutBeforeTheColumnHasAWidth)
{
    make(longBook(), "Q-51", false);
    pages->setQuery("filter");
    pages->setQuery({});
    test::pumpMessages(50); // the idle measuring waits for a width too
    for (const auto& id : pages->rowIDs())
        EXPECT_TRUE(pages->rowBounds(id)->isEmpty()) << id;
    EXPECT_TRUE(figureAsked.empty()) << "no card made to measure";
    // Once sized, the column lays out at 688 and makes the cards in view.
    pages->setSize(760, 600);
    EXPECT_EQ(pages->rowBounds("manual-top")->getWidth(), 720 - 32);
    EXPECT_TRUE(cardsMatchView(*pages));
}

TEST_F(PagesFixture, RandomWalkKeepsTheCardsInViewTrue)
{
    for (const unsigned seed : {1u, 2u, 3u, 4u})
    {
        make(longBook());
        // The seed fixes the walk, and the log string records each step so a failure can be
        // replayed.
        std::mt19937 random(seed);
        std::string walk;
        const char* queries[] = {"", "filter", "drive", "fil", "x", "zzz", " drive "};
        for (int step = 0; step < 40; ++step)
        {
            // Each step picks one of four moves: a query, a scroll to at most 20000, a resize to
            // 400–899 by 300–799, or idle pumping.
            switch (random() % 4)
            {
            case 0:
            {
                const char* q = queries[random() % 7];
                walk += std::string("query '") + q + "'; ";
                pages->setQuery(q);
                break;
            }
            case 1:
            {
                const int y = static_cast<int>(random() % 20000);
                walk += "scroll " + std::to_string(y) + "; ";
                pages->scroller().setViewPosition(0, y);
                break;
            }
            case 2:
            {
                const int w = 400 + static_cast<int>(random() % 500),
                          h = 300 + static_cast<int>(random() % 500);
                walk += "size " + std::to_string(w) + "x" + std::to_string(h) + "; ";
                pages->setSize(w, h);
                break;
            }
            default:
                walk += "idle; ";
                test::pumpMessages(20); // the idle measuring moves rows below and above
                break;
            }
            const auto check = cardsMatchView(*pages);
            ASSERT_TRUE(check) << "seed " << seed << ": after " << walk;
        }
    }
}

TEST(OstrelVersionLine, ReadsPlateVersionAndBuild)
{
    // The plate leads the shown text. The rest is the version and the build joined by the same
    // separator, and the build part must not be empty.
    OstrelVersionLine line("Q-51");
    const auto text = line.shown();
    EXPECT_TRUE(text.startsWith(juce::String::fromUTF8("Q-51 \xC2\xB7 VERSION "))) << text;
    EXPECT_TRUE(text.contains(juce::String::fromUTF8(" \xC2\xB7 BUILD "))) << text;
    EXPECT_FALSE(text.endsWith("BUILD ")) << text;
    EXPECT_EQ(OstrelVersionLine::text(),
              text.fromFirstOccurrenceOf(juce::String::fromUTF8(" \xC2\xB7 "), false, false));
    // The title uses a comma in place of the separator and lower-cases the version text.
    EXPECT_EQ(line.getTitle(), "Q-51, " + OstrelVersionLine::text().toLowerCase());
}

TEST(OstrelManualEmptyResult, CapitalisesEachWord)
{
    // Each space-separated word gets an upper-case first letter and a lower-case rest, as Q-51 and
    // Deck show.
    EXPECT_EQ(OstrelManualEmptyResult::capitalised("SPLICE, ARP, TAPE"), "Splice, Arp, Tape");
    EXPECT_EQ(OstrelManualEmptyResult::capitalised("q-51 the DECK"), "Q-51 The Deck");
}

} // namespace
} // namespace q51
