#include "plugin/Q51Processor.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>

#include "app/Q51AUViewController.h"
#include "app/SynthController.h"
#include "core/LenientDecoding.h"
#include "core/Patch.h"
#include "plugin/PanelEditor.h"
#include "plugin/PluginParameter.h"
#include "ui/support/JuceMainThread.h"
#include "unit/HostStateCodec.h"
#include "unit/SharedDefaults.h"

namespace q51
{

namespace
{

// More MIDI than this in one block is dropped; no real host comes near it.
constexpr std::size_t maxEventsPerBlock = 4096;

// A whole-sound change running on this thread: the unit's moves made in it are gathered here and
// told to the host together when it ends, however many of them there were.
struct MoveBatch
{
    const Q51Processor* owner = nullptr;
    std::uint64_t addresses = 0;
};
thread_local MoveBatch* batchOnThisThread = nullptr;

constexpr std::uint64_t bitOf(std::uint64_t address)
{
    return std::uint64_t(1) << address;
}

} // namespace

Q51Processor::Q51Processor(std::shared_ptr<Q51AudioUnit> unit)
    : juce::AudioProcessor(BusesProperties().withOutput("Output", juce::AudioChannelSet::stereo(), true)),
      unit_(std::move(unit))
{
    events_.reserve(maxEventsPerBlock);
    tree_ = unit_->parameterTree();
    render_ = unit_->renderBlock();
    presets_ = unit_->factoryPresets();
    addUnitParameters();
}

Q51Processor::~Q51Processor()
{
    // The panel first: it unhooks itself from the unit and drains its workers.
    viewController_.reset();
    cancelPendingUpdate();
    // Stop the unit's own threads before the parameters they notify go away.
    if (unit_->renderResourcesAllocated()) unit_->deallocateRenderResources();
    if (tree_ != nullptr && treeObserver_ != nullptr) tree_->removeObserver(treeObserver_);
}

void Q51Processor::addUnitParameters()
{
    if (tree_ == nullptr) return;
    // The unit's own moves (presets, state, the shared patch) reach the host through its
    // listeners; the host's own sets carry this token and are not echoed back.
    treeObserver_ = tree_->addObserver([this](std::uint64_t address, float value)
                                       { unitMovedParameter(address, value); });
    const Patch defaults;
    for (const auto& p : tree_->allParameters())
    {
        const float defaultValue = float(defaults.value(p->identifier()));
        auto parameter = std::make_unique<PluginParameter>(*p, defaultValue, treeObserver_, renderThread_);
        if (p->address() >= byAddress_.size()) byAddress_.resize(std::size_t(p->address()) + 1, nullptr);
        byAddress_[p->address()] = parameter.get();
        addParameter(parameter.release());
    }
}

void Q51Processor::unitMovedParameter(std::uint64_t address, float value)
{
    if (address >= byAddress_.size() || byAddress_[address] == nullptr) return;
    byAddress_[address]->unitChangedValue(value);
    if (batchOnThisThread != nullptr && batchOnThisThread->owner == this && address < maxAddresses)
        batchOnThisThread->addresses |= bitOf(address);
    else if (juce::MessageManager::existsAndIsCurrentThread())
        byAddress_[address]->announce();
    else if (address < maxAddresses)
    {
        toAnnounce_.fetch_or(bitOf(address), std::memory_order_relaxed);
        triggerAsyncUpdate();
    }
}

template <typename Apply>
void Q51Processor::applyAnnouncingOnce(Apply&& apply, HostRereads rereads, std::uint64_t alsoTell)
{
    MoveBatch batch{this, alsoTell};
    MoveBatch* const outer = std::exchange(batchOnThisThread, &batch);
    apply();
    batchOnThisThread = outer;
    if (batch.addresses == 0 || rereads == HostRereads::yes) return;
    // LV2's wrapper keeps what it is told, from any thread, for the output of its next run (a host
    // restores states and programs between runs, often on the thread that runs it); other formats
    // hear values on the message thread only, so from elsewhere the batch waits for it.
    if (juce::MessageManager::existsAndIsCurrentThread() || wrapperType == wrapperType_LV2)
    {
        // Told now with the newest values: a wait for the message thread would tell them again.
        toAnnounce_.fetch_and(~batch.addresses, std::memory_order_relaxed);
        announceNow(batch.addresses);
        return;
    }
    toAnnounce_.fetch_or(batch.addresses, std::memory_order_relaxed);
    triggerAsyncUpdate();
}

void Q51Processor::announceNow(std::uint64_t addresses)
{
    for (std::size_t address = 0; address < byAddress_.size() && address < maxAddresses; ++address)
        if (addresses & bitOf(address) && byAddress_[address] != nullptr) byAddress_[address]->announce();
}

void Q51Processor::handleAsyncUpdate()
{
    announceNow(toAnnounce_.exchange(0, std::memory_order_relaxed));
    // Hosts re-read every value on a program change; by now the values are theirs.
    if (programToAnnounce_.exchange(false)) updateHostDisplay(ChangeDetails{}.withProgramChanged(true));
}

bool Q51Processor::isBusesLayoutSupported(const BusesLayout& layouts) const
{
    return layouts.getMainInputChannelSet().isDisabled() &&
           layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo();
}

void Q51Processor::prepareToPlay(double sampleRate, int)
{
    if (unit_->renderResourcesAllocated()) unit_->deallocateRenderResources();
    if (unit_->outputBusses().count() > 0) unit_->outputBusses()[0].setFormat({sampleRate, 2});
    unit_->setMusicalContextBlock(hostTime_.musicalContextBlock());
    unit_->setTransportStateBlock(hostTime_.transportStateBlock());
    // An LV2 host knows a value only once the plugin has told it (JUCE's wrapper does not pass a
    // host's patch:Get on), so a new instance tells every value once, here, where its wrapper
    // listens already and before its first run.
    std::uint64_t untold = 0;
    if (wrapperType == wrapperType_LV2 && !std::exchange(toldEveryValue_, true))
        for (std::size_t address = 0; address < byAddress_.size() && address < maxAddresses; ++address)
            untold |= bitOf(address);
    // A failed allocation leaves the unit without a scratch buffer: it renders silence.
    applyAnnouncingOnce([this] { unit_->allocateRenderResources(); }, HostRereads::no, untold);
}

void Q51Processor::releaseResources()
{
    if (unit_->renderResourcesAllocated()) unit_->deallocateRenderResources();
}

void Q51Processor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    renderThread_.mark();
    juce::ScopedNoDenormals noDenormals;
    hostTime_.capture(getPlayHead());
    collectEvents(midi);
    renderSlices(buffer, buffer.getNumSamples());
    for (int channel = 2; channel < buffer.getNumChannels(); ++channel)
        buffer.clear(channel, 0, buffer.getNumSamples());
    midi.clear();
}

