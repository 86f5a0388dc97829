#include "ui/overlays/LibraryOverlay.h"

#include <algorithm>
#include <clocale>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <ctime>

#include "UiPanelFixture.h"
#include "app/SynthController.h"
#include "core/FactoryPatches.h"
#include "platform/SettingsSuite.h"
#include "ui/overlays/LibraryList.h"

namespace q51::test
{
namespace
{

TEST(LibraryFolds, SplitToggleSortAndKeepUnknownPieces)
{
    using Set = std::set<std::string>;
    EXPECT_EQ(LibraryOverlay::foldedGroups(""), Set{});
    EXPECT_EQ(LibraryOverlay::foldedGroups("BASS,,USER"), (Set{"BASS", "USER"}));
    EXPECT_EQ(LibraryOverlay::foldedGroups(",LEAD,"), Set{"LEAD"});

    const struct
    {
        const char* before;
        const char* toggle;
        const char* after;
    } cases[] = {
        {"", "USER", "USER"},
        {"USER", "BASS", "BASS,USER"},
        {"BASS,,USER", "LEAD", "BASS,LEAD,USER"},
        {"BASS,LEAD,USER", "BASS", "LEAD,USER"},
        {"LEAD,USER", "LEAD", "USER"},
        {"USER", "USER", ""},
        {"ODD,USER", "USER", "ODD"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LibraryOverlay::toggledFolded(c.before, c.toggle), c.after)
            << c.before << " + " << c.toggle;
}

TEST(LibraryDates, ShortLocalDateUnderTheTimeZone)
{
    // The user's date format is read without touching the process's locale (a host's).
    const std::string processLocale = std::setlocale(LC_ALL, nullptr);
    const char* old = std::getenv("TZ");
    const std::string saved = old ? old : "";
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    EXPECT_EQ(LibraryOverlay::savedDateText(std::nullopt), "");
    EXPECT_EQ(LibraryOverlay::savedDateText(1781611200.0), "06/16/26"); // 2026-06-16 12:00 UTC
    ::setenv("TZ", "Pacific/Kiritimati", 1);                            // UTC+14: the next day
    ::tzset();
    EXPECT_EQ(LibraryOverlay::savedDateText(1781611200.0), "06/17/26");
    if (old)
        ::setenv("TZ", saved.c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();
    EXPECT_EQ(std::setlocale(LC_ALL, nullptr), processLocale);
}

class LibraryOverlayTest : public UiPanelTest
{
protected:
    void SetUp() override
    {
        make();
        synth().setShowLibrary(true);
    }
    std::unique_ptr<LibraryOverlay> overlay()
    {
        auto o = std::make_unique<LibraryOverlay>(synth(), *standard);
        laidOut(*o, 1224, 676);
        return o;
    }
    void save(const std::string& name)
    {
        synth().setSaveName(name);
        synth().saveCurrentPatch();
    }
    // Rows listed (made or not) of user or factory patches.
    static int rowsOf(const LibraryList& list, bool user)
    {
        int n = 0;
        for (const auto& item : list.listed())
            n += item.user() == user;
        return n;
    }
};

TEST_F(LibraryOverlayTest, EmptyLibraryHasNoSendAllAndFactoryGroupsAreListed)
{
    auto o = overlay();
    EXPECT_FALSE(o->sendAllButton()->isVisible());
    EXPECT_EQ(rowsOf(o->list(), true), 0);
    EXPECT_EQ(rowsOf(o->list(), false), static_cast<int>(factoryPatches().patches.size()));
    EXPECT_LE(o->panel().getWidth(), LibraryOverlay::maxPanelWidth);
    EXPECT_LE(o->panel().getHeight(), LibraryOverlay::maxPanelHeight);
    savePng(paintToImage(*o), "library-empty");
}

TEST_F(LibraryOverlayTest, FoldingHidesRowsAndIsRemembered)
{
    save("MINE");
    auto o = overlay();
    EXPECT_TRUE(o->sendAllButton()->isVisible());
    EXPECT_EQ(rowsOf(o->list(), true), 1);
    const int factory = rowsOf(o->list(), false);
    const int bass = static_cast<int>(factoryPatchesInCategory("BASS").size());

    o->list().groupHeader("USER")->triggerClick();
    ASSERT_TRUE(pumpUntil([&] { return rowsOf(o->list(), true) == 0; }));
    o->list().groupHeader("BASS")->triggerClick();
    ASSERT_TRUE(pumpUntil([&] { return rowsOf(o->list(), false) == factory - bass; }));
    EXPECT_EQ(standard->string(LibraryOverlay::foldedKey), "BASS,USER");

    auto again = overlay(); // a new overlay reads the stored folds
    EXPECT_EQ(rowsOf(again->list(), true), 0);
    EXPECT_EQ(rowsOf(again->list(), false), factory - bass);
}

TEST_F(LibraryOverlayTest, AFoldGlidesWithAnEaseOutOfAThirdOfHalfASecond)
{
    auto o = overlay();
    auto& animator = juce::Desktop::getInstance().getAnimator();
    auto* lead = o->list().groupHeader("LEAD");
    const auto before = lead->getBounds();
    o->list().groupHeader("BASS")->triggerClick();
    ASSERT_TRUE(pumpUntil([&] { return standard->string(LibraryOverlay::foldedKey) == "BASS"; }));
    // The header under the folded group moves up, not at once: it passes through places between
    // where it stood and where it stops, always upwards, and stops there.
    EXPECT_TRUE(animator.isAnimating(lead));
    std::vector<int> path{lead->getY()};
    ASSERT_TRUE(pumpUntil(
        [&]
        {
            if (lead->getY() != path.back()) path.push_back(lead->getY());
            return !animator.isAnimating(lead);
        }));
    const int end = lead->getY();
    EXPECT_LT(end, before.getY());
    EXPECT_TRUE(std::is_sorted(path.rbegin(), path.rend())) << "it never moves back down";
    EXPECT_TRUE(std::any_of(path.begin(), path.end(), [&](int y) { return y < before.getY() && y > end; }))
        << "it jumped";
    EXPECT_FLOAT_EQ(lead->getAlpha(), 1.0f);
}

TEST_F(LibraryOverlayTest, LoadClosesDeleteRemovesCloseAndBackdropClose)
{
    save("FIRST");
    save("SECOND");
    auto o = overlay();
    ASSERT_EQ(rowsOf(o->list(), true), 2);
    const auto& rows = o->list().rows();
    tap(*o, *rows[0]->remove); // "SECOND", newest first
    ASSERT_TRUE(pumpUntil([&] { return synth().userLibrary().size() == 1; }));
    EXPECT_EQ(synth().userLibrary().front().name, "FIRST");
    o->refresh();
    EXPECT_EQ(rowsOf(o->list(), true), 1);

    const auto factoryRow = std::find_if(o->list().rows().begin(), o->list().rows().end(),
                                         [](const auto& r) { return !r->user; });
    ASSERT_NE(factoryRow, o->list().rows().end());
    const auto name = (*factoryRow)->patch.name;
    tap(*o, *(*factoryRow)->load);
    ASSERT_TRUE(pumpUntil([&] { return !synth().showLibrary(); }));
    EXPECT_EQ(synth().patch().name, name);

    synth().setShowLibrary(true);
    tap(*o, o->closeButton());
    ASSERT_TRUE(pumpUntil([&] { return !synth().showLibrary(); }));
    synth().setShowLibrary(true);
    click(*o, {3, 3});
    EXPECT_FALSE(synth().showLibrary());
}

TEST_F(LibraryOverlayTest, CloudResultsShowInTheNoteAndReachNothingAfterClosing)
{
    save("ONE");
    settle(); // the save's silent cloud copy
    auto o = overlay();
    tap(*o, *o->sendAllButton());
    ASSERT_TRUE(pumpUntil([&] { return o->note().isNotEmpty(); }));
    EXPECT_EQ(o->note(), juce::String::fromUTF8("SENDING\u2026"));
    settle();
    EXPECT_EQ(o->note(), "ALL 1 ALREADY ON THE SHELF");

    o.reset();

    // An overlay closed before the answer comes, and a new one in its very place: an answer that
    // still reached the closed one would land in the new one.
    auto place = std::make_unique<std::byte[]>(sizeof(LibraryOverlay));
    auto* closed = new (place.get()) LibraryOverlay(synth(), *standard);
    laidOut(*closed, 1224, 676);
    tap(*closed, *closed->list().rows()[0]->cloud);
    ASSERT_TRUE(pumpUntil([&] { return closed->note() == juce::String::fromUTF8("FILING\u2026"); }));
    closed->~LibraryOverlay();
    auto* next = new (place.get()) LibraryOverlay(synth(), *standard);
    laidOut(*next, 1224, 676);
    std::string later;
    synth().fileToICloud(synth().patch(), [&](std::string text) { later = std::move(text); });
    settle(); // both answers in, in order
    EXPECT_FALSE(later.empty()) << "the answers came";
    EXPECT_TRUE(next->note().isEmpty()) << next->note();
    next->~LibraryOverlay();
}

} // namespace
} // namespace q51::test
