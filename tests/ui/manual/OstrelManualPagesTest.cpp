#include <gtest/gtest.h>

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
    for (int i = 0; i < 12; ++i)
        book.groups.back().entries.push_back(
            entry("z" + std::to_string(i), "Filler", {std::string(600, 'x')}));
    book.groups.back().entries.push_back(entry("z", "Zed", {"the end"}));
    book.colophon = "Closing\nwords";
    return book.numbered();
}

struct PagesFixture : ::testing::Test
{
    int closed = 0;
    int frontBuilt = 0;
    std::vector<std::string> figureAsked;
    std::unique_ptr<OstrelManualPages> pages;

    void make(OstrelManualBook book = smallBook(), juce::String plate = "Q-51")
    {
        OstrelManualPages::Contents contents{plate,
                                             UserManualView::ink(),
                                             "SPLICE, ARP, TAPE",
                                             {"a"},
                                             [this] { ++closed; },
                                             [this](OstrelManualPages::JumpTo)
                                             {
                                                 ++frontBuilt;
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
        pages->setSize(760, 600);
        pages->setVisible(true);
    }

    std::vector<std::string> rowIDs() const
    {
        std::vector<std::string> out;
        for (auto* r : pages->rows())
            out.push_back(r->getComponentID().toStdString());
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
    EXPECT_EQ(figureAsked.size(), 17u) << "the figure is asked for every entry row";
    auto* a = dynamic_cast<OstrelManualEntry*>(pages->row("a"));
    auto* b = dynamic_cast<OstrelManualEntry*>(pages->row("b"));
    ASSERT_TRUE(a && b);
    EXPECT_NE(a->figure(), nullptr);
    EXPECT_EQ(b->figure(), nullptr);
    // Rows keep 14 between them, inside a column of at most 720 less 16 on each side.
    EXPECT_EQ(pages->row("group-I")->getY(), pages->row("front")->getBottom() + 14);
    EXPECT_EQ(pages->row("a")->getWidth(), 720 - 32);
}

TEST_F(PagesFixture, SearchNarrowsToMatchingEntriesAndTheirGroups)
{
    make();
    pages->setQuery("  drive ");
    EXPECT_EQ(rowIDs(), (std::vector<std::string>{"group-I", "a", "c"}));
    EXPECT_EQ(pages->currentQuery().matchCount(smallBook()), 2);

    pages->setQuery("zzz");
    ASSERT_EQ(rowIDs(), (std::vector<std::string>{"manual-top"}));
    auto* empty = dynamic_cast<OstrelManualEmptyResult*>(pages->row("manual-top"));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->heading(),
              juce::String::fromUTF8("NOTHING IN THE BOOK SAYS \xE2\x80\x9CZZZ\xE2\x80\x9D"));
    EXPECT_EQ(empty->hint(), "Try a name off the faceplate: Splice, Arp, Tape.");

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
    pages->setQuery("zed");
    ASSERT_NE(pages->row("b"), nullptr);
    EXPECT_TRUE(pages->openLink("ostrelmanual://z"));
    EXPECT_TRUE(pages->query().isEmpty());
    ASSERT_NE(pages->row("manual-top"), nullptr) << "the whole book is back";
    const int target = std::min(pages->row("z")->getY(), pages->scroller().getViewedComponent()->getHeight() -
                                                             pages->scroller().getViewHeight());
    EXPECT_TRUE(test::pumpUntil([&] { return pages->scroller().getViewPositionY() == target; }, 2000));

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
    EXPECT_GE(pages->titleBounds().getWidth(), dashless);
}

TEST_F(PagesFixture, FallbackBookShowsThesisAndNothingToFind)
{
    make(OstrelManualBook::fallback());
    EXPECT_EQ(rowIDs(), (std::vector<std::string>{"manual-top", "front", "version-line"}));
    pages->setQuery("filter");
    EXPECT_EQ(rowIDs(), (std::vector<std::string>{"manual-top"}));
    EXPECT_NE(dynamic_cast<OstrelManualEmptyResult*>(pages->row("manual-top")), nullptr);
}

TEST(OstrelVersionLine, ReadsPlateVersionAndBuild)
{
    OstrelVersionLine line("Q-51");
    const auto text = line.shown();
    EXPECT_TRUE(text.startsWith(juce::String::fromUTF8("Q-51 \xC2\xB7 VERSION "))) << text;
    EXPECT_TRUE(text.contains(juce::String::fromUTF8(" \xC2\xB7 BUILD "))) << text;
    EXPECT_FALSE(text.endsWith("BUILD ")) << text;
    EXPECT_EQ(OstrelVersionLine::text(),
              text.fromFirstOccurrenceOf(juce::String::fromUTF8(" \xC2\xB7 "), false, false));
    EXPECT_EQ(line.getTitle(), "Q-51, " + OstrelVersionLine::text().toLowerCase());
}

TEST(OstrelManualEmptyResult, CapitalisesEachWord)
{
    EXPECT_EQ(OstrelManualEmptyResult::capitalised("SPLICE, ARP, TAPE"), "Splice, Arp, Tape");
    EXPECT_EQ(OstrelManualEmptyResult::capitalised("q-51 the DECK"), "Q-51 The Deck");
}

} // namespace
} // namespace q51
