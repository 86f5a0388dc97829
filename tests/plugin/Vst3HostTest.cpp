// Hosts the built VST3 bundle through JUCE's own plugin hosting, as a JUCE-based host would.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <string_view>
#include <thread>
#include <vector>

#include <juce_audio_processors/juce_audio_processors.h>

#include "PanelDrag.h"
#include "PluginTestSupport.h"
#include "core/FactoryPatches.h"
#include "core/LenientDecoding.h"
#include "core/ParamTable.h"
#include "core/Patch.h"
#include "unit/HostStateCodec.h"
#include "unit/Q51AudioUnit.h"

namespace q51::test
{
namespace
{

constexpr double sampleRate = 48000.0;

std::size_t addressOf(std::string_view id)
{
    for (const auto& def : ParamTable::all())
        if (def.id == id) return std::size_t(def.address);
    return std::size_t(0);
}

// What the host hears of each parameter: one count per value the plugin announces, and the last.
// The plugin announces from its own message thread; the test may wait for a value there.
class HeardValues final : public juce::AudioProcessorParameter::Listener
{
public:
    explicit HeardValues(juce::AudioPluginInstance& plugin) : parameters_(plugin.getParameters())
    {
        for (auto* p : parameters_)
            p->addListener(this);
    }
    ~HeardValues() override
    {
        for (auto* p : parameters_)
            p->removeListener(this);
    }
    std::map<int, int> counts() const
    {
        std::lock_guard lock(mutex_);
        return counts_;
    }
    // Waits until each index given was heard at its value (the last it heard), ten seconds at most.
    bool waitFor(const std::map<int, float>& values) const
    {
        std::unique_lock lock(mutex_);
        return heardChanged_.wait_for(lock, std::chrono::seconds(10),
                                      [&]
                                      {
                                          for (const auto& [index, value] : values)
                                          {
                                              const auto it = last_.find(index);
                                              if (it == last_.end() || std::abs(it->second - value) > 1e-6f)
                                                  return false;
                                          }
                                          return true;
                                      });
    }

private:
    void parameterValueChanged(int index, float value) override
    {
        {
            std::lock_guard lock(mutex_);
            ++counts_[index];
            last_[index] = value;
        }
        heardChanged_.notify_all();
    }
    void parameterGestureChanged(int, bool) override {}

    juce::Array<juce::AudioProcessorParameter*> parameters_;
    mutable std::mutex mutex_;
    mutable std::condition_variable heardChanged_;
    std::map<int, int> counts_;
    std::map<int, float> last_;
};

// Holds the thread that tells the host `value` of one parameter inside the telling, until let go:
// the host has then taken the value in but the plugin's side of the telling has not ended.
class HeldAnnouncement final : public juce::AudioProcessorParameter::Listener
{
public:
    HeldAnnouncement(juce::AudioProcessorParameter& parameter, float value)
        : parameter_(parameter), value_(value)
    {
        parameter_.addListener(this);
    }
    ~HeldAnnouncement() override
    {
        letGo();
        parameter_.removeListener(this);
    }
    bool waitUntilHeld()
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(10), [this] { return held_; });
    }
    void letGo()
    {
        {
            std::lock_guard lock(mutex_);
            released_ = true;
        }
        changed_.notify_all();
    }

private:
    void parameterValueChanged(int, float value) override
    {
        if (std::abs(value - value_) > 1e-6f) return;
        std::unique_lock lock(mutex_);
        held_ = true;
        changed_.notify_all();
        changed_.wait(lock, [this] { return released_; });
    }
    void parameterGestureChanged(int, bool) override {}

    juce::AudioProcessorParameter& parameter_;
    const float value_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool held_ = false;
    bool released_ = false;
};

// A parameter's value as the host holds it, 0…1 (switches by their position).
double normalisedOf(const ParamTable::Def& def, const Patch& patch)
{
    const double plain = patch.value(def.id);
    return def.isSwitch() ? plain / double(def.options.size() - 1) : plain;
}

