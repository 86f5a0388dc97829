/*
 * Checks ChangeRelay, which listens to an Observable and turns its change notices into one
 * deferred callback on the message loop. Also checks JuceMainThread's posted tasks, repeating
 * timers and clock. Tests pump the loop through the test helpers and count how often callbacks
 * run.
 */
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "ui/support/ChangeRelay.h"
#include "ui/support/JuceMainThread.h"

namespace q51
{
namespace
{

TEST(ChangeRelay, ABurstOfChangesIsOneCallOnALaterTurn)
{
    Observable model;
    int calls = 0;
    ChangeRelay relay(model, [&] { ++calls; });
    // Fifty notices in one turn make no call at once and, once pumped, exactly one; twenty more
    // turns add none.
    for (int i = 0; i < 50; ++i)
        model.sendChange();
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(test::pumpUntil([&] { return calls > 0; }));
    test::pumpMessages(20);
    EXPECT_EQ(calls, 1);
    model.sendChange();
    // flush() runs a pending call at once, without pumping.
    relay.flush();
    EXPECT_EQ(calls, 2);
}

TEST(ChangeRelay, DestroyedRelayCancelsItsPendingCall)
{
    Observable model;
    int calls = 0;
    {
        // The relay dies before the loop turns, so its pending call never runs and it no longer
        // listens to the model.
        ChangeRelay relay(model, [&] { ++calls; });
        model.sendChange();
    }
    test::pumpMessages(30);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(model.listenerCount(), 0u);
}

TEST(JuceMainThread, PostedTasksRunInOrderAndTimersRepeatUntilDropped)
{
    JuceMainThread main;
    std::vector<int> order;
    // Posts run in the order made, before the timer's second tick is seen.
    for (int i = 0; i < 3; ++i)
        main.post([&order, i] { order.push_back(i); });
    int ticks = 0;
    auto timer = main.startTimer(std::chrono::milliseconds(5), [&] { ++ticks; });
    EXPECT_TRUE(test::pumpUntil([&] { return ticks >= 2; }));
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
    // Dropping the handle stops the ticks, and now() keeps advancing.
    timer.reset();
    const int stopped = ticks;
    test::pumpMessages(30);
    EXPECT_EQ(ticks, stopped);
    const double t0 = main.now();
    test::pumpMessages(20);
    EXPECT_GT(main.now(), t0);
}

} // namespace
} // namespace q51
