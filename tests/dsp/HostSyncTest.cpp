#include "dsp/HostSync.h"

#include <gtest/gtest.h>

#include <cmath>

using q51::HostSync;

namespace
{

TEST(HostSync, ACorrectionWeighsLessTheLongerTheClockHasHeldUpToAFloor)
{
    struct Case
    {
        int lockedBlocks; // blocks on time before the one that is off
        double weight;    // of the error in the position taken
    };
    const Case cases[] = {{0, 1.0 / 2.0}, {10, 1.0 / 12.0}, {47, 1.0 / 49.0}, {60, 0.02}};
    const int block = 480; // 0.08 steps a block at 120 BPM and 48 kHz
    for (const Case& c : cases)
    {
        HostSync host;
        host.prepare(48000.0f);
        EXPECT_FALSE(host.sync(true, block, 120.0f, 0.0).has_value()); // synchronises from the second block
        auto at = host.sync(true, block, 120.0f, 0.0);
        ASSERT_TRUE(at.has_value());
        EXPECT_TRUE(at->jump);
        for (int i = 0; i < c.lockedBlocks; ++i)
        {
            at = host.sync(true, block, 120.0f, (at->pos + 0.08) / 4.0);
            ASSERT_FALSE(at->jump);
        }
        const double expected = at->pos + 0.08;
        at = host.sync(true, block, 120.0f, (expected + 0.1) / 4.0);
        ASSERT_FALSE(at->jump);
        EXPECT_EQ(host.locked(), c.lockedBlocks + 1);
        EXPECT_NEAR(at->pos, expected + 0.1 * c.weight, 1e-9) << c.lockedBlocks;
        EXPECT_DOUBLE_EQ(host.pos(), at->pos);
    }
}

TEST(HostSync, AStopOrAPositionThatIsNoNumberLosesTheLock)
{
    struct Case
    {
        bool moving;
        double beat;
        bool nextMovingBlockSyncs; // a stop needs two moving blocks again
    };
    const Case cases[] = {{false, 0.5, false}, {true, std::nan(""), true}};
    for (const Case& c : cases)
    {
        HostSync host;
        host.sync(true, 256, 120.0f, 0.0);
        ASSERT_TRUE(host.sync(true, 256, 120.0f, 0.0).has_value());
        ASSERT_TRUE(host.moving());
        EXPECT_FALSE(host.sync(c.moving, 256, 120.0f, c.beat).has_value()) << c.moving;
        EXPECT_FALSE(host.moving()) << c.moving;
        const auto next = host.sync(true, 256, 120.0f, 1.0);
        EXPECT_EQ(next.has_value(), c.nextMovingBlockSyncs) << c.moving;
        if (next)
        {
            EXPECT_TRUE(next->jump); // from nowhere: a jump
        }
    }
}

} // namespace