void Q51Processor::collectEvents(const juce::MidiBuffer& midi)
{
    // Host parameter values reached the engine when the host set them (PluginParameter).
    events_.clear();
    if (midi.isEmpty()) return;
    for (const auto message : midi)
    {
        // The unit reads channel messages only; system exclusive has nothing for it.
        if (message.numBytes < 1 || message.numBytes > 3 || events_.size() == events_.capacity()) continue;
        const auto* data = message.data;
        auto event = host::RenderEvent::midiEvent(data[0], message.numBytes > 1 ? data[1] : 0,
                                                  message.numBytes > 2 ? data[2] : 0, message.samplePosition);
        event.length = std::uint8_t(message.numBytes);
        events_.push_back(event);
    }
}

void Q51Processor::renderSlices(juce::AudioBuffer<float>& buffer, int frames)
{
    if (!render_)
    {
        buffer.clear();
        return;
    }
    const std::uint32_t maxFrames = std::max<std::uint32_t>(1, unit_->maximumFramesToRender());
    const auto channels = std::size_t(std::clamp(buffer.getNumChannels(), 0, 2));
    host::RenderEventList events(events_);
    std::uint32_t offset = 0;
    const auto total = std::uint32_t(std::max(frames, 0));
    // One call even for an empty block, so its events still reach the engine.
    do
    {
        const std::uint32_t count = std::min(total - offset, maxFrames);
        for (std::size_t c = 0; c < channels; ++c)
            outputs_[c] = {1, count * std::uint32_t(sizeof(float)),
                           buffer.getWritePointer(int(c), int(offset))};
        render_(count, host::AudioBufferList(outputs_.data(), channels), events);
        events = {};
        hostTime_.advance(count, getSampleRate());
        offset += count;
    } while (offset < total);
}

namespace
{
// End-to-end tests of the standalone app set Q51_NOTE_QUEUE_LOG to a file: each note the panel
// queues for the engine is appended to it as "<steady-clock µs> on|off <note>".
void logQueuedNotes(SynthController& controller)
{
    const char* path = std::getenv("Q51_NOTE_QUEUE_LOG");
    if (path == nullptr || *path == '\0') return;
    std::FILE* opened = std::fopen(path, "a");
    if (opened == nullptr) return;
    const std::shared_ptr<std::FILE> file(opened, [](std::FILE* f) { std::fclose(f); });
    controller.onNoteQueued = [file](int midi, bool on)
    {
        const auto us = std::chrono::duration_cast<std::chrono::microseconds>(
                            std::chrono::steady_clock::now().time_since_epoch())
                            .count();
        std::fprintf(file.get(), "%lld %s %d\n", static_cast<long long>(us), on ? "on" : "off", midi);
        std::fflush(file.get());
    };
}
} // namespace

