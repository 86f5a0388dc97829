/*
 * Runs TapeCore's process and logNote on a render thread while a second thread keeps writing seek,
 * play and live requests and the main thread calls allocate, for 20 rounds. Afterwards the cap
 * must be 2000 and the head must lie between 0 and the total.
 */
#include "dsp/TapeCore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using q51::TapeCore;

// The render thread keeps processing while another thread allocates the ring and a third writes
// requests; under ThreadSanitizer any unpublished write to the ring shows up as a race.
TEST(TapeCoreThreads, AllocationWhileRenderingIsRaceFree)
{
    for (int round = 0; round < 20; ++round)
    {
        TapeCore tape(2, true);
        std::atomic<bool> stop{false};
        std::atomic<int> blocksAfterAllocation{0};

        std::thread render(
            [&]
            {
                std::vector<float> l(64, 0.5f), r(64, -0.5f);
                while (!stop.load())
                {
                    // The cap is read before the block, so the counter only grows for blocks that
                    // began with the ring in place; the main thread waits for 50 of these.
                    const bool allocated = tape.cap() > 0;
                    tape.process(l.data(), r.data(), 64);
                    tape.logNote(60, true);
                    if (allocated) blocksAfterAllocation.fetch_add(1);
                }
            });
        std::thread requests(
            [&]
            {
                for (int i = 0; !stop.load(); ++i)
                {
                    if (i % 3 == 0) tape.seekRequest = i % 50;
                    tape.playRequest = i % 2;
                    if (tape.reviewing.load()) tape.liveRequest = true;
                    std::this_thread::yield();
                }
            });

        std::this_thread::yield();
        tape.allocate(1000.0);
        while (blocksAfterAllocation.load() < 50)
            std::this_thread::yield();
        stop = true;
        render.join();
        requests.join();

        EXPECT_EQ(tape.cap(), 2000);
        EXPECT_GE(tape.head.load(), 0);
        EXPECT_LE(tape.head.load(), tape.total.load());
    }
}
