/*
 * Tests the library overlay. First come its static helpers, which parse and toggle the stored list
 * of folded groups and format a save date under the process's time zone. Then, on a fixture with
 * the library shown, the tests cover the listing, folding and its glide, the load, delete and
 * close actions, and the cloud notes. UI actions are taps and clicks whose effects are awaited by
 * pumping the main loop until the controller's state changes.
 */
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
    // The stored value is comma-separated; empty pieces drop out and names come back as a set.
    EXPECT_EQ(LibraryOverlay::foldedGroups(""), Set{});
    EXPECT_EQ(LibraryOverlay::foldedGroups("BASS,,USER"), (Set{"BASS", "USER"}));
    EXPECT_EQ(LibraryOverlay::foldedGroups(",LEAD,"), Set{"LEAD"});

    // Toggling adds a missing name or removes a present one, then writes the list back sorted and
    // comma-joined without empty pieces. An unknown name such as ODD is kept.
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
    // Records whether TZ was set at all, so it can be restored or unset afterwards.
    const char* old = std::getenv("TZ");
    const std::string saved = old ? old : "";
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    // No save time gives empty text.
    EXPECT_EQ(LibraryOverlay::savedDateText(std::nullopt), "");
    EXPECT_EQ(LibraryOverlay::savedDateText(1781611200.0), "06/16/26"); // 2026-06-16 12:00 UTC
    ::setenv("TZ", "Pacific/Kiritimati", 1);                            // UTC+14: the next day
    ::tzset();
    // The same instant reads a day later, so the text follows local time, not UTC.
    EXPECT_EQ(LibraryOverlay::savedDateText(1781611200.0), "06/17/26");
    // tzset runs again after restoring, so later tests see the caller's zone.
    if (old)
        ::setenv("TZ", saved.c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();
    EXPECT_EQ(std::setlocale(LC_ALL, nullptr), processLocale);
}

// SetUp shows the library. overlay() builds a fresh overlay laid out at 1224 by 676, so each call
// reads the stored settings anew. save() names the current patch and saves it to the user library.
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
        auto o = std::make_unique<LibraryOverlay>(context());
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
        // Each listed item adds 1 when its kind matches.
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
    // With no user patches, every factory patch has a row.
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
    // A header click takes effect through the event loop, so the test waits for it.
    ASSERT_TRUE(pumpUntil([&] { return rowsOf(o->list(), true) == 0; }));
    o->list().groupHeader("BASS")->triggerClick();
    ASSERT_TRUE(pumpUntil([&] { return rowsOf(o->list(), false) == factory - bass; }));
    // The list is stored sorted, with BASS before USER even though USER was folded first.
    EXPECT_EQ(standard->string(LibraryOverlay::foldedKey), "BASS,USER");

    auto again = overlay(); // a new overlay reads the stored folds
    EXPECT_EQ(rowsOf(again->list(), true), 0);
    EXPECT_EQ(rowsOf(again->list(), false), factory - bass);
}

TEST_F(LibraryOverlayTest, AFoldGlidesWithAnEaseOutOfAThirdOfHalfASecond)
{
    // An overlay built with BASS stored as folded gives LEAD's final position. The setting is then
    // cleared so the overlay under test starts unfolded.
    int end = 0; // where the header under BASS stands with BASS folded
    {
        standard->set(LibraryOverlay::foldedKey, SettingsValue(std::string("BASS")));
        end = overlay()->list().groupHeader("LEAD")->getY();
        standard->set(LibraryOverlay::foldedKey, SettingsValue(std::string()));
    }
    auto o = overlay();
    const auto& list = o->list();
    auto* lead = list.groupHeader("LEAD");
    const int start = lead->getY();
    ASSERT_LT(end, start);
    // Children that are neither rows nor headers: the pictures of rows fading out.
    const auto pictures = [&]
    {
        // Subtracts the rows, one header per factory category and one more child.
        return list.getNumChildComponents() -
               static_cast<int>(list.rows().size() + factoryCategories.size() + 1);
    };
    ASSERT_EQ(pictures(), 0);
    // Taken before folding so the end can check that the glide's timer is gone.
    const auto timers = main.timerCount();
    o->list().groupHeader("BASS")->triggerClick();
    ASSERT_TRUE(pumpUntil([&] { return standard->string(LibraryOverlay::foldedKey) == "BASS"; }));
    // The fold runs on the main thread's clock, which moves only here: frame by frame the header
    // under the folded group stands where an ease-out of 150 ms puts it, upwards all the way, and
    // stops in its place.
    EXPECT_EQ(lead->getY(), start) << "it jumped";
    EXPECT_TRUE(list.glides().isGliding(*lead));
    EXPECT_GT(pictures(), 0) << "the folded rows fade out in their place";
    const int frame = 16;
    // Steps of 16 ms while the glide runs, capped at ten fold lengths so a glide that never ends
    // cannot loop forever.
    for (int ms = frame; list.glides().running() && ms <= 10 * LibraryList::foldMilliseconds; ms += frame)
    {
        main.advance(std::chrono::milliseconds(frame));
        // For a 150 ms fold, at 48 ms t = 0.32 and eased = 1 - 0.68² ≈ 0.54, so LEAD has moved
        // about 54% of the way up.
        const double t = std::min(1.0, static_cast<double>(ms) / LibraryList::foldMilliseconds);
        const double eased = 1.0 - (1.0 - t) * (1.0 - t);
        // One pixel of slack because getY is an int.
        EXPECT_NEAR(lead->getY(), start + (end - start) * eased, 1.0) << ms << " ms in";
    }
    EXPECT_FALSE(list.glides().running()) << "it stops";
    EXPECT_EQ(lead->getY(), end);
    EXPECT_FLOAT_EQ(lead->getAlpha(), 1.0f);
    EXPECT_EQ(main.timerCount(), timers) << "no timer runs when nothing glides";
    for (const auto& patch : factoryPatchesInCategory("BASS"))
        for (const auto& row : list.rows())
            EXPECT_NE(row->patch.name, patch.name) << "a folded row stays";
    EXPECT_EQ(pictures(), 0) << "the faded pictures are gone";
}

