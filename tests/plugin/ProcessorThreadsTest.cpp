// The processor's threads as a host drives them: blocks and automation on a render thread, reads,
// writes, programs and states on the message thread and on a host thread of its own, all at once.
// Run under ThreadSanitizer, which sees every access the threads share.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <thread>
#include <vector>

#include <juce_audio_processors/juce_audio_processors.h>

#include "UiTestSupport.h"
#include "core/FactoryPatches.h"
#include "plugin/PluginParameter.h"
#include "plugin/Q51Processor.h"

namespace q51::test
{
namespace
{

// Hears the host-side announcements, by the thread they came on.
struct Announcements final : juce::AudioProcessorListener
{
    std::atomic<int> onMessageThread{0};
    std::atomic<int> elsewhere{0};

    void audioProcessorParameterChanged(juce::AudioProcessor*, int, float) override { count(); }
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override { count(); }

private:
    void count()
    {
        if (juce::MessageManager::existsAndIsCurrentThread())
            ++onMessageThread;
        else
            ++elsewhere;
    }
};

class ProcessorThreadsTest : public ::testing::Test
{
protected:
    TestHome home;
    std::unique_ptr<Q51Processor> processor = std::make_unique<Q51Processor>(Q51AudioUnit::create());

    void SetUp() override { processor->prepareToPlay(48000.0, 256); }
    void TearDown() override
    {
        processor.reset();
        pumpMessages(20);
    }

    PluginParameter& parameter(const std::string& id)
    {
        for (auto* p : processor->getParameters())
            if (auto* ours = dynamic_cast<PluginParameter*>(p);
                ours && ours->unitParameter().identifier() == id)
                return *ours;
        ADD_FAILURE() << "no parameter " << id;
        return *dynamic_cast<PluginParameter*>(processor->getParameters()[0]);
    }

    // Renders blocks on a thread of its own until stopped, calling `eachBlock` before each.
    struct RenderThread
    {
        std::atomic<bool> stop{false};
        std::atomic<int> blocks{0};
        std::thread thread;