class Vst3HostTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        isolateHome();
        juce_ = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
        format_ = std::make_unique<juce::VST3PluginFormat>();
        juce::OwnedArray<juce::PluginDescription> types;
        const auto bundle = std::filesystem::weakly_canonical(Q51_VST3_BUNDLE);
        format_->findAllTypesForFile(types, bundle.string());
        ASSERT_EQ(types.size(), 1) << "the bundle holds one plugin";
        description_ = *types[0];
    }
    static void TearDownTestSuite()
    {
        format_.reset();
        juce_.reset();
    }

    static std::unique_ptr<juce::AudioPluginInstance> load(int blockSize = 512)
    {
        juce::String error;
        auto instance = format_->createInstanceFromDescription(description_, sampleRate, blockSize, error);
        EXPECT_NE(instance, nullptr) << error;
        if (instance)
        {
            instance->setPlayConfigDetails(0, 2, sampleRate, blockSize);
            instance->prepareToPlay(sampleRate, blockSize);
        }
        return instance;
    }

    // The instrument's own parameters, in address order (the wrapper adds bypass and program).
    static std::vector<juce::AudioProcessorParameter*> unitParameters(juce::AudioPluginInstance& plugin)
    {
        auto all = plugin.getParameters();
        return {all.begin(), all.begin() + std::min(all.size(), ParamTable::count)};
    }

    // Runs the host's message loop until `done` holds or ten seconds pass: the plugin tells the host
    // of its own moves from its message thread, and the host takes them on its own.
    template <typename Done> static bool settle(Done done)
    {
        for (int i = 0; i < 500; ++i)
        {
            juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
            if (done()) return true;
        }
        return false;
    }

    // Renders `frames` frames in blocks of `block`, with `midi` in the first block.
    static std::vector<float> render(juce::AudioPluginInstance& plugin, int frames, int block,
                                     juce::MidiBuffer midi = {})
    {
        std::vector<float> out;
        juce::AudioBuffer<float> buffer(2, block);
        for (int done = 0; done < frames; done += block)
        {
            const int n = std::min(block, frames - done);
            buffer.setSize(2, n, false, false, true);
            buffer.clear();
            plugin.processBlock(buffer, midi);
            midi.clear();
            out.insert(out.end(), buffer.getReadPointer(0), buffer.getReadPointer(0) + n);
        }
        return out;
    }

    static juce::MidiBuffer chord(bool on = true)
    {
        juce::MidiBuffer midi;
        for (int note : {48, 55, 60, 64})
            midi.addEvent(on ? juce::MidiMessage::noteOn(1, note, std::uint8_t(100))
                             : juce::MidiMessage::noteOff(1, note),
                          0);
        return midi;
    }

    // The sound the plugin plays, read from the state the host saves of it.
    static std::optional<Patch> playedPatch(juce::AudioPluginInstance& plugin)
    {
        juce::MemoryBlock saved;
        plugin.getStateInformation(saved);
        const auto xml = juce::AudioProcessor::getXmlFromBinary(saved.getData(), int(saved.getSize()));
        const auto* component = xml != nullptr ? xml->getChildByName("IComponent") : nullptr;
        if (component == nullptr) return std::nullopt;
        juce::MemoryBlock bytes;
        if (!bytes.fromBase64Encoding(component->getAllSubText())) return std::nullopt;
        // JUCE's wrapper adds data of its own after the plugin's; the plugin's says its length:
        // a tag and version (5 bytes), the length (u32, little-endian), the payload and its CRC.
        const auto* data = static_cast<const std::uint8_t*>(bytes.getData());
        if (bytes.getSize() < 13) return std::nullopt;
        const std::size_t length = std::size_t(data[5]) | std::size_t(data[6]) << 8 |
                                   std::size_t(data[7]) << 16 | std::size_t(data[8]) << 24;
        const auto state = host::decodeState({data, std::min(bytes.getSize(), 13 + length)});
        if (!state) return std::nullopt;
        const auto entry = state->find(std::string(Q51AudioUnit::stateKey));
        const auto* patch = entry != state->end() ? entry->second.bytes() : nullptr;
        if (patch == nullptr) return std::nullopt;
        return decodePatchLeniently(
            std::string_view(reinterpret_cast<const char*>(patch->data()), patch->size()));
    }

    // Selects a program and waits until the host has taken in every value it moved. The plugin tells
    // them from its own message thread; JUCE's host passes what it hears from another thread on to
    // the plugin's controller only on its timer or a flush, and passed after an edit the host made
    // meanwhile such a value would undo that edit in the plugin. A host's own message thread takes
    // them in before its player's next edit: here a state read flushes them.
    static void selectProgram(juce::AudioPluginInstance& plugin, int index, const Patch& from)
    {
        const auto& patch = factoryPatches().patches[std::size_t(index)];
        std::map<int, float> moved;
        for (const auto& def : ParamTable::all())
            if (float(from.value(def.id)) != float(patch.value(def.id)))
                moved[def.address] = float(normalisedOf(def, patch));
        HeardValues heard(plugin);
        plugin.setCurrentProgram(index);
        EXPECT_TRUE(heard.waitFor(moved)) << "program " << index;
        juce::MemoryBlock flushed;
        plugin.getStateInformation(flushed);
    }

    static inline std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juce_;
    static inline std::unique_ptr<juce::VST3PluginFormat> format_;
    static inline juce::PluginDescription description_;
};

