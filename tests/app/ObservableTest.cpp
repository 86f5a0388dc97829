/*
 * Tests Observable, whose sendChange calls listeners in subscription order. Each listener is tied
 * to a Subscription handle that removes it when reset, destroyed or replaced. A handle may outlive
 * its Observable, after which it reports inactive and reset does nothing.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/Observable.h"

namespace q51
{
namespace
{

TEST(Observable, CallsListenersInSubscriptionOrderUntilUnsubscribed)
{
    Observable o;
    std::vector<int> calls;
    auto a = o.subscribe([&] { calls.push_back(1); });
    auto b = o.subscribe([&] { calls.push_back(2); });
    o.sendChange();
    // Resetting b removes its listener before the second round, so the calls are 1, 2, 1.
    b.reset();
    o.sendChange();
    EXPECT_EQ(calls, (std::vector<int>{1, 2, 1}));
    EXPECT_EQ(o.listenerCount(), 1u);
}

TEST(Observable, DestroyedSubscriptionUnsubscribesAndMayOutliveTheObservable)
{
    int calls = 0;
    Observable::Subscription kept;
    {
        auto o = std::make_unique<Observable>();
        {
            auto s = o->subscribe([&] { ++calls; });
            o->sendChange();
        }
        // s left scope before this round, so calls stays at 1.
        o->sendChange();
        EXPECT_EQ(calls, 1);
        kept = o->subscribe([&] { ++calls; });
        EXPECT_TRUE(kept.active());
    }
    EXPECT_FALSE(kept.active());
    kept.reset(); // nothing to do, nothing to crash
}

TEST(Observable, ListenerRemovedDuringARoundIsNotCalledAndOneAddedWaitsForTheNext)
{
    Observable o;
    int first = 0, second = 0, added = 0;
    Observable::Subscription b, late;
    auto a = o.subscribe(
        [&]
        {
            ++first;
            // The first listener removes b before b's turn in the same round, so b is never
            // called. It also subscribes late, which is called only from the next round on; the
            // active check stops a second subscription then.
            b.reset();
            if (!late.active()) late = o.subscribe([&] { ++added; });
        });
    b = o.subscribe([&] { ++second; });
    o.sendChange();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    EXPECT_EQ(added, 0);
    o.sendChange();
    EXPECT_EQ(added, 1);
}

TEST(Observable, MovedSubscriptionKeepsTheListener)
{
    Observable o;
    int calls = 0;
    Observable::Subscription outer;
    {
        auto inner = o.subscribe([&] { ++calls; });
        // Moving the handle carries the listener, so inner's destruction afterwards removes
        // nothing.
        outer = std::move(inner);
    }
    o.sendChange();
    EXPECT_EQ(calls, 1);
}

} // namespace
} // namespace q51
