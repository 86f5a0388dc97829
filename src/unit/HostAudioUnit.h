#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "unit/HostBufferList.h"
#include "unit/HostBus.h"
#include "unit/HostError.h"
#include "unit/HostParameterTree.h"
#include "unit/HostPreset.h"
#include "unit/HostRenderEvent.h"
#include "unit/HostState.h"
#include "unit/HostTimeCallbacks.h"

namespace q51::host
{

// Which component a unit is: four-character codes and a version, as a host files them.
struct ComponentDescription
{
    std::uint32_t type = 0;
    std::uint32_t subtype = 0;
    std::uint32_t manufacturer = 0;
    std::uint32_t version = 0;
};

constexpr std::uint32_t fourCharCode(const char (&code)[5])
{
    return std::uint32_t(std::uint8_t(code[0])) << 24 | std::uint32_t(std::uint8_t(code[1])) << 16 |
           std::uint32_t(std::uint8_t(code[2])) << 8 | std::uint32_t(std::uint8_t(code[3]));
}

// Renders `frameCount` frames into the output buffers after handling the block's events. Called
// on the host's real-time thread; it must not lock, allocate or wait.
using RenderBlock =
    std::function<Status(std::uint32_t frameCount, AudioBufferList output, RenderEventList events)>;

// What a host sees of an instrument: parameter tree, buses, frame limit, presets, full state,
// musical-context and transport callbacks, render resources and the render block. A subclass
// overrides what it provides. Threads: configuration, allocation and state calls come from the
// host's threads one at a time, never while a render call runs, except where a member says
// otherwise; the render block runs on the real-time thread.
class AudioUnit
{
public:
    explicit AudioUnit(const ComponentDescription& description) : description_(description) {}
    virtual ~AudioUnit() = default;
    AudioUnit(const AudioUnit&) = delete;
    AudioUnit& operator=(const AudioUnit&) = delete;

    const ComponentDescription& componentDescription() const { return description_; }

    // Any thread.
    std::shared_ptr<ParameterTree> parameterTree() const;
    void setParameterTree(std::shared_ptr<ParameterTree> tree);

    virtual const BusArray& inputBusses() const { return noInputs_; }
    virtual const BusArray& outputBusses() const { return noOutputs_; }

    std::uint32_t maximumFramesToRender() const { return maximumFrames_; }
    std::optional<Error> setMaximumFramesToRender(std::uint32_t frames);

    virtual double tailTime() const { return 0.0; }

    virtual std::vector<Preset> factoryPresets() const { return {}; }
    virtual std::optional<Preset> currentPreset() const { return std::nullopt; }
    virtual void setCurrentPreset(const std::optional<Preset>&) {}

    // The base entries name the component ("type", "subtype", "manufacturer", "version") and the
    // current preset, when there is one ("preset-number", "name"). Setting a state hands its
    // preset entries (none when absent) to presetOfRestoredState.
    static constexpr std::string_view presetNumberKey = "preset-number";
    static constexpr std::string_view presetNameKey = "name";
    virtual StateDictionary fullState() const;
    virtual void setFullState(const std::optional<StateDictionary>& state);

    // Offered by the host before allocation; the unit keeps what it needs when it allocates.
    void setMusicalContextBlock(MusicalContextBlock block) { musicalContextBlock_ = std::move(block); }
    const MusicalContextBlock& musicalContextBlock() const { return musicalContextBlock_; }
    void setTransportStateBlock(TransportStateBlock block) { transportStateBlock_ = std::move(block); }
    const TransportStateBlock& transportStateBlock() const { return transportStateBlock_; }

    // Checks the output formats and the frame limit and locks the formats; none on success.
    virtual std::optional<Error> allocateRenderResources();
    virtual void deallocateRenderResources();
    bool renderResourcesAllocated() const { return allocated_; }

    // The block the host calls on its render thread; take it once and keep it.
    virtual RenderBlock internalRenderBlock() = 0;
    RenderBlock renderBlock() { return internalRenderBlock(); }

protected:
    // The preset a restored state was saved under: it becomes the current preset as a record only,
    // since the state itself holds the sound (nothing is loaded from the preset).
    virtual void presetOfRestoredState(const std::optional<Preset>&) {}

private:
    void lockFormats(bool locked) const;

    ComponentDescription description_;
    mutable std::mutex treeLock_;
    std::shared_ptr<ParameterTree> tree_;
    BusArray noInputs_{BusType::input};
    BusArray noOutputs_{BusType::output};
    std::uint32_t maximumFrames_ = 512;
    MusicalContextBlock musicalContextBlock_;
    TransportStateBlock transportStateBlock_;
    bool allocated_ = false;
};

} // namespace q51::host