TEST_F(Vst3HostTest, IsAStereoInstrumentNamedQ51)
{
    EXPECT_EQ(description_.name, "Q-51");
    EXPECT_TRUE(description_.isInstrument);
    auto plugin = load();
    ASSERT_NE(plugin, nullptr);
    EXPECT_EQ(plugin->getTotalNumInputChannels(), 0);
    EXPECT_EQ(plugin->getTotalNumOutputChannels(), 2);
    EXPECT_TRUE(plugin->acceptsMidi());
    EXPECT_DOUBLE_EQ(plugin->getTailLengthSeconds(), 8.0);
}

TEST_F(Vst3HostTest, ParametersAreTheUnitsWithNamesStepsAndValueStrings)
{
    auto plugin = load();
    ASSERT_NE(plugin, nullptr);
    const auto parameters = unitParameters(*plugin);
    ASSERT_EQ(int(parameters.size()), ParamTable::count);
    for (const auto& def : ParamTable::all())
    {
        SCOPED_TRACE(std::string(def.id));
        auto* p = parameters[std::size_t(def.address)];
        EXPECT_EQ(p->getName(64), juce::String(std::string(def.name)));
        if (def.isSwitch())
        {
            const int n = int(def.options.size());
            EXPECT_EQ(p->getNumSteps(), n);
            for (int i = 0; i < n; ++i)
            {
                const float normalised = float(i) / float(n - 1);
                EXPECT_EQ(p->getText(normalised, 64), juce::String(std::string(def.options[std::size_t(i)])));
                EXPECT_NEAR(p->getValueForText(juce::String(std::string(def.options[std::size_t(i)]))),
                            normalised, 1e-6f);
            }
        }
        else
        {
            EXPECT_EQ(p->getText(0.555f, 64), "56");
            EXPECT_EQ(p->getText(0.0f, 64), "0");
            EXPECT_EQ(p->getText(1.0f, 64), "100");
        }
    }
}

TEST_F(Vst3HostTest, PlaysAChordWithBoundedAudibleOutput)
{
    auto plugin = load();
    ASSERT_NE(plugin, nullptr);
    const auto silent = levelOf(render(*plugin, 4800, 512));
    EXPECT_LT(silent.peak, 1e-4f);
    const auto held = levelOf(render(*plugin, 24000, 512, chord()));
    EXPECT_TRUE(held.finite);
    EXPECT_LT(held.peak, peakBound);
    EXPECT_GT(held.rms, audibleRms);
}

TEST_F(Vst3HostTest, BlocksLongerThanTheUnitsLimitAreRenderedWhole)
{
    constexpr int block = 12000; // the unit renders at most 4096 frames per call
    auto plugin = load(block);
    ASSERT_NE(plugin, nullptr);
    render(*plugin, block, block, chord()); // past the attack
    const auto out = render(*plugin, block, block);
    ASSERT_EQ(out.size(), std::size_t(block));
    for (int slice = 0; slice < 3; ++slice)
    {
        const auto level = levelOf(out.data() + slice * 4000, 4000);
        EXPECT_TRUE(level.finite);
        EXPECT_LT(level.peak, peakBound);
        EXPECT_GT(level.rms, audibleRms) << "frames " << slice * 4000 << " onwards";
    }
}

