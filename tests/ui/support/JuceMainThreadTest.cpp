/*
 * Covers two JuceMainThread edge cases: a repeating timer whose own tick destroys its handle, and
 * tasks posted from another thread.
 */
#include "ui/support/JuceMainThread.h"

#include <gtest/gtest.h>

#include <thread>

#include "UiTestSupport.h"

namespace q51
{
namespace
{
using namespace std::chrono_literals;

TEST(JuceMainThread, ATickMayDropItsOwnTimer)
{
    JuceMainThread main;
    int ticks = 0;
    std::unique_ptr<RepeatingTimer> timer;
    // A one-shot: the tick drops the handle, then still uses what it captured.
    auto counter = std::make_shared<int>(0);
    // The tick resets the only handle, then still touches its captures. Exactly one tick runs and
    // the shared counter reads 1, so dropping the handle mid-tick stops later ticks without
    // cutting short the running one.
    timer = main.startTimer(5ms,
                            [&timer, &ticks, counter]
                            {
                                timer.reset();
                                ++*counter;
                                ++ticks;
                            });
    EXPECT_TRUE(test::pumpUntil([&] { return ticks > 0; }));
    test::pumpMessages(40);
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(*counter, 1);
}

TEST(JuceMainThread, PostsFromOtherThreadsRunOnTheMessageThreadInOrder)
{
    JuceMainThread main;
    std::vector<int> order;
    std::thread worker(
        [&]
        {
            for (int i = 0; i < 20; ++i)
                main.post([&order, i] { order.push_back(i); });
        });
    // All 20 posts are queued before any pumping, then must run on the message thread in posting
    // order.
    worker.join();
    EXPECT_TRUE(test::pumpUntil([&] { return order.size() == 20; }));
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(order[static_cast<std::size_t>(i)], i);
    EXPECT_GT(main.now(), 0.0);
}

} // namespace
} // namespace q51
