// The panel's edits while another process holds the shared settings' lock: the edit returns at
// once, this process reads it, and the change signal goes out only once other processes can.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "ControllerFixture.h"
#include "platform/Notifier.h"
#include "support/SettingsLock.h"
#include "unit/SharedDefaults.h"

namespace q51
{
namespace
{
using test::ControllerTest;
using namespace std::chrono_literals;

TEST_F(ControllerTest, AnEditBehindAnotherProcessesLockIsSignalledOnceOthersCanReadIt)
{
    auto& c = make();
    // A second connection to the group file stands for another process: it sees only what has
    // reached the file, not this process's pending edits.
    SettingsSuite other(SettingsSuite::groupFile()); // another process's connection
    std::atomic<int> signals{0};
    std::atomic<int> signalsBeforeStored{0};
    auto observation = Notifier::observe(patchChangedNotificationName,
                                         [&]
                                         {
                                             // Runs on whichever thread posts the signal; a signal
                                             // that comes while `other` still can't read 0.42
                                             // counts as early.
                                             const auto stored = readCurrentPatch(other);
                                             if (!stored || std::abs(stored->vcfFreq - 0.42) > 1e-9)
                                                 ++signalsBeforeStored;
                                             ++signals;
                                         });
    ASSERT_TRUE(observation.active());
    {
        // While this lock is held the store can't write the group file, so the edits below must
        // return without waiting for it.
        test::SettingsLock lock(SettingsSuite::groupFile());
        ASSERT_TRUE(lock.locked());
        c.setParam("vcfFreq", 0.42);
        c.setParam("vcfFreq", 0.42);
        EXPECT_NEAR(readCurrentPatch(*shared)->vcfFreq, 0.42, 1e-9) << "this process reads its edit";
        EXPECT_FALSE(readCurrentPatch(other)) << "others read it once it is stored";
        // Gives any early signal time to arrive before the count is checked at zero.
        std::this_thread::sleep_for(50ms);
        EXPECT_EQ(signals, 0);
    }
    // With the lock gone the held write lands; the signal may still come later on another thread,
    // so it is polled for up to five seconds.
    shared->waitForWrites();
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (signals == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(2ms);
    EXPECT_GE(signals, 1);
    EXPECT_EQ(signalsBeforeStored, 0);
    EXPECT_NEAR(readCurrentPatch(other)->vcfFreq, 0.42, 1e-9);
    // Stops the callback before the counters it captures by reference go out of scope.
    observation.cancel();
}

} // namespace
} // namespace q51