TEST_F(Vst3HostTest, StateAfterAutomationRestoresTheSoundInANewInstance)
{
    auto original = load();
    ASSERT_NE(original, nullptr);
    render(*original, 512, 512);
    auto parameters = unitParameters(*original);
    const auto address = [](std::string_view id)
    {
        for (const auto& def : ParamTable::all())
            if (def.id == id) return std::size_t(def.address);
        return std::size_t(0);
    };
    // The host hands these to the plugin in its next process call, on the audio thread.
    parameters[address("vcaLevel")]->setValueNotifyingHost(0.1f);
    parameters[address("vcfFreq")]->setValueNotifyingHost(0.3f);
    render(*original, 512, 512);
    juce::MemoryBlock state;
    original->getStateInformation(state);
    ASSERT_GT(state.getSize(), 0u);

    auto restored = load();
    ASSERT_NE(restored, nullptr);
    restored->setStateInformation(state.getData(), int(state.getSize()));
    const auto values = unitParameters(*restored);
    settle([&] { return std::abs(values[address("vcfFreq")]->getValue() - 0.3f) < 1e-6f; });
    EXPECT_NEAR(values[address("vcaLevel")]->getValue(), 0.1f, 1e-6f);
    EXPECT_NEAR(values[address("vcfFreq")]->getValue(), 0.3f, 1e-6f);

    auto fresh = load();
    ASSERT_NE(fresh, nullptr);
    const auto restoredLevel = levelOf(render(*restored, 24000, 512, chord()));
    const auto freshLevel = levelOf(render(*fresh, 24000, 512, chord()));
    const auto originalLevel = levelOf(render(*original, 24000, 512, chord()));
    EXPECT_GT(restoredLevel.rms, 0.0f);
    EXPECT_LT(restoredLevel.rms, freshLevel.rms * 0.5f);
    EXPECT_NEAR(restoredLevel.rms, originalLevel.rms, originalLevel.rms * 0.25f);
}

TEST_F(Vst3HostTest, ProgramsAreTheFactoryPatchesAndSetEveryParameter)
{
    auto plugin = load();
    ASSERT_NE(plugin, nullptr);
    const auto& patches = factoryPatches().patches;
    ASSERT_EQ(plugin->getNumPrograms(), int(patches.size()));
    for (int i = 0; i < plugin->getNumPrograms(); ++i)
        EXPECT_EQ(plugin->getProgramName(i), juce::String(patches[std::size_t(i)].name));

    for (const int index : {1, int(patches.size()) - 1})
    {
        const auto& patch = patches[std::size_t(index)];
        SCOPED_TRACE(patch.name);
        plugin->setCurrentProgram(index);
        const auto parameters = unitParameters(*plugin);
        const auto expected = [&](const ParamTable::Def& def)
        {
            const double plain = patch.value(def.id);
            return def.isSwitch() ? plain / double(def.options.size() - 1) : plain;
        };
        const auto allSet = [&]
        {
            for (const auto& def : ParamTable::all())
                if (std::abs(parameters[std::size_t(def.address)]->getValue() - expected(def)) > 1e-6)
                    return false;
            return true;
        };
        settle(allSet);
        EXPECT_EQ(plugin->getCurrentProgram(), index);
        for (const auto& def : ParamTable::all())
            EXPECT_NEAR(parameters[std::size_t(def.address)]->getValue(), expected(def), 1e-6) << def.id;
        const auto level = levelOf(render(*plugin, 24000, 512, chord()));
        render(*plugin, 512, 512, chord(false));
        EXPECT_TRUE(level.finite);
        EXPECT_LT(level.peak, peakBound);
        EXPECT_GT(level.rms, audibleRms);
    }
}

TEST_F(Vst3HostTest, EditorOpensClosesAndReopensKeepingTheSound)
{
    auto plugin = load();
    ASSERT_NE(plugin, nullptr);
    EXPECT_TRUE(plugin->hasEditor());
    plugin->setCurrentProgram(3);
    const auto parameters = unitParameters(*plugin);
    const auto& patch = factoryPatches().patches[3];
    std::size_t cutoff = 0;
    for (const auto& def : ParamTable::all())
        if (def.id == "vcfFreq") cutoff = std::size_t(def.address);
    settle([&] { return std::abs(parameters[cutoff]->getValue() - float(patch.vcfFreq)) < 1e-6f; });
    const auto before = levelOf(render(*plugin, 24000, 512, chord()));
    render(*plugin, 48000, 512, chord(false));

    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE(round);
        std::unique_ptr<juce::AudioProcessorEditor> editor(plugin->createEditorIfNeeded());
        ASSERT_NE(editor, nullptr);
        juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
        if (round == 1) parameters[cutoff]->setValueNotifyingHost(0.2f); // moved with the window open
        render(*plugin, 4096, 512);
        editor.reset();
        juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    }
    EXPECT_NEAR(parameters[cutoff]->getValue(), 0.2f, 1e-6f);
    parameters[cutoff]->setValueNotifyingHost(float(patch.vcfFreq));
    render(*plugin, 512, 512);
    const auto after = levelOf(render(*plugin, 24000, 512, chord()));
    EXPECT_TRUE(after.finite);
    EXPECT_NEAR(after.rms, before.rms, before.rms * 0.25f) << "the sound survives the window";
}

