/*
 * Keeps the patch's step sequence and the pattern memories, changing the patch only through the
 * sound's edit followed by one commitEdit. store() updates the memory and its time in memory,
 * sends the change, then hands the writer a job that merges this side's memories with what is on
 * disk under the Stored lock. loadStored() sets that job's baseline records, so it is meant to run
 * before the first store.
 */
#include "app/StepSequence.h"

#include <mutex>

#include "app/CurrentSound.h"
#include "app/PanelOverlays.h"
#include "app/RecordMerge.h"
#include "app/StoredText.h"
#include "platform/DeferredWriter.h"
#include "platform/SettingsSuite.h"

namespace q51
{
// Held through a shared_ptr so a write job still queued on the writer's thread keeps it alive; the
// mutex keeps the job and loadStored from touching the baselines at once.
struct StepSequence::Stored
{
    std::mutex lock;
    RecordMemory<memories::Record> memory;
};

StepSequence::StepSequence(CurrentSound& sound, PanelOverlays& overlays, SettingsSuite& shared,
                           DeferredWriter& writer, const Observable& changes)
    : sound_(sound), overlays_(overlays), shared_(shared), writer_(writer), changes_(changes),
      stored_(std::make_shared<Stored>())
{
}

StepSequence::~StepSequence() = default;

void StepSequence::loadStored()
{
    // Times are read and memories published only when the patterns text decodes; otherwise the
    // memories keep their defaults.
    if (const auto stored = storedText(shared_, patternsKey))
        if (auto loaded = memories::decode(*stored))
        {
            times_ = memories::decodeTimes(storedText(shared_, memories::timesKey));
            publish(changes_, memories_, std::move(*loaded));
        }
    std::lock_guard lock(stored_->lock);
    // Both baselines start as the loaded record, so the first merge counts only memories stored
    // after this point as changes of ours.
    stored_->memory.oursBefore = stored_->memory.storedBefore = memories::record(memories_, times_);
}

void StepSequence::recall(int index)
{
    // Out of range or an empty memory does nothing.
    if (index < 0 || index >= memoryCount || !memories_[static_cast<std::size_t>(index)]) return;
    // A copy, so the edits below read a value that no change to memories_ can move.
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
    // An unset patch field is stored as its default: sixteen rests, tempo 0.4, gate 0.5.
    memory.steps = patch.pattern.value_or(std::vector<std::int64_t>(16, -1));
    memory.tempo = patch.seqTempo.value_or(0.4);
    memory.gate = patch.seqGate.value_or(0.5);
    memories_[static_cast<std::size_t>(index)] = std::move(memory);
    // The merge keeps whichever side stored a memory later, by these times.
    times_[static_cast<std::size_t>(index)] = secondsSince1970();
    changes_.sendChange();

    // A store the player asked for lands at once.
    writer_.submitChecked(
        std::string(patternsKey),
        [stored = stored_, &shared = shared_, ours = memories::record(memories_, times_)]
        {
            RecordsLock lock(stored->lock);
            // A lock not taken in time fails the write as other; the next store tries again.
            if (lock.timedOut()) return WriteFailure::other;
            return writeMergedRecord(
                stored->memory, ours,
                [&]() -> std::optional<memories::Record>
                {
                    const auto text = storedText(shared, patternsKey);
                    // Nothing on disk reads as an empty record, while text that does not decode
                    // returns none.
                    if (!text) return memories::Record{};
                    const auto onDisk = memories::decode(*text);
                    if (!onDisk) return std::nullopt;
                    return memories::record(*onDisk,
                                            memories::decodeTimes(storedText(shared, memories::timesKey)));
                },
                [](const auto& ours, const auto& oursBefore, const auto& stored, const auto&)
                { return memories::merge(ours, oursBefore, stored); },
                [&](const memories::Record& result)
                {
                    const auto data = memories::encode(memories::memoriesOf(result));
                    if (!data) return WriteFailure::other;
                    // The times are written only after the patterns landed, and the first failure
                    // is returned.
                    if (const auto failure = shared.storeNow(patternsKey, textBytes(*data));
                        failure != WriteFailure::none)
                        return failure;
                    return shared.storeNow(memories::timesKey,
                                           textBytes(memories::encodeTimes(memories::timesOf(result))));
                });
        },
        DeferredWriter::When::now);
}

void StepSequence::setStep(int index, std::optional<int> note)
{
    if (index < 0) return;
    sound_.edit(
        [&](Patch& patch)
        {
            // Index 20 on a 16-step sequence resizes it to 21, steps 16 to 20 being rests (-1).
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
    // Entry wraps at 16 (step 15 moves to 0), even when the sequence holds more steps.
    setSelectedStep((selectedStep_ + 1) % 16);
}

} // namespace q51
