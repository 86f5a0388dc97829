// Patterns: the recorded slot handed to the engine, the pattern timer with its link advance, the
// eight pattern memories of the patch's sequence, and step entry.
#include "app/SynthController.h"

#include <algorithm>
#include <chrono>

#include <nlohmann/json.hpp>

#include "dsp/SynthEngine.h"
#include "platform/SettingsSuite.h"

namespace q51
{

// Builds the engine's note list from the current slot of `part`; a missing slot stages an empty
// pattern that still has the slot's bar length.
void SynthController::pushPatternToEngine()
{
    const auto key = PatternStore::slotKey(part, patterns_->currentSlot(part));
    std::vector<SynthEngine::PatNote> notes;
    if (const auto found = patterns_->patterns.find(key); found != patterns_->patterns.end())
    {
        notes.reserve(found->second.size());
        for (const auto& e : found->second)
        {
            // A missing duration, or one below 2, becomes a single step.
            const std::int64_t dur = e.duration && *e.duration >= 2 ? *e.duration : 1;
            // Step and key are clamped to the int32 range before narrowing, so out-of-range stored
            // values saturate instead of wrapping; a missing velocity becomes 1.
            notes.push_back(
                {static_cast<std::int32_t>(std::clamp<std::int64_t>(e.step, INT32_MIN, INT32_MAX)),
                 static_cast<std::int32_t>(std::clamp<std::int64_t>(e.key, INT32_MIN, INT32_MAX)),
                 e.velocity.value_or(1.0f),
                 static_cast<std::int32_t>(std::min<std::int64_t>(dur, INT32_MAX))});
        }
    }
    // The length is 16 steps per bar, so two bars give 32 steps.
    engine_->stagePattern(notes, static_cast<std::int64_t>(patterns_->barCount(part)) * 16);
}

void SynthController::startPatternTimer()
{
    // Drops any earlier timer so that only one ticks, and samples the current cycle so the first
    // tick does not see a wrap that never happened.
    patTimer_.reset();
    patLastCycle_ = engine_->patCycle();
    patPrestaged_ = false;
    // The timer posts the real work to the main thread; the weak copy of alive_ lets a queued task
    // skip patternTimerTick once the controller is gone.
    std::weak_ptr<int> alive = alive_;
    MainThread& main = main_;
    patTimer_ = main_.startTimer(std::chrono::milliseconds(50),
                                 [this, alive, &main]
                                 {
                                     main.post(
                                         [this, alive]
                                         {
                                             if (!alive.expired()) patternTimerTick();
                                         });
                                 });
}

void SynthController::patternTimerTick()
{
    const auto state = engine_->loopState();
    const bool running =
        state == SynthEngine::LoopState::recording || state == SynthEngine::LoopState::playing;
    // -1 stands for no step while the loop is not running.
    int step = -1;
    if (running)
    {
        const std::int64_t framesPerStep = std::max<std::int64_t>(engine_->patFramesPerStep(), 1);
        // The step is the play position divided by frames per step (at least 1, to avoid dividing
        // by zero), capped at the last step: at 1000 frames per step, position 2500 gives step 2.
        step = static_cast<int>(std::min(engine_->patPos() / framesPerStep, engine_->patSteps() - 1));
    }
    publishIfChanged(patDisplayRunning_, running);
    publishIfChanged(patDisplayStep_, step);

    // A new engine cycle means the loop wrapped, so prestaging is allowed again.
    if (const std::int64_t cycle = engine_->patCycle(); cycle != patLastCycle_)
    {
        patLastCycle_ = cycle;
        patPrestaged_ = false;
    }

    // When slots are linked, the next filled slot is staged while the last step plays, at most
    // once per cycle, so the engine has it ready when the loop ends.
    if (running && patterns_->isLinked(part) && !patPrestaged_)
    {
        // With 2 bars this fires at step 31, the last of the 32 steps.
        if (patterns_->barCount(part) * 16 == step + 1)
        {
            const int current = patterns_->currentSlot(part);
            const auto next = patterns_->nextFilledSlot(part, current);
            if (next && *next != current)
            {
                patterns_->setCurrentSlot(*next, part);
                pushPatternToEngine();
            }
            // Set even when there is no other slot to move to, so the search is not repeated on
            // every tick of the last step.
            patPrestaged_ = true;
        }
    }

    // The timer stops itself once the loop has stopped; a count-in keeps it going because playing
    // follows.
    if (!running && state != SynthEngine::LoopState::countIn) patTimer_.reset();
}

void SynthController::applyAndSync()
{
    engine_->applyPatch(patch_);
    syncSampleVoice();
}

void SynthController::recallPatternSlot(int index)
{
    // Indices out of range and empty memories are ignored.
    if (index < 0 || index >= memoryCount || !patternSlots_[static_cast<std::size_t>(index)]) return;
    const SavedPattern memory = *patternSlots_[static_cast<std::size_t>(index)];
    // Steps, tempo and gate are written one at a time, and each is followed by a change notice and
    // a push to the engine and sample voice.
    patch_.pattern = memory.steps;
    changes.sendChange();
    applyAndSync();
    patch_.seqTempo = memory.tempo;
    changes.sendChange();
    applyAndSync();
    patch_.seqGate = memory.gate;
    changes.sendChange();
    applyAndSync();
    // The patch is marked edited and stored only once, after all three fields are in place.
    publish(isEdited_, true);
    persistCurrentPatch();
}

void SynthController::storePatternSlot(int index)
{
    if (index < 0 || index >= memoryCount) return;
    SavedPattern memory;
    // A patch without a sequence stores 16 rests (-1), with tempo 0.4 and gate 0.5.
    memory.steps = patch_.pattern.value_or(std::vector<std::int64_t>(16, -1));
    memory.tempo = patch_.seqTempo.value_or(0.4);
    memory.gate = patch_.seqGate.value_or(0.5);
    patternSlots_[static_cast<std::size_t>(index)] = std::move(memory);
    changes.sendChange();

    // All memories are written as a single JSON array, with null for empty ones, so each memory
    // keeps its position.
    auto array = nlohmann::json::array();
    for (const auto& slot : patternSlots_)
    {
        if (!slot)
        {
            array.push_back(nullptr);
            continue;
        }
        auto json = slot->toJSON();
        if (!json) return; // nothing is stored when one memory doesn't encode
        array.push_back(std::move(*json));
    }
    const std::string data = array.dump();
    // The JSON text is stored as raw bytes under patternsKey.
    defaults_.set(patternsKey, Bytes(data.begin(), data.end()));
}

void SynthController::setStep(int index, std::optional<int> note)
{
    // Negative indices are ignored; there is no upper bound, so a large index lengthens the
    // sequence.
    if (index < 0) return;
    auto steps = patch_.pattern.value_or(std::vector<std::int64_t>(16, -1));
    // A stored sequence shorter than the step is padded with rests up to it.
    if (static_cast<std::size_t>(index) >= steps.size())
        steps.resize(static_cast<std::size_t>(index) + 1, -1);
    // No note writes -1, a rest.
    steps[static_cast<std::size_t>(index)] = note.value_or(-1);
    patch_.pattern = std::move(steps);
    changes.sendChange();
    applyAndSync();
    publish(isEdited_, true);
    persistCurrentPatch();
}

void SynthController::tapStep(int index)
{
    // Tapping the selected step clears it to a rest; tapping any other step only selects it.
    if (index == seqSelectedStep_)
        setStep(index, std::nullopt);
    else
        publish(seqSelectedStep_, index);
}

} // namespace q51