TEST_F(Vst3HostTest, APanelDragIsHeardByTheHostForThatParameterAlone)
{
    auto plugin = load();
    ASSERT_NE(plugin, nullptr);
    render(*plugin, 512, 512);
    const auto parameters = unitParameters(*plugin);
    const auto freq = addressOf("vcfFreq");
    HeardValues heard(*plugin);
    PanelDrag panel;
    constexpr int steps = 20;
    for (int i = 0; i < steps; ++i)
    {
        panel.step("vcfFreq", 0.30 + 0.01 * i);
        juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
        render(*plugin, 512, 512);
    }
    const float last = 0.30f + 0.01f * float(steps - 1);
    EXPECT_TRUE(settle([&] { return std::abs(parameters[freq]->getValue() - last) < 1e-6f; }));
    juce::MessageManager::getInstance()->runDispatchLoopUntil(100);

    const auto counts = heard.counts();
    ASSERT_TRUE(counts.count(int(freq)));
    EXPECT_LE(counts.at(int(freq)), steps) << "at most one announcement per step";
    for (const auto& [index, count] : counts)
        EXPECT_EQ(index, int(freq)) << "parameter " << index << " was announced " << count << " times";
}

TEST_F(Vst3HostTest, RestoringAStateBringsBackItsProgramAndItsEdits)
{
    auto plugin = load();
    ASSERT_NE(plugin, nullptr);
    const auto& patches = factoryPatches().patches;
    const auto parameters = unitParameters(*plugin);
    const auto freq = addressOf("vcfFreq");
    const auto expected = [&](const ParamTable::Def& def, const Patch& patch, double editedFreq)
    {
        const double plain = def.address == int(freq) ? editedFreq : patch.value(def.id);
        return def.isSwitch() ? plain / double(def.options.size() - 1) : plain;
    };
    const auto holds = [&](const Patch& patch, double editedFreq)
    {
        for (const auto& def : ParamTable::all())
            if (std::abs(parameters[std::size_t(def.address)]->getValue() -
                         expected(def, patch, editedFreq)) > 1e-6)
                return false;
        return true;
    };
    // As a running host does, blocks follow each change (the host hands its changes to the
    // plugin's processing in them) and its message loop runs on: the plugin announces its own moves
    // from its message thread, a thread of its own here, which this host takes in on its timer.
    const auto play = [&]
    {
        render(*plugin, 512, 512);
        juce::MessageManager::getInstance()->runDispatchLoopUntil(100);
        render(*plugin, 512, 512);
    };

    selectProgram(*plugin, 5, Patch{});
    play();
    ASSERT_TRUE(settle([&] { return holds(patches[5], patches[5].vcfFreq); }));
    play();
    parameters[freq]->setValueNotifyingHost(0.123f); // an edit on top of the program
    play();
    juce::MemoryBlock state;
    plugin->getStateInformation(state);

    plugin->setCurrentProgram(9);
    play();
    ASSERT_TRUE(settle([&] { return holds(patches[9], patches[9].vcfFreq); }));
    play();
    EXPECT_EQ(plugin->getCurrentProgram(), 9);

    plugin->setStateInformation(state.getData(), int(state.getSize()));
    play();
    EXPECT_TRUE(settle([&] { return plugin->getCurrentProgram() == 5 && holds(patches[5], 0.123); }));
    EXPECT_EQ(plugin->getCurrentProgram(), 5);
    for (const auto& def : ParamTable::all())
        EXPECT_NEAR(parameters[std::size_t(def.address)]->getValue(), expected(def, patches[5], 0.123), 1e-6)
            << def.id;
    // The restored sound plays on, not replaced by the program's own patch.
    play();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(100);
    EXPECT_NEAR(parameters[freq]->getValue(), 0.123f, 1e-6f);
}

