// Cloud requests run on the worker pool while the main thread keeps editing: every request is
// answered exactly once, on the main thread, and the workers never touch the controller.
#include <gtest/gtest.h>

#include <map>

#include "ControllerFixture.h"

namespace q51
{
namespace
{
using test::ControllerTest;
using namespace std::chrono_literals;

TEST_F(ControllerTest, ManyCloudRequestsBesideMainThreadEdits)
{
    auto& c = make();
    std::map<int, int> answers;
    int asked = 0;
    const auto ask = [&]
    {
        const int id = asked++;
        return [&answers, id](std::string status)
        {
            EXPECT_FALSE(status.empty());
            ++answers[id];
        };
    };
    for (int round = 0; round < 12; ++round)
    {
        Patch p = c.patch();
        p.name = "P" + std::to_string(round % 4);
        c.fileToICloud(p, ask());
        c.setSaveName("S" + std::to_string(round));
        c.saveCurrentPatch();
        c.sendAllToICloud(ask());
        c.importFromICloudAsync();
        c.setParam("vcfFreq", round / 12.0);
        main.runPending();
    }
    ASSERT_TRUE(main.runUntil([&] { return static_cast<int>(answers.size()) == asked; }, 20s));
    c.importFromICloudAsync(); // after every filing has finished
    settle();
    for (const auto& [id, count] : answers)
        EXPECT_EQ(count, 1) << id;
    EXPECT_EQ(c.userLibrary().size(), 12u + 4u) << "the saves, and the filed patches brought back in";
}

} // namespace
} // namespace q51
