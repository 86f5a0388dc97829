#include "app/StepSequence.h"

#include <nlohmann/json.hpp>

#include "app/CurrentSound.h"
#include "app/PanelOverlays.h"
#include "app/StoredText.h"
#include "platform/SettingsSuite.h"

namespace q51
{
namespace
{
// The memories as stored: a JSON array of exactly eight SavedPattern objects or nulls.
std::optional<StepSequence::Memories> decodeMemories(std::string_view data)
{
    const auto json = nlohmann::json::parse(data, nullptr, false);
    if (json.is_discarded() || !json.is_array() || json.size() != StepSequence::memoryCount)
        return std::nullopt;
    StepSequence::Memories slots{};
    for (std::size_t i = 0; i < slots.size(); ++i)
    {
        if (json[i].is_null()) continue;
        auto memory = SavedPattern::fromJSON(json[i]);
        if (!memory) return std::nullopt;
        slots[i] = std::move(*memory);
    }
    return slots;
}

// None when one memory doesn't encode.
std::optional<std::string> encodeMemories(const StepSequence::Memories& memories)
{
    auto array = nlohmann::json::array();
    for (const auto& slot : memories)
    {
        if (!slot)
        {
            array.push_back(nullptr);
            continue;
        }
        auto json = slot->toJSON();
        if (!json) return std::nullopt;
        array.push_back(std::move(*json));
    }
    return array.dump();
}
} // namespace

StepSequence::StepSequence(CurrentSound& sound, PanelOverlays& overlays, SettingsSuite& shared,
                           const Observable& changes)
    : sound_(sound), overlays_(overlays), shared_(shared), changes_(changes)
{
}

void StepSequence::loadStored()
{
    if (const auto stored = storedText(shared_, patternsKey))
        if (auto memories = decodeMemories(*stored)) publish(changes_, memories_, std::move(*memories));
}

void StepSequence::recall(int index)
{
    if (index < 0 || index >= memoryCount || !memories_[static_cast<std::size_t>(index)]) return;
    const SavedPattern memory = *memories_[static_cast<std::size_t>(index)];
    // One change per field, as the panel's bindings write them.
    sound_.edit([&](Patch& patch) { patch.pattern = memory.steps; });
    sound_.edit([&](Patch& patch) { patch.seqTempo = memory.tempo; });
    sound_.edit([&](Patch& patch) { patch.seqGate = memory.gate; });
    sound_.commitEdit();
}

void StepSequence::store(int index)
{
    if (index < 0 || index >= memoryCount) return;
    const Patch& patch = sound_.patch();
    SavedPattern memory;
    memory.steps = patch.pattern.value_or(std::vector<std::int64_t>(16, -1));
    memory.tempo = patch.seqTempo.value_or(0.4);
    memory.gate = patch.seqGate.value_or(0.5);
    memories_[static_cast<std::size_t>(index)] = std::move(memory);
    changes_.sendChange();

    if (const auto data = encodeMemories(memories_)) shared_.set(patternsKey, textBytes(*data));
}

void StepSequence::setStep(int index, std::optional<int> note)
{
    if (index < 0) return;
    sound_.edit(
        [&](Patch& patch)
        {
            auto steps = patch.pattern.value_or(std::vector<std::int64_t>(16, -1));
            // A stored sequence shorter than the step is padded with rests up to it.
            if (static_cast<std::size_t>(index) >= steps.size())
                steps.resize(static_cast<std::size_t>(index) + 1, -1);
            steps[static_cast<std::size_t>(index)] = note.value_or(-1);
            patch.pattern = std::move(steps);
        });
    sound_.commitEdit();
}

void StepSequence::tapStep(int index)
{
    if (index == selectedStep_)
        setStep(index, std::nullopt);
    else
        setSelectedStep(index);
}

void StepSequence::enterNote(int midi)
{
    if (!overlays_.showPatternEditor()) return;
    setStep(selectedStep_, midi);
    setSelectedStep((selectedStep_ + 1) % 16);
}

} // namespace q51