// As a running host does: a block after each change, its message loop on. After a program, every
// parameter the change moved holds the value the plugin plays, heard once, and one it did not move
// is not heard. After a saved state the host reads every value again by itself (as JUCE's wrapper
// asks it to): the plugin adds no announcement of its own, which the host would take for an edit.
TEST_F(Vst3HostTest, AfterAStateOrAProgramEachMovedValueIsHeardOnce)
{
    auto plugin = load();
    ASSERT_NE(plugin, nullptr);
    const auto& patches = factoryPatches().patches;
    const auto parameters = unitParameters(*plugin);
    const auto freq = addressOf("vcfFreq");
    const auto holds = [&](const Patch& patch)
    {
        for (const auto& def : ParamTable::all())
            if (std::abs(parameters[std::size_t(def.address)]->getValue() - normalisedOf(def, patch)) > 1e-6)
                return false;
        return true;
    };

    Patch edited = patches[3];
    edited.vcfFreq = 0.123;
    selectProgram(*plugin, 3, Patch{});
    render(*plugin, 512, 512);
    ASSERT_TRUE(holds(patches[3]));
    parameters[freq]->setValueNotifyingHost(float(edited.vcfFreq));
    render(*plugin, 512, 512);
    juce::MemoryBlock state;
    plugin->getStateInformation(state);
    plugin->setCurrentProgram(12);
    render(*plugin, 512, 512);
    ASSERT_TRUE(settle([&] { return holds(patches[12]); }));
    juce::MessageManager::getInstance()->runDispatchLoopUntil(100);

    struct Change
    {
        const char* what;
        std::function<void()> make;
        Patch plays;
        bool hostRereads;
    };
    const std::vector<Change> changes{
        {"a saved state", [&] { plugin->setStateInformation(state.getData(), int(state.getSize())); }, edited,
         true},
        {"a program", [&] { plugin->setCurrentProgram(7); }, patches[7], false},
        {"a program again", [&] { plugin->setCurrentProgram(1); }, patches[1], false},
    };
    Patch before = patches[12];
    for (const auto& change : changes)
    {
        SCOPED_TRACE(change.what);
        HeardValues heard(*plugin);
        change.make();
        render(*plugin, 512, 512);
        EXPECT_TRUE(settle([&] { return holds(change.plays); }));
        juce::MessageManager::getInstance()->runDispatchLoopUntil(200);
        render(*plugin, 512, 512);
        const auto counts = heard.counts();
        const auto countOf = [&](int address)
        {
            const auto it = counts.find(address);
            return it == counts.end() ? 0 : it->second;
        };
        // What the host's own re-reading of every value counts, the same for each parameter.
        const int reread = change.hostRereads ? countOf(0) : 0;
        int moved = 0;
        for (const auto& def : ParamTable::all())
        {
            const bool changed = before.value(def.id) != change.plays.value(def.id);
            moved += changed ? 1 : 0;
            EXPECT_EQ(countOf(def.address), reread + (changed && !change.hostRereads ? 1 : 0))
                << def.id << (changed ? " moved" : " did not move");
        }
        EXPECT_GT(moved, 3) << "the change must move several parameters";
        before = change.plays;
    }
}

