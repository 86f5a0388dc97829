/*
 * Tests the manual's discovery mark and the sheet that shows the manual over the editor.
 * MarkFixture builds marks on a wordmark component with the stored settings, an open callback that
 * records the hand-moved clock, and that clock as the time source; at() then steps time. The mark
 * tests cover the found flag and how it persists, and the delayed, one-shot opening after
 * postOpenManual. SheetFixture drives UserManualSheet::follow, which makes or drops the sheet to
 * match the controller's show flag, and then closes the sheet by each of its routes.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "UiTestSupport.h"
#include "ui/manual/OstrelManualMark.h"
#include "ui/manual/UserManualView.h"

namespace q51
{
namespace
{
using test::pumpMessages;
using test::pumpUntil;

// The marks run on a clock the test moves by hand; the message loop is pumped only to let their
// timer look at it.
struct MarkFixture : test::UiControllerFixture
{
    juce::Component wordmark;
    int opens = 0;
    std::vector<double> openedAt;
    // The clock starts at 1000 ms, so a notification posted straight away falls due at 1300.
    std::atomic<double> now{1000.0}; // ms

    std::unique_ptr<OstrelManualMark> mark(bool withOpen = true)
    {
        return std::make_unique<OstrelManualMark>(wordmark, *standard,
                                                  withOpen ? std::function<void()>(
                                                                 [this]
                                                                 {
                                                                     ++opens;
                                                                     openedAt.push_back(now.load());
                                                                 })
                                                           : std::function<void()>(),
                                                  [this] { return now.load(); });
    }
    // Moves the clock to `ms` and lets the marks' timer look: a probe timer of the same period,
    // started after it, has ticked twice, and JUCE fires timers in the order they fall due.
    void at(double ms)
    {
        now = ms;
        struct Probe final : juce::Timer
        {
            int ticks = 0;
            void timerCallback() override { ++ticks; }
        } probe;
        probe.startTimer(5);
        // An ASSERT here leaves only this helper on a timeout; gtest still records the failure
        // against the test.
        ASSERT_TRUE(pumpUntil([&] { return probe.ticks >= 2; }));
    }
};

TEST_F(MarkFixture, FoundOnlyWhenTheFlagTurnsTrueAndItStays)
{
    {
        auto m = mark();
        EXPECT_FALSE(m->found());
        m->update(true); // shown while the manual is already open: no change yet
        EXPECT_FALSE(m->found());
        m->update(false);
        EXPECT_FALSE(m->found());
        m->update(true);
        EXPECT_TRUE(m->found());
        m->update(false);
        EXPECT_TRUE(m->found());
    }
    auto again = mark(); // a relaunch reads the stored setting
    EXPECT_TRUE(again->found());
    // The found state is stored under foundKey, which is why a fresh mark starts out found.
    EXPECT_TRUE(standard->boolValue(OstrelManualMark::foundKey));
}

TEST_F(MarkFixture, NotificationOpensThreeTenthsOfASecondLater)
{
    auto m = mark();
    // The post comes from another thread and is joined, so it is queued before any pumping below.
    std::thread([] { OstrelManualMark::postOpenManual(); }).join(); // from any thread, at 1000 ms
    at(1299.0);
    EXPECT_EQ(opens, 0);
    // The clock is moved without at(), so the wait polls until the timer notices 1300 and opens
    // once.
    now = 1300.0;
    ASSERT_TRUE(pumpUntil([&] { return opens == 1; }, 5000));
    // The callback records the clock when it runs, so this shows the open happened at 1300.
    EXPECT_EQ(openedAt[0], 1300.0);
}

TEST_F(MarkFixture, EachNotificationOpensOnceAndAGoneMarkOpensNothing)
{
    auto m = mark();
    OstrelManualMark::postOpenManual(); // due at 1300
    at(1100.0);
    OstrelManualMark::postOpenManual(); // due at 1400
    at(1350.0);
    EXPECT_EQ(opens, 1) << "each call 0.3 s after its own notification";
    at(1399.0);
    EXPECT_EQ(opens, 1);
    now = 1400.0;
    ASSERT_TRUE(pumpUntil([&] { return opens == 2; }, 5000));
    at(2000.0);
    EXPECT_EQ(opens, 2) << "once each";

    // A notification still pending when its mark is destroyed opens nothing, even after its due
    // time.
    OstrelManualMark::postOpenManual();
    m.reset();
    at(3000.0);
    EXPECT_EQ(opens, 2);

    // A mark made without an open callback does nothing when a notification falls due.
    auto silent = mark(false);
    OstrelManualMark::postOpenManual();
    at(4000.0);
    EXPECT_EQ(opens, 2);
}

struct SheetFixture : test::UiControllerFixture
{
    juce::Component editor;
    std::unique_ptr<UserManualSheet> sheet;

    void SetUp() override
    {
        make();
        editor.setSize(1224, 676);
        editor.setVisible(true);
    }
    // follow fills or empties this fixture's unique_ptr to match the controller's show flag.
    void follow() { UserManualSheet::follow(editor, *controller, sheet); }
};

TEST_F(SheetFixture, FollowsTheControllerFlagOverTheWholeEditor)
{
    follow();
    EXPECT_EQ(sheet, nullptr);
    controller->setShowManual(true);
    follow();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->getBounds(), editor.getLocalBounds());
    // 676 × 0.97 is 655.72, which rounds to 656, so the panel spans 20 to 676 against the editor's
    // bottom edge.
    EXPECT_EQ(sheet->panelBounds().getHeight(), juce::roundToInt(676 * 0.97f));
    EXPECT_EQ(sheet->panelBounds().getBottom(), 676);
    auto* first = sheet.get();
    follow();
    EXPECT_EQ(sheet.get(), first) << "one sheet while the flag stays set";
    controller->setShowManual(false);
    follow();
    EXPECT_EQ(sheet, nullptr);
}

TEST_F(SheetFixture, ClosesByItsButtonEscapeOrAClickOutside)
{
    const auto open = [&]
    {
        controller->setShowManual(true);
        follow();
        sheet->view().pages().setQuery("filter");
    };
    open();
    test::click(editor, {10.0f, 300.0f}); // outside the page
    EXPECT_FALSE(controller->showManual());
    follow();

    open();
    test::click(editor, sheet->panelBounds().getCentre().toFloat()); // inside: stays
    EXPECT_TRUE(controller->showManual());
    sheet->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
    EXPECT_FALSE(controller->showManual());
    follow();

    open();
    auto& pages = sheet->view().pages();
    // The close button's bounds are in the pages' coordinates, so they are mapped into the
    // editor's before the click.
    const auto button = editor.getLocalArea(&pages, pages.closeButtonBounds()).getCentre().toFloat();
    test::click(editor, button);
    EXPECT_FALSE(controller->showManual());
    follow();
    open();
    // The point 6 below the panel's top edge is where the drag starts: a 30 pull is too short to
    // close, and 120 is enough.
    const auto strip = sheet->panelBounds().getCentre().withY(sheet->panelBounds().getY() + 6).toFloat();
    test::mouseDrag(editor, strip, strip.translated(0.0f, 30.0f));
    EXPECT_TRUE(controller->showManual()) << "a short pull keeps it";
    test::mouseDrag(editor, strip, strip.translated(0.0f, 120.0f));
    EXPECT_FALSE(controller->showManual());
    follow();

    open();
    // open() set the query just before this check; reopening after a close must start with an
    // empty one.
    EXPECT_EQ(sheet->view().pages().query(), "filter") << "a fresh sheet each time";
    controller->setShowManual(false);
    follow();
    controller->setShowManual(true);
    follow();
    EXPECT_TRUE(sheet->view().pages().query().isEmpty());
}

} // namespace
} // namespace q51
