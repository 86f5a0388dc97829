#pragma once

#include <array>
#include <atomic>
#include <memory>
#include <vector>

#include <juce_audio_processors/juce_audio_processors.h>

#include "core/ParamTable.h"
#include "plugin/HostTime.h"
#include "plugin/RenderThread.h"
#include "unit/Q51AudioUnit.h"

namespace q51
{

class PluginParameter;
class Q51AUViewController;

// The instrument as a JUCE AudioProcessor: an adapter that maps JUCE's calls onto the unit's
// host interface and holds no sound logic. Parameters are the unit's tree, programs its factory
// presets, the host's state the unit's full state as bytes, processBlock its render block.
// Threads: JUCE's contract. processBlock runs on the host's real-time thread and neither locks nor
// allocates; parameters may be set and read there as well as on any other thread.
class Q51Processor final : public juce::AudioProcessor, private juce::AsyncUpdater
{
public:
    explicit Q51Processor(std::shared_ptr<Q51AudioUnit> unit); // not null
    ~Q51Processor() override;

    Q51AudioUnit& unit() const { return *unit_; }
    // What the instrument's view controller holds across editor openings; none before the first.
    Q51AUViewController* viewController() const { return viewController_.get(); }

    const juce::String getName() const override { return "Q-51"; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    double getTailLengthSeconds() const override { return unit_->tailTime(); }

    bool isBusesLayoutSupported(const BusesLayout& layouts) const override;
    void prepareToPlay(double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;

    bool hasEditor() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram(int index) override;
    const juce::String getProgramName(int index) override;
    void changeProgramName(int, const juce::String&) override {}

    // Blocks until what the panel and the settings suites were handed to store has landed. Any
    // thread; the panel must stay meanwhile. For a quit that keeps every write.
    void landWrites();

    void getStateInformation(juce::MemoryBlock& destination) override;
    void setStateInformation(const void* data, int sizeInBytes) override;
    // setStateInformation, saying whether the bytes held a sound that is now the unit's (false: not
    // a state at all, or one whose sound does not read; the sound stays).
    bool restoreState(const void* data, int sizeInBytes);
    // The default sound ("INIT STRINGS") becomes the panel's and the unit's, and the sound of the
    // next start. Message thread.
    void resetToDefaultSound();

private:
    void addUnitParameters();
    void collectEvents(const juce::MidiBuffer& midi);
    void renderSlices(juce::AudioBuffer<float>& buffer, int frames);
    void unitMovedParameter(std::uint64_t address, float value);
    // Runs `apply` (a state, a program, an allocation) and then tells the host, once each and
    // together, of every value the unit moved on this thread meanwhile and of `alsoTell` (address
    // bits), or of none of them when the host reads every value again by itself.
    enum class HostRereads
    {
        no,
        yes
    };
    template <typename Apply>
    void applyAnnouncingOnce(Apply&& apply, HostRereads rereads = HostRereads::no,
                             std::uint64_t alsoTell = 0);
    void announceNow(std::uint64_t addresses);
    void announceProgramChange();
    void handleAsyncUpdate() override;

    // Declared before the unit: the unit keeps callbacks that point into it.
    HostTime hostTime_;
    RenderThread renderThread_;
    std::shared_ptr<Q51AudioUnit> unit_;
    std::shared_ptr<host::ParameterTree> tree_;
    host::ParameterTree::ObserverToken treeObserver_ = nullptr;
    host::RenderBlock render_;
    std::vector<PluginParameter*> byAddress_;
    std::vector<host::Preset> presets_;

    // Unit-side moves made off the message thread, announced from it (one bit per address), once
    // each however often they moved meanwhile: a VST3 host hears a value as an edit only from the
    // message thread, and a value told twice is recorded twice.
    static constexpr std::size_t maxAddresses = 64;
    static_assert(ParamTable::count <= int(maxAddresses), "a parameter the host would never hear of");
    std::atomic<std::uint64_t> toAnnounce_{0};
    std::atomic<bool> programToAnnounce_{false};
    bool toldEveryValue_ = false; // LV2: every value told once, at the first preparation

    std::vector<host::RenderEvent> events_; // capacity fixed at construction
    std::array<host::AudioBuffer, 2> outputs_{};

    // Made at the first editor opening, on the message thread; editors come and go around it.
    std::unique_ptr<Q51AUViewController> viewController_;
};

} // namespace q51
