#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "TestHome.h"
#include "app/CloudExchange.h"
#include "app/ManualMainThread.h"
#include "platform/WorkerPool.h"

namespace q51
{
namespace
{
namespace fs = std::filesystem;

// The exchange alone: no controller and no engine, only a main thread driven by hand.
class CloudExchangeTest : public ::testing::Test
{
protected:
    test::TestHome home;
    ManualMainThread main;
    WorkerPool workers{2};
    CloudExchange cloud{main, workers};

    ~CloudExchangeTest() override { workers.drain(); }

    // The lists `found` was given, once the pool and then the main thread have run.
    std::vector<std::vector<std::string>> fetch()
    {
        std::vector<std::vector<std::string>> calls;
        cloud.fetchAll(
            [&](const std::vector<Patch>& patches)
            {
                std::vector<std::string> names;
                for (const auto& p : patches)
                    names.push_back(p.name);
                calls.push_back(std::move(names));
            });
        workers.drain();
        EXPECT_TRUE(calls.empty()) << "told before the main thread's turn";
        main.runPending();
        return calls;
    }
};

TEST_F(CloudExchangeTest, FoundRunsOnceOnTheMainThreadAndOnlyForPatches)
{
    const struct
    {
        const char* what;
        std::optional<std::string> file; // a patch filed in the container before the fetch
        std::vector<std::vector<std::string>> calls;
    } cases[] = {
        {"an empty container", std::nullopt, {}},
        {"a container holding only unreadable files", std::string("{"), {}},
        {"a container with a patch", *Patch{}.encode(), {{Patch{}.name}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        fs::remove_all(home.cloudPatches());
        fs::create_directories(home.cloudPatches());
        if (c.file) std::ofstream(home.cloudPatches() / "one.q51patch", std::ios::binary) << *c.file;
        EXPECT_EQ(fetch(), c.calls);
    }
}

} // namespace
} // namespace q51