TEST_F(LibraryOverlayTest, LoadClosesDeleteRemovesCloseAndBackdropClose)
{
    save("FIRST");
    save("SECOND");
    auto o = overlay();
    ASSERT_EQ(rowsOf(o->list(), true), 2);
    const auto& rows = o->list().rows();
    // User rows list newest first, so rows[0] holds SECOND.
    tap(*o, *rows[0]->remove); // "SECOND", newest first
    ASSERT_TRUE(pumpUntil([&] { return synth().userLibrary().size() == 1; }));
    EXPECT_EQ(synth().userLibrary().front().name, "FIRST");
    // refresh rebuilds the list after the deletion.
    o->refresh();
    EXPECT_EQ(rowsOf(o->list(), true), 1);

    const auto factoryRow = std::find_if(o->list().rows().begin(), o->list().rows().end(),
                                         [](const auto& r) { return !r->user; });
    ASSERT_NE(factoryRow, o->list().rows().end());
    const auto name = (*factoryRow)->patch.name;
    tap(*o, *(*factoryRow)->load);
    // Loading a factory patch closes the library and makes that patch current.
    ASSERT_TRUE(pumpUntil([&] { return !synth().showLibrary(); }));
    EXPECT_EQ(synth().patch().name, name);

    synth().setShowLibrary(true);
    tap(*o, o->closeButton());
    ASSERT_TRUE(pumpUntil([&] { return !synth().showLibrary(); }));
    synth().setShowLibrary(true);
    // A click at (3, 3) lands on the backdrop and closes the library at once, with no pumping.
    click(*o, {3, 3});
    EXPECT_FALSE(synth().showLibrary());
}

TEST_F(LibraryOverlayTest, CloudResultsShowInTheNoteAndReachNothingAfterClosing)
{
    save("ONE");
    settle(); // the save's silent cloud copy
    auto o = overlay();
    // SENDING… shows first, and the result comes after settling. The save had already been copied,
    // hence ALREADY ON THE SHELF.
    tap(*o, *o->sendAllButton());
    ASSERT_TRUE(pumpUntil([&] { return o->note().isNotEmpty(); }));
    EXPECT_EQ(o->note(), juce::String::fromUTF8("SENDING\u2026"));
    settle();
    EXPECT_EQ(o->note(), "ALL 1 ALREADY ON THE SHELF");

    o.reset();

    // An overlay closed before the answer comes, and a new one in its very place: an answer that
    // still reached the closed one would land in the new one.
    auto place = std::make_unique<std::byte[]>(sizeof(LibraryOverlay));
    auto* closed = new (place.get()) LibraryOverlay(context());
    laidOut(*closed, 1224, 676);
    tap(*closed, *closed->list().rows()[0]->cloud);
    ASSERT_TRUE(pumpUntil([&] { return closed->note() == juce::String::fromUTF8("FILING\u2026"); }));
    // The buffer only frees raw bytes, so each destructor is called by hand.
    closed->~LibraryOverlay();
    auto* next = new (place.get()) LibraryOverlay(context());
    laidOut(*next, 1224, 676);
    std::string later;
    // A later filing whose answer is caught shows that queued answers have been delivered once
    // settle returns.
    synth().fileToICloud(synth().patch(), [&](std::string text) { later = std::move(text); });
    settle(); // both answers in, in order
    EXPECT_FALSE(later.empty()) << "the answers came";
    EXPECT_TRUE(next->note().isEmpty()) << next->note();
    next->~LibraryOverlay();
}

} // namespace
} // namespace q51::test