// The host edits a parameter while the plugin tells it of a program's values from its own message
// thread, before the plugin has read that parameter's value to tell it: the plugin tells the edit,
// not the program's older value, so the edit is what the host shows and the plugin plays.
TEST_F(Vst3HostTest, AnEditMadeWhileAProgramIsToldIsWhatTheHostShowsAndThePluginPlays)
{
    const auto& patches = factoryPatches().patches;
    const auto freq = int(addressOf("vcfFreq"));
    constexpr int from = 3, to = 7;
    constexpr float edit = 0.123f;
    std::vector<int> moved;
    for (const auto& def : ParamTable::all())
        if (float(patches[from].value(def.id)) != float(patches[to].value(def.id)))
            moved.push_back(def.address);
    const auto edited = std::find(moved.begin(), moved.end(), freq);
    ASSERT_NE(edited, moved.end());
    ASSERT_NE(edited, moved.begin()) << "a moved parameter told before the edited one";
    ASSERT_NE(std::next(edited), moved.end()) << "and one after it, which shows its telling ended";
    const auto valueIn = [&](int address, const Patch& patch)
    { return float(normalisedOf(*ParamTable::def(address), patch)); };

    auto plugin = load();
    ASSERT_NE(plugin, nullptr);
    render(*plugin, 512, 512);
    const auto parameters = unitParameters(*plugin);
    selectProgram(*plugin, from, Patch{});
    {
        HeardValues heard(*plugin);
        const int before = *std::prev(edited);
        HeldAnnouncement held(*parameters[std::size_t(before)], valueIn(before, patches[to]));
        plugin->setCurrentProgram(to);
        ASSERT_TRUE(held.waitUntilHeld());
        parameters[std::size_t(freq)]->setValueNotifyingHost(edit);
        held.letGo();
        EXPECT_TRUE(heard.waitFor({{moved.back(), valueIn(moved.back(), patches[to])}}));
    }
    EXPECT_NEAR(parameters[std::size_t(freq)]->getValue(), edit, 1e-6f) << "the host shows its edit";
    const auto played = playedPatch(*plugin);
    ASSERT_TRUE(played);
    EXPECT_NEAR(played->vcfFreq, edit, 1e-6) << "the plugin plays it";
    for (const int address : moved)
    {
        if (address == freq) continue;
        EXPECT_NEAR(parameters[std::size_t(address)]->getValue(), valueIn(address, patches[to]), 1e-6)
            << ParamTable::def(address)->id;
    }
}

// A seeded walk of program changes, saved and restored states and host edits, a block after each,
// checked after every step against a model: each parameter holds the host's last word on it (its
// edit, or the program or state it chose since), and that is what the host shows and the plugin
// plays.
TEST_F(Vst3HostTest, AWalkOfProgramsStatesAndEditsEndsOnTheHostsLastWord)
{
    auto plugin = load();
    ASSERT_NE(plugin, nullptr);
    render(*plugin, 512, 512);
    const auto& patches = factoryPatches().patches;
    const auto parameters = unitParameters(*plugin);
    struct Saved
    {
        juce::MemoryBlock bytes;
        Patch sound;
        int program;
    };
    std::vector<Saved> saved;
    std::mt19937 random(46);
    const auto below = [&](int n) { return int(random() % std::uint32_t(n)); };

    Patch model;
    int program = 1;
    selectProgram(*plugin, program, model);
    model = patches[std::size_t(program)];
    std::string done = "program 1";
    for (int step = 0; step < 80; ++step)
    {
        SCOPED_TRACE("step " + std::to_string(step) + ", after " + done);
        const int roll = below(10);
        if (roll < 3)
        {
            int next = 1 + below(int(patches.size()) - 1);
            if (next == program) next = next % (int(patches.size()) - 1) + 1;
            selectProgram(*plugin, next, model);
            model = patches[std::size_t(next)];
            program = next;
            done = "program " + std::to_string(next);
        }
        else if (roll < 5 && !saved.empty())
        {
            const auto& state = saved[std::size_t(below(int(saved.size())))];
            plugin->setStateInformation(state.bytes.getData(), int(state.bytes.getSize()));
            model = state.sound;
            program = state.program;
            done = "a restored state";
        }
        else if (roll < 6)
        {
            saved.push_back({{}, model, program});
            plugin->getStateInformation(saved.back().bytes);
            done = "a saved state";
        }
        else
        {
            const auto& def = ParamTable::all()[std::size_t(below(ParamTable::count))];
            double plain = 0.0;
            do
                plain = def.isSwitch() ? double(below(int(def.options.size())))
                                       : double(float(below(1001)) / 1000.0f);
            while (float(plain) == float(model.value(def.id)));
            model.setValue(def.id, plain);
            parameters[std::size_t(def.address)]->setValueNotifyingHost(float(normalisedOf(def, model)));
            done = "an edit of " + std::string(def.id);
        }
        render(*plugin, 512, 512);

        for (const auto& def : ParamTable::all())
            ASSERT_NEAR(parameters[std::size_t(def.address)]->getValue(), normalisedOf(def, model), 1e-6)
                << def.id << " as the host shows it";
        const auto played = playedPatch(*plugin);
        ASSERT_TRUE(played);
        for (const auto& def : ParamTable::all())
            ASSERT_NEAR(played->value(def.id), model.value(def.id), 1e-6)
                << def.id << " as the plugin plays it";
    }
}
} // namespace
} // namespace q51::test
