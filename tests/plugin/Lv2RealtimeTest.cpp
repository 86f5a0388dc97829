// The LV2 plugin's run, as a real-time host calls it: notes, automation and long runs allocate and
// free nothing on the host's audio thread.
#include <gtest/gtest.h>

#include <memory>

#include "AllocationCounter.h"
#include "Lv2Host.h"
#include "PluginTestSupport.h"

namespace q51::test
{
namespace
{

const std::string pluginUri = Q51_LV2_URI;

TEST(Lv2RealtimeTest, RunAllocatesNothingWhilePlayingAndAutomating)
{
    isolateHome();
    Lv2World world(Q51_LV2_BUNDLE, pluginUri);
    Lv2Instance synth(world);
    std::size_t allocations = 0;
    bool counted = false;
    synth.onRun = [&](bool running)
    {
        if (!counted) return;
        countAllocations(running);
        if (!running) allocations += allocationsCounted();
    };

    // The first blocks may set up what lives for the instance's life.
    synth.midi(0x90, 60, 100);
    synth.setParameter(pluginUri + ":vcfFreq", 0.4f);
    synth.run(4 * Lv2World::maxBlock);
    synth.midi(0x80, 60, 0);
    synth.run(Lv2World::maxBlock);

    counted = true;
    for (int round = 0; round < 20; ++round)
    {
        for (std::uint8_t note : {48, 55, 60, 64})
            synth.midi(0x90, std::uint8_t(note + round % 5), 90);
        synth.setParameter(pluginUri + ":vcfFreq", 0.2f + 0.03f * float(round));
        synth.setParameter(pluginUri + ":chorus", float(round % 4));
        synth.midi(0xB0, 74, std::uint8_t(round * 6)); // a mapped controller
        const auto level = levelOf(synth.run(2 * Lv2World::maxBlock));
        EXPECT_TRUE(level.finite);
        for (std::uint8_t note : {48, 55, 60, 64})
            synth.midi(0x80, std::uint8_t(note + round % 5), 0);
        synth.run(Lv2World::maxBlock);
    }
    counted = false;
    EXPECT_EQ(allocations, 0u);
}

} // namespace
} // namespace q51::test
