/*
 * Implements the base unit's shared behaviour: a parameter-tree pointer swapped under a mutex, a
 * frame limit that can't change while allocated, a full state made of the component codes plus the
 * current preset, and allocation that checks every output format. Allocating sets allocated_ and
 * locks every bus's format, so setMaximumFramesToRender and Bus::setFormat both refuse changes
 * until deallocation unlocks them.
 */
#include "unit/HostAudioUnit.h"

namespace q51::host
{

std::shared_ptr<ParameterTree> AudioUnit::parameterTree() const
{
    // The mutex covers only the pointer. Callers get their own shared_ptr, which keeps the tree
    // alive even if another thread replaces it.
    std::lock_guard lock(treeLock_);
    return tree_;
}

void AudioUnit::setParameterTree(std::shared_ptr<ParameterTree> tree)
{
    std::lock_guard lock(treeLock_);
    tree_ = std::move(tree);
}

std::optional<Error> AudioUnit::setMaximumFramesToRender(std::uint32_t frames)
{
    if (allocated_)
        return Error{Error::Code::invalidProperty, "the frame limit can't change while rendering"};
    if (frames == 0) return Error{Error::Code::tooManyFrames, "the frame limit must be at least 1"};
    maximumFrames_ = frames;
    return std::nullopt;
}

StateDictionary AudioUnit::fullState() const
{
    StateDictionary state{
        {"type", std::int64_t(description_.type)},
        {"subtype", std::int64_t(description_.subtype)},
        {"manufacturer", std::int64_t(description_.manufacturer)},
        {"version", std::int64_t(description_.version)},
    };
    if (const auto preset = currentPreset())
    {
        state.insert_or_assign(std::string(presetNumberKey), preset->number);
        state.insert_or_assign(std::string(presetNameKey), preset->name);
    }
    return state;
}

void AudioUnit::setFullState(const std::optional<StateDictionary>& state)
{
    if (!state) return;
    std::optional<Preset> preset;
    const auto number = state->find(presetNumberKey);
    // A preset is restored only when the number entry holds an integer. A missing or non-string
    // name gives an empty name, so {"preset-number": 3} yields Preset{3, ""}.
    if (number != state->end() && number->second.integer())
    {
        const auto name = state->find(presetNameKey);
        const std::string* text = name != state->end() ? name->second.string() : nullptr;
        preset = Preset{*number->second.integer(), text ? *text : std::string()};
    }
    presetOfRestoredState(preset);
}

std::optional<Error> AudioUnit::allocateRenderResources()
{
    if (maximumFrames_ == 0) return Error{Error::Code::tooManyFrames, "the frame limit must be at least 1"};
    const auto& outputs = outputBusses();
    for (std::size_t i = 0; i < outputs.count(); ++i)
        if (!outputs[i].format().isValid())
            return Error{Error::Code::invalidFormat, "an output bus has no usable format"};
    // Set only after every output passed. Input buses are locked too, without being checked.
    allocated_ = true;
    lockFormats(true);
    return std::nullopt;
}

void AudioUnit::deallocateRenderResources()
{
    // Runs unconditionally, so calling it twice is harmless.
    allocated_ = false;
    lockFormats(false);
}

void AudioUnit::lockFormats(bool locked) const
{
    for (const BusArray* array : {&inputBusses(), &outputBusses()})
        for (std::size_t i = 0; i < array->count(); ++i)
            (*array)[i].setFormatLocked(locked);
}

} // namespace q51::host
