// A settings suite whose file another process keeps locked: writes are handed to the suite's
// writer thread in order, the suite reads its own writes, and what follows a write waits for it.
#include "platform/SettingsSuite.h"

#include "PlatformTestSupport.h"
#include "support/SettingsLock.h"

#include <atomic>
#include <thread>

using namespace q51;

using q51::test::SettingsLock;

class SettingsSuiteLockThreadsTest : public q51::test::TempHome
{
};

TEST_F(SettingsSuiteLockThreadsTest, WritesBehindAnotherProcessesLockLandInOrderOnceItGoes)
{
    SettingsSuite ours(SettingsSuite::groupFile());
    SettingsSuite theirs(SettingsSuite::groupFile());
    ASSERT_TRUE(ours.set("a", 0));
    ASSERT_TRUE(ours.set("gone", 1));

    SettingsLock lock(SettingsSuite::groupFile());
    ASSERT_TRUE(lock.locked());
    // Each returns after a bounded wait, the value handed to the writer thread.
    EXPECT_TRUE(ours.set("a", 1));
    EXPECT_TRUE(ours.hasWaitingWrites());
    EXPECT_TRUE(ours.set("b", 2));
    EXPECT_TRUE(ours.remove("gone"));
    EXPECT_TRUE(ours.set("a", 3));
    std::atomic<int> seenByOthers{-1};
    ours.afterWrites([&] { seenByOthers = int(theirs.integerValue("a")); });

    // This suite reads its own word at once; the others still read the file as it was.
    EXPECT_EQ(ours.get("a"), SettingsValue(3));
    EXPECT_EQ(ours.get("b"), SettingsValue(2));
    EXPECT_FALSE(ours.contains("gone"));
    EXPECT_EQ(ours.keys(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(theirs.get("a"), SettingsValue(0));
    EXPECT_FALSE(theirs.contains("b"));
    EXPECT_EQ(seenByOthers, -1) << "the task waits for the writes before it";

    lock.release();
    ours.waitForWrites();
    EXPECT_FALSE(ours.hasWaitingWrites());
    EXPECT_EQ(seenByOthers, 3);
    EXPECT_EQ(theirs.get("a"), SettingsValue(3));
    EXPECT_EQ(theirs.get("b"), SettingsValue(2));
    EXPECT_FALSE(theirs.contains("gone"));
    // With nothing waiting, writes and tasks are direct again.
    bool ranHere = false;
    EXPECT_TRUE(ours.set("c", 4));
    ours.afterWrites([&] { ranHere = true; });
    EXPECT_TRUE(ranHere);
    EXPECT_EQ(theirs.get("c"), SettingsValue(4));
}

TEST_F(SettingsSuiteLockThreadsTest, BackgroundWritesNeverWaitAndSignalOnceTheirLastValueLands)
{
    SettingsSuite ours(SettingsSuite::groupFile());
    SettingsSuite theirs(SettingsSuite::groupFile());
    ASSERT_TRUE(ours.set("drag", 0));
    std::atomic<int> signals{0};
    std::atomic<int> seenAtSignal{-1};
    auto signal = [&]
    {
        seenAtSignal = int(theirs.integerValue("drag"));
        ++signals;
    };

    SettingsLock lock(SettingsSuite::groupFile());
    ASSERT_TRUE(lock.locked());
    // What a call costs its caller while the lock is held is measured in bench/SettingsBench.
    for (int i = 1; i <= 20; ++i)
        ours.setInBackground("drag", SettingsValue(i), signal);
    ours.setInBackground("other", SettingsValue(7), {});
    EXPECT_TRUE(ours.set("later", 1)) << "a plain write queues behind them";
    EXPECT_EQ(ours.get("drag"), SettingsValue(20));
    EXPECT_EQ(theirs.get("drag"), SettingsValue(0));
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(signals, 0) << "nothing is signalled before it is stored";

    lock.release();
    ours.waitForWrites();
    // The first may already be landing when the others come; those it had not reached went as one.
    EXPECT_GE(signals, 1);
    EXPECT_LE(signals, 2);
    EXPECT_EQ(seenAtSignal, 20);
    const int landedSignals = signals;
    EXPECT_EQ(theirs.get("other"), SettingsValue(7));
    EXPECT_EQ(theirs.get("later"), SettingsValue(1));

    // With the file free, each lands and signals in turn.
    ours.setInBackground("drag", SettingsValue(21), signal);
    ours.waitForWrites();
    EXPECT_EQ(signals, landedSignals + 1);
    EXPECT_EQ(seenAtSignal, 21);
}

TEST_F(SettingsSuiteLockThreadsTest, ASuiteClosedWhileWritesWaitStoresThemWhenTheLockGoes)
{
    {
        SettingsSuite maker(SettingsSuite::groupFile()); // makes the file for the lock holder
    }
    auto lock = std::make_unique<SettingsLock>(SettingsSuite::groupFile());
    ASSERT_TRUE(lock->locked());
    std::thread releaser(
        [&]
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            lock->release();
        });
    {
        SettingsSuite ours(SettingsSuite::groupFile());
        for (int i = 0; i < 20; ++i)
            EXPECT_TRUE(ours.set("drag", i));
        EXPECT_TRUE(ours.set("after", 1));
    }
    releaser.join();
    SettingsSuite reader(SettingsSuite::groupFile());
    EXPECT_EQ(reader.get("drag"), SettingsValue(19));
    EXPECT_EQ(reader.get("after"), SettingsValue(1));
}

TEST_F(SettingsSuiteLockThreadsTest, ManyWritesAreCopiedIntoTheDatabaseFileWithoutAnyConnectionClosing)
{
    SettingsSuite suite(SettingsSuite::groupFile());
    const auto file = SettingsSuite::groupFile();
    const auto before = std::filesystem::file_size(file);
    // Enough log pages to pass the checkpoint threshold several times.
    for (int i = 0; i < 3000; ++i)
        ASSERT_TRUE(suite.set("key." + std::to_string(i % 50), Bytes(3000, std::uint8_t(i))));
    EXPECT_TRUE(q51::test::eventually([&] { return std::filesystem::file_size(file) > before + 100'000; }));
    EXPECT_EQ(suite.data("key.49"), Bytes(3000, std::uint8_t(2999)));
}