juce::AudioProcessorEditor* Q51Processor::createEditor()
{
    // The standalone app is the container application; every plugin format is a plugin host.
    const bool containerApp = wrapperType == wrapperType_Standalone;
    if (viewController_ == nullptr)
    {
        viewController_ =
            std::make_unique<Q51AUViewController>(std::make_unique<JuceMainThread>(), !containerApp);
        viewController_->adopt(unit_, false);
    }
    auto* editor = new PanelEditor(*this, *viewController_, containerApp);
    // The editor loads the panel, which makes the controller.
    if (auto* controller = viewController_->controller();
        containerApp && controller && !controller->onNoteQueued)
        logQueuedNotes(*controller);
    return editor;
}

int Q51Processor::getNumPrograms()
{
    return std::max(1, int(presets_.size()));
}

int Q51Processor::getCurrentProgram()
{
    const auto preset = unit_->currentPreset();
    if (preset && preset->number >= 0 && preset->number < std::int64_t(presets_.size()))
        return int(preset->number);
    return 0;
}

void Q51Processor::setCurrentProgram(int index)
{
    if (index < 0 || index >= int(presets_.size())) return;
    applyAnnouncingOnce([&] { unit_->setCurrentPreset(presets_[std::size_t(index)]); });
    announceProgramChange();
}

void Q51Processor::announceProgramChange()
{
    // Hosts take display updates on their message thread only (VST3 makes edit-controller calls
    // from it); from any other thread the update waits for it.
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        updateHostDisplay(ChangeDetails{}.withProgramChanged(true));
        return;
    }
    programToAnnounce_.store(true);
    triggerAsyncUpdate();
}

const juce::String Q51Processor::getProgramName(int index)
{
    if (index < 0 || index >= int(presets_.size())) return {};
    return juce::String::fromUTF8(presets_[std::size_t(index)].name.c_str());
}

void Q51Processor::landWrites()
{
    if (viewController_ != nullptr)
        if (auto* controller = viewController_->controller()) controller->flushWrites();
    sharedDefaults().waitForWrites();
    standardDefaults().waitForWrites();
}

void Q51Processor::getStateInformation(juce::MemoryBlock& destination)
{
    // Values the host automated on the render thread belong in the state it saves now.
    unit_->syncPendingParameters();
    const auto bytes = host::encodeState(unit_->fullState());
    destination.replaceAll(bytes.data(), bytes.size());
}

void Q51Processor::setStateInformation(const void* data, int sizeInBytes)
{
    restoreState(data, sizeInBytes);
}

bool Q51Processor::restoreState(const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 0) return false;
    auto state = host::decodeState({static_cast<const std::uint8_t*>(data), std::size_t(sizeInBytes)});
    if (!state) return false;
    const auto entry = state->find(Q51AudioUnit::stateKey);
    const auto* bytes = entry != state->end() ? entry->second.bytes() : nullptr;
    const bool holdsSound =
        bytes != nullptr &&
        decodePatchLeniently(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()))
            .has_value();
    // The app's sound is the shared current patch, which the panel keeps whatever the audio device
    // and the unit read when it was made. The state the app saved at its last close may lag behind
    // it (another instance stored a sound since, or an older app saved it), so at start it stands in
    // only when there is no shared patch. States loaded later, with the panel up, apply as they are.
    if (wrapperType == wrapperType_Standalone && viewController_ == nullptr && readSharedCurrentPatch())
        state->erase(std::string(Q51AudioUnit::stateKey));
    // A VST3 host reads every value again after a state (JUCE's wrapper has it do so); told of the
    // moves as well, it would take them for edits of the player's.
    applyAnnouncingOnce([&] { unit_->setFullState(*state); },
                        wrapperType == wrapperType_VST3 ? HostRereads::yes : HostRereads::no);
    // The state brings back the program it was saved under.
    announceProgramChange();
    return holdsSound;
}

void Q51Processor::resetToDefaultSound()
{
    const Patch fresh;
    auto* controller = viewController_ != nullptr ? viewController_->controller() : nullptr;
    if (controller == nullptr)
    {
        unit_->applyPatch(fresh, Q51AudioUnit::PatchOrigin::savedState);
        return;
    }
    // As a loaded sound: played, shown unedited and stored for the next start.
    controller->setPatch(fresh);
    controller->setEdited(false);
    controller->persistCurrentPatch();
}

} // namespace q51
