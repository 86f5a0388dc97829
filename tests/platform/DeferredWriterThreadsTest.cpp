/*
 * Exercises the deferred writer from several threads. Writes submitted under a key wait until a
 * delay runs out, a flush, an immediate submission or the writer's end, and never run two at once.
 * Log and Reports record under a mutex because the writer's thread appends while the test reads
 * from its own. An hour-long delay is used where only a flush or destruction should start writes,
 * and short delays where the timer itself is tested.
 */
#include "platform/DeferredWriter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

using namespace q51;
using namespace std::chrono_literals;

namespace
{
// What the writes did, in order, from the writer's thread.
struct Log
{
    std::mutex lock;
    std::vector<std::string> entries;
    DeferredWriter::Write write(std::string entry)
    {
        // The entry is moved into the closure, so each returned write appends its own text
        // whenever the writer runs it.
        return [this, entry = std::move(entry)]
        {
            std::lock_guard guard(lock);
            entries.push_back(entry);
        };
    }
    // Returns a copy taken under the lock, so the caller can compare it while the writer's thread
    // may still append.
    std::vector<std::string> taken()
    {
        std::lock_guard guard(lock);
        return entries;
    }
};

constexpr auto never = std::chrono::hours(1); // no write starts by the delay in these tests

TEST(DeferredWriter, ARunOfOneKeyWritesItsLastValueOnceInItsFirstPlace)
{
    Log log;
    DeferredWriter writer(never);
    writer.submit("patterns", log.write("p1"));
    writer.submit("library", log.write("l1"));
    writer.submit("patterns", log.write("p2"));
    writer.submit("patterns", log.write("p3"));
    EXPECT_FALSE(writer.idle());
    writer.flush();
    EXPECT_TRUE(writer.idle());
    // p2 and p3 replace p1 under the same key, so only p3 runs, and it keeps p1's place ahead of
    // l1.
    EXPECT_EQ(log.taken(), (std::vector<std::string>{"p3", "l1"}));
}

TEST(DeferredWriter, WritesStartOnTheirOwnAfterTheDelay)
{
    Log log;
    std::promise<void> done;
    DeferredWriter writer(5ms);
    writer.submit("a", log.write("a"));
    writer.submit("b", [&] { done.set_value(); });
    done.get_future().wait(); // returns only because the delay ran out: nothing flushes
    // Both writes wait for the same delay; b signals instead of logging, and the test expects a to
    // have run before b did.
    EXPECT_EQ(log.taken(), (std::vector<std::string>{"a"}));
}

TEST(DeferredWriter, WhatWaitsLandsWhenTheWriterEnds)
{
    Log log;
    {
        DeferredWriter writer(never);
        writer.submit("a", log.write("a"));
        writer.submit("b", log.write("b"));
    }
    // Destroying the writer at the closing brace runs both waiting writes, though the hour-long
    // delay never passed.
    EXPECT_EQ(log.taken(), (std::vector<std::string>{"a", "b"}));
}

TEST(DeferredWriter, AWriteMaySubmitMoreAndFlushFromInsideReturns)
{
    Log log;
    DeferredWriter writer(never);
    writer.submit("first",
                  [&]
                  {
                      writer.flush(); // would wait for itself
                      writer.submit("second", log.write("second"));
                      log.write("first")();
                  });
    writer.flush();
    // The nested flush returns without waiting, and "second", submitted from inside, runs after
    // "first" is logged and before the outer flush returns.
    EXPECT_EQ(log.taken(), (std::vector<std::string>{"first", "second"}));
}

// What the writer's failure report was told, from the writer's thread.
struct Reports
{
    std::mutex lock;
    std::vector<WriteFailure> told;
    FailureReport report()
    {
        return [this](WriteFailure failure)
        {
            std::lock_guard guard(lock);
            told.push_back(failure);
        };
    }
    std::vector<WriteFailure> taken()
    {
        std::lock_guard guard(lock);
        return told;
    }
};

TEST(DeferredWriter, AWriteThatFailsOrThrowsIsReportedAndTheOthersStillRun)
{
    Log log;
    Reports reports;
    DeferredWriter writer(never, "test", reports.report());
    writer.submit("bad", [] { throw std::runtime_error("disk"); });
    writer.submit("full", [] { throw std::system_error(ENOSPC, std::generic_category()); });
    writer.submit("map", [] { std::map<std::string, int>().at("gone"); });
    writer.submitChecked("read-only", [] { return WriteFailure::readOnly; });
    writer.submitChecked("fine", [] { return WriteFailure::none; });
    writer.submit("good", log.write("good"));
    writer.flush();
    EXPECT_EQ(log.taken(), (std::vector<std::string>{"good"}));
    // A system_error carrying ENOSPC counts as disk full, while the runtime_error and the
    // out_of_range thrown by map::at count as other; the checked write returning none is no
    // failure, so four failures are counted.
    EXPECT_EQ(reports.taken(), (std::vector<WriteFailure>{WriteFailure::other, WriteFailure::diskFull,
                                                          WriteFailure::other, WriteFailure::readOnly}));
    EXPECT_EQ(writer.failedWrites(), 4);

    DeferredWriter unreported(never); // without a report the count still tells
    unreported.submit("bad", [] { throw std::runtime_error("disk"); });
    unreported.flush();
    EXPECT_EQ(unreported.failedWrites(), 1);
}

TEST(DeferredWriter, AWriteHandedOverNowStartsWithoutWaitingForTheDelay)
{
    Log log;
    std::promise<void> done;
    DeferredWriter writer(never);
    writer.submit("gathered", log.write("gathered"));
    writer.submit(
        "saved", [&] { done.set_value(); }, DeferredWriter::When::now);
    done.get_future().wait(); // returns only because the write started at once: nothing flushes
    EXPECT_EQ(log.taken(), (std::vector<std::string>{"gathered"})) << "what waited goes first, in line";
}

TEST(DeferredWriter, ABoundedFlushGivesUpOnAWriteThatHangsAndTheWriteStillLands)
{
    std::promise<void> release;
    auto released = release.get_future().share();
    std::atomic<bool> landed{false};
    DeferredWriter writer(never);
    writer.submit("stuck",
                  [&]
                  {
                      released.wait();
                      landed = true;
                  });
    // The write is blocked on the promise, so a 20 ms flush returns false before it lands; once
    // released, a long flush sees it finish.
    EXPECT_FALSE(writer.flush(20ms));
    EXPECT_FALSE(landed.load());
    release.set_value();
    EXPECT_TRUE(writer.flush(std::chrono::hours(1)));
    EXPECT_TRUE(landed.load());
}

TEST(DeferredWriter, ManyThreadsHandingOverNeverRunTwoWritesAtOnce)
{
    std::atomic<int> inside{0}, most{0}, runs{0};
    DeferredWriter writer(1ms);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(
            [&, t]
            {
                for (int i = 0; i < 200; ++i)
                    writer.submit("key" + std::to_string((t * 7 + i) % 5),
                                  [&]
                                  {
                                      // inside counts writes running at the same moment and most
                                      // keeps its peak; a peak of 1 shows no two writes
                                      // overlapped.
                                      const int n = ++inside;
                                      most = std::max(most.load(), n);
                                      ++runs;
                                      --inside;
                                  });
                writer.flush();
            });
    for (auto& thread : threads)
        thread.join();
    writer.flush();
    EXPECT_EQ(most.load(), 1);
    // Four threads submit 200 writes each over five keys, so runs lies between 5, one per key if
    // every run of a key merged, and 800, if none did.
    EXPECT_GE(runs.load(), 5);
    EXPECT_LE(runs.load(), 800);
}
} // namespace
