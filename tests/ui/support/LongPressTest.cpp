/*
 * Exercises a long-press detector whose timer runs on a ManualMainThread, where time moves only
 * when `advance` is called, so each case can press, drag, cancel and wait at exact instants. The
 * fixture holds the detector in an optional so a test can destroy it while a press is still timed.
 * After every scenario the test reads `held`, `moved` and `pending` alongside the count of hold
 * callbacks.
 */
#include <gtest/gtest.h>

#include <optional>

#include "app/ManualMainThread.h"
#include "ui/support/LongPress.h"

namespace q51
{
namespace
{

using namespace std::chrono_literals;

struct LongPressFixture
{
    ManualMainThread main;
    int holds = 0;
    // The last argument acts as the movement slop in the cases below: an offset of (6, 8) is
    // exactly 10 away and still fires, while (7, 8) is about 10.63 away and counts as a drag.
    std::optional<LongPress> press{std::in_place, main, 500ms, [this] { ++holds; }, 10.0f};
};

TEST(LongPress, FiresOnceWhenHeldStillForItsTimeAndNotForAShorterPressOrADrag)
{
    struct Case
    {
        const char* what;
        juce::Point<float> dragTo; // where the press is after 100 ms
        std::chrono::milliseconds releasedAfter;
        int holds;
        bool moved;
    };
    const Case cases[] = {
        {"held still", {0, 0}, 2000ms, 1, false},
        {"released at 490 ms", {0, 0}, 490ms, 0, false},
        {"wobbling within the slop", {6, 8}, 2000ms, 1, false},
        {"dragged beyond the slop", {7, 8}, 2000ms, 0, true},
    };
    for (const auto& c : cases)
    {
        LongPressFixture f;
        f.press->press({20, 20});
        f.main.advance(100ms);
        f.press->drag(juce::Point<float>(20, 20) + c.dragTo);
        // Takes off the 100 ms already waited, so `cancel` lands `releasedAfter` after the press:
        // for 490 ms that is 390 ms more, 10 ms short of the 500 ms threshold.
        f.main.advance(c.releasedAfter - 100ms);
        f.press->cancel();
        // Waiting well past the threshold after `cancel` shows that a cancelled press never fires
        // late.
        f.main.advance(1000ms);
        EXPECT_EQ(f.holds, c.holds) << c.what;
        EXPECT_EQ(f.press->held(), c.holds == 1) << c.what;
        EXPECT_EQ(f.press->moved(), c.moved) << c.what;
        EXPECT_FALSE(f.press->pending()) << c.what;
    }
}

TEST(LongPress, EachPressIsTimedFromItsOwnStart)
{
    LongPressFixture f;
    f.press->press({0, 0});
    f.main.advance(400ms);
    f.press->cancel();
    f.press->press({0, 0});
    f.main.advance(499ms);
    EXPECT_EQ(f.holds, 0);
    f.main.advance(1ms);
    EXPECT_EQ(f.holds, 1);

    f.press->press({0, 0});
    EXPECT_FALSE(f.press->held()) << "a new press starts unheld";
    f.main.advance(2000ms);
    EXPECT_EQ(f.holds, 2) << "once per press";
}

TEST(LongPress, AGestureThatGoesMidPressFiresNothing)
{
    LongPressFixture f;
    f.press->press({0, 0});
    f.main.advance(300ms);
    // Destroying the detector while its timer is pending must drop the callback; `runPending`
    // flushes whatever was still queued, and `holds` must stay 0.
    f.press.reset();
    f.main.advance(1000ms);
    f.main.runPending();
    EXPECT_EQ(f.holds, 0);
}

} // namespace
} // namespace q51
