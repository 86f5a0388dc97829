#include "platform/SettingsSuite.h"

#include "PlatformTestSupport.h"

#include <atomic>
#include <thread>

using namespace q51;

class SettingsSuiteThreadsTest : public q51::test::TempHome
{
};

TEST_F(SettingsSuiteThreadsTest, ThreadsSharingASuiteAndAFileLoseNothing)
{
    SettingsSuite shared(SettingsSuite::groupFile());
    SettingsSuite second(SettingsSuite::groupFile()); // another connection to the same file
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(
            [&, t]
            {
                auto& suite = t % 2 ? second : shared;
                for (int i = 0; i < 100; ++i)
                {
                    const auto key = "t" + std::to_string(t) + "." + std::to_string(i);
                    if (!suite.set(key, Bytes{static_cast<std::uint8_t>(t), static_cast<std::uint8_t>(i)}))
                        ++failures;
                    if (suite.data(key) != Bytes{static_cast<std::uint8_t>(t), static_cast<std::uint8_t>(i)})
                        ++failures;
                    if (!suite.set("last", t)) ++failures;
                    suite.get("last");
                }
            });
    for (auto& thread : threads)
        thread.join();
    // Writes that met the other connection's lock land on the writer threads; each suite read its
    // own at once (above), the other sees them once they have landed.
    shared.waitForWrites();
    second.waitForWrites();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(shared.keys().size(), 4u * 100u + 1u);
    EXPECT_EQ(second.keys().size(), 4u * 100u + 1u);
    const auto last = shared.integerValue("last");
    EXPECT_TRUE(last >= 0 && last < 4);
}