        RenderThread(Q51Processor& processor, std::function<void(int)> eachBlock)
            : thread(
                  [this, &processor, eachBlock = std::move(eachBlock)]
                  {
                      juce::AudioBuffer<float> buffer(2, 256);
                      juce::MidiBuffer midi;
                      while (!stop)
                      {
                          eachBlock(blocks);
                          midi.addEvent(juce::MidiMessage::noteOn(1, 48 + blocks % 24, 0.8f), 0);
                          midi.addEvent(juce::MidiMessage::noteOff(1, 48 + (blocks + 12) % 24), 128);
                          processor.processBlock(buffer, midi);
                          ++blocks;
                      }
                  })
        {
        }
        ~RenderThread()
        {
            stop = true;
            thread.join();
        }
    };
};

TEST_F(ProcessorThreadsTest, AutomationOnTheRenderThreadMeetsReadsAndWritesOnTheMessageThread)
{
    auto& cutoff = parameter("vcfFreq");
    auto& resonance = parameter("vcfRes");
    {
        // The host automates the cut-off from its render thread, as hosts do during a block.
        RenderThread render(*processor, [&](int block) { cutoff.setValue(float(block % 100) / 100.0f); });
        ASSERT_TRUE(pumpUntil([&] { return render.blocks > 20; }));
        const int until = render.blocks + 200;
        float written = 0.0f;
        juce::MemoryBlock state;
        while (render.blocks < until)
        {
            // Meanwhile the message thread reads every value, writes another and saves the state.
            for (auto* p : processor->getParameters())
            {
                const float value = p->getValue();
                EXPECT_TRUE(value >= 0.0f && value <= 1.0f) << p->getName(40) << " reads " << value;
            }
            // The cut-off reads only values the host wrote (hundredths), never a torn or stale mix.
            const float hundredths = cutoff.getValue() * 100.0f;
            EXPECT_NEAR(hundredths, std::round(hundredths), 1e-3f);
            written = float(render.blocks % 10) / 10.0f;
            resonance.setValue(written);
            EXPECT_NEAR(resonance.getValue(), written, 1e-4f) << "a write the next read does not see";
            processor->getStateInformation(state);
            pumpMessages(1);
        }
        render.stop = true;
        // The state saved after a write holds it.
        auto restored = std::make_unique<Q51Processor>(Q51AudioUnit::create());
        restored->setStateInformation(state.getData(), int(state.getSize()));
        EXPECT_NEAR(restored->getParameters()[resonance.getParameterIndex()]->getValue(), written, 1e-4f);
    }
    // The last automated value is the unit's, and the state a host saves now holds it.
    cutoff.setValue(0.25f);
    juce::MemoryBlock state;
    processor->getStateInformation(state);
    auto other = std::make_unique<Q51Processor>(Q51AudioUnit::create());
    other->setStateInformation(state.getData(), int(state.getSize()));
    EXPECT_NEAR(
        dynamic_cast<PluginParameter*>(other->getParameters()[cutoff.getParameterIndex()])->getValue(), 0.25f,
        1e-4f);
}

TEST_F(ProcessorThreadsTest, TheUnitsOwnMovesFromAHostThreadAreAnnouncedOnTheMessageThreadOnly)
{
    Announcements heard;
    processor->addListener(&heard);
    juce::MemoryBlock saved;
    processor->getStateInformation(saved);
    {
        RenderThread render(*processor, [](int) {});
        // A host thread of its own changes programs and brings back a state while blocks render.
        std::atomic<bool> hostDone{false};
        std::thread host(
            [&]
            {
                for (int i = 0; i < 12; ++i)
                {
                    processor->setCurrentProgram(i % processor->getNumPrograms());
                    processor->setStateInformation(saved.getData(), int(saved.getSize()));
                }
                hostDone = true;
            });
        // The message thread keeps turning meanwhile, as a host's does.
        while (!hostDone)
            pumpMessages(5);
        host.join();
        EXPECT_TRUE(pumpUntil([&] { return heard.onMessageThread > 0; }));
    }
    pumpMessages(20);
    processor->removeListener(&heard);
    EXPECT_GT(heard.onMessageThread.load(), 0);
    EXPECT_EQ(heard.elsewhere.load(), 0);
}

// A host takes an announcement in on the plugin's message thread and, as JUCE's VST3 host does,
// sets the told value back on the plugin there; a change of its own, from its thread (an edit, a
// state), lands in between. The program's older value must not win: the plugin plays the newer
// and tells it last.
TEST_F(ProcessorThreadsTest, AChangeCrossingAnAnnouncementIsPlayedAndToldAfterIt)
{
    constexpr int program = 7;
    auto& cutoff = parameter("vcfFreq");
    const auto told = float(factoryPatches().patches[program].vcfFreq);
    cutoff.setValue(0.61f);
    juce::MemoryBlock saved;
    processor->getStateInformation(saved);

    struct Case
    {
        const char* what;
        std::function<void()> change;
        float newer;
    };
    const std::vector<Case> cases{
        {"a host edit", [&] { cutoff.setValue(0.123f); }, 0.123f},
        {"a restored state", [&] { processor->setStateInformation(saved.getData(), int(saved.getSize())); },
         0.61f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        cutoff.setValue(0.9f);
        ASSERT_NE(cutoff.getValue(), told) << "the program must move the cutoff";

        struct CrossingHost final : juce::AudioProcessorParameter::Listener
        {
            PluginParameter& parameter;
            float told;
            const std::function<void()>& change;
            std::vector<float> heard;

            CrossingHost(PluginParameter& p, float toldValue, const std::function<void()>& changeIn)
                : parameter(p), told(toldValue), change(changeIn)
            {
            }
            void parameterValueChanged(int, float value) override
            {
                heard.push_back(value);
                if (heard.size() != 1 || value != told) return;
                std::thread(change).join(); // the host's change, from its thread
                parameter.setValue(told);   // the told value taken in: set back
            }
            void parameterGestureChanged(int, bool) override {}
        } host(cutoff, told, c.change);
        cutoff.addListener(&host);
        processor->setCurrentProgram(program); // on the message thread: told at once
        cutoff.removeListener(&host);
        pumpMessages(20);

        ASSERT_FALSE(host.heard.empty());
        EXPECT_EQ(host.heard.front(), told);
        EXPECT_NEAR(host.heard.back(), c.newer, 1e-6f) << "the newer value is told after the older";
        EXPECT_NEAR(cutoff.getValue(), c.newer, 1e-6f) << "and played";
        juce::MemoryBlock state;
        processor->getStateInformation(state);
        auto other = std::make_unique<Q51Processor>(Q51AudioUnit::create());
        other->setStateInformation(state.getData(), int(state.getSize()));
        EXPECT_NEAR(
            dynamic_cast<PluginParameter*>(other->getParameters()[cutoff.getParameterIndex()])->getValue(),
            c.newer, 1e-6f)
            << "and saved";
    }
}

} // namespace
} // namespace q51::test
