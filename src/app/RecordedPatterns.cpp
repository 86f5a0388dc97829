/*
 * Connects the pattern store to the synth engine for one part's recorded patterns. It seeds the
 * store from older memories, lays imported pattern files into the first free slot, and pushes the
 * current slot's notes to the engine as a staged pattern. Notes played while the engine records
 * are captured into the current slot, lengths included. A 50 ms timer, re-posted to the main
 * thread, publishes the running step and, for linked slots, stages the next filled slot once per
 * cycle on its last step.
 */
#include "app/RecordedPatterns.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>

#include "app/OstrelPatternFile.h"
#include "dsp/SynthEngine.h"
#include "platform/Folders.h"

namespace q51
{

int quantizedStepIndex(int count, double position, double stepLength)
{
    // A count or step length of zero, below zero or NaN gives step 0.
    if (count <= 0 || !(stepLength > 0.0)) return 0;
    // The +0.3 rounds a note in the last 30% of a step up to the next one: 2.75 steps gives
    // floor(3.05) = 3, while 2.65 gives 2.
    const double d = std::floor(position / stepLength + 0.3);
    if (!(d >= 0.0)) // negative, or not a number
        return 0;
    // Reduced as a double first, so no position is too large for an int.
    const double wrapped = std::fmod(d, static_cast<double>(count));
    // Wraps into the pattern, e.g. step 35 in a 32-step pattern gives 3.
    return std::isfinite(wrapped) ? static_cast<int>(wrapped) : 0;
}

namespace
{
// The engine's step now, as the player counts it.
std::int64_t engineStep(const SynthEngine& engine)
{
    // Frames per step below 1 count as 1, avoiding a division by zero. The result is capped at the
    // last step.
    const std::int64_t framesPerStep = std::max<std::int64_t>(engine.patFramesPerStep(), 1);
    return std::min(engine.patPos() / framesPerStep, engine.patSteps() - 1);
}
} // namespace

std::optional<std::string> PatternLaying::slotName() const
{
    if (outcome != Outcome::laid) return std::nullopt;
    // Slots count from zero and names from one: slot 0 is "P1".
    return "P" + std::to_string(slot + 1);
}

RecordedPatterns::RecordedPatterns(SynthEngine& engine, MainThread& mainThread, SettingsSuite& standard,
                                   const Observable& changes, DeferredWriter& writer,
                                   PatternStore::Failed failed, const WriteFaults* faults)
    : engine_(engine), main_(mainThread), changes_(changes),
      store_(standard, folders::documents(), &writer, std::move(failed), faults)
{
    // Held in storeRelay_, which keeps the relay subscribed.
    storeRelay_ = store_.changes.subscribe([this] { changes_.sendChange(); });
}

void RecordedPatterns::seedFrom(std::span<const std::optional<SavedPattern>> memories)
{
    const bool anyMemory =
        std::any_of(memories.begin(), memories.end(), [](const auto& m) { return m.has_value(); });
    // Seeds only an empty store, and only when some memory exists, so recorded patterns are never
    // overwritten.
    if (!store_.patterns().empty() || !anyMemory) return;
    for (std::size_t i = 0; i < memories.size(); ++i)
    {
        const auto& memory = memories[i];
        if (!memory) continue;
        std::vector<PatternEvent> events;
        // Only the first 16 steps are read. A negative value means an empty step and is skipped.
        // Memory i becomes a one-bar slot i.
        const std::size_t steps = std::min<std::size_t>(memory->steps.size(), 16);
        for (std::size_t j = 0; j < steps; ++j)
            if (memory->steps[j] >= 0)
                events.push_back(
                    {static_cast<std::int64_t>(j), memory->steps[j], std::nullopt, std::nullopt});
        if (events.empty()) continue;
        store_.setSlot(part, static_cast<int>(i), std::move(events), 1);
        store_.save();
    }
}

PatternLaying RecordedPatterns::lay(const OstrelPatternFile::Pattern& pattern, int transpose)
{
    using Outcome = PatternLaying::Outcome;
    store_.refresh(); // another instance may have filled a slot since
    int slot = 0;
    // A slot is passed over when it holds events or takenElsewhere reports it. Full slots are
    // reported before an empty pattern is.
    while (slot < PatternStore::slotCount &&
           (store_.hasEvents(part, slot) || store_.takenElsewhere(part, slot)))
        ++slot;
    if (slot == PatternStore::slotCount) return {Outcome::slotsFull};
    if (pattern.notes.empty()) return {Outcome::noNotes};

    std::vector<PatternEvent> events;
    events.reserve(pattern.notes.size());
    for (const auto& note : pattern.notes)
        events.push_back({note.step, std::clamp<std::int64_t>(note.key + transpose, 0, 127),
                          static_cast<float>(note.velocity) / 127.0f, note.length});
    store_.setSlot(part, slot, std::move(events),
                   std::clamp<std::int64_t>(pattern.bars, 1, PatternStore::maxBars));
    store_.save();
    // The laid slot becomes current and is pushed, so the engine plays it next.
    store_.setCurrentSlot(slot, part);
    pushToEngine();
    return {Outcome::laid, slot};
}

void RecordedPatterns::pushToEngine()
{
    const auto key = PatternStore::slotKey(part, store_.currentSlot(part));
    std::vector<SynthEngine::PatNote> notes;
    if (const auto found = store_.patterns().find(key); found != store_.patterns().end())
    {
        notes.reserve(found->second.size());
        for (const auto& e : found->second)
        {
            // A missing length or one under 2 steps plays as 1 step.
            const std::int64_t dur = e.duration && *e.duration >= 2 ? *e.duration : 1;
            notes.push_back(
                {static_cast<std::int32_t>(std::clamp<std::int64_t>(e.step, INT32_MIN, INT32_MAX)),
                 static_cast<std::int32_t>(std::clamp<std::int64_t>(e.key, INT32_MIN, INT32_MAX)),
                 e.velocity.value_or(1.0f),
                 static_cast<std::int32_t>(std::min<std::int64_t>(dur, INT32_MAX))});
        }
    }
    // The length in steps is bars times 16. A slot with no entry stages no notes at that length.
    engine_.stagePattern(notes, static_cast<std::int64_t>(store_.barCount(part)) * 16);
}

void RecordedPatterns::startTimer()
{
    // The old timer is dropped first, so only one runs. lastCycle_ starts at the current cycle, so
    // the first tick doesn't count it as new.
    timer_.reset();
    lastCycle_ = engine_.patCycle();
    prestaged_ = false;
    std::weak_ptr<int> alive = alive_;
    MainThread& main = main_;
    timer_ = main_.startTimer(std::chrono::milliseconds(50),
                              [this, alive, &main]
                              {
                                  // Each tick is posted to the main thread and dropped once alive_
                                  // is gone.
                                  main.post(
                                      [this, alive]
                                      {
                                          if (!alive.expired()) timerTick();
                                      });
                              });
}

void RecordedPatterns::timerTick()
{
    const auto state = engine_.loopState();
    const bool running =
        state == SynthEngine::LoopState::recording || state == SynthEngine::LoopState::playing;
    const int step = running ? static_cast<int>(engineStep(engine_)) : -1;
    publishIfChanged(changes_, displayRunning_, running);
    publishIfChanged(changes_, displayStep_, step);

    // A new cycle clears prestaged_, so the next slot can be staged again.
    if (const std::int64_t cycle = engine_.patCycle(); cycle != lastCycle_)
    {
        lastCycle_ = cycle;
        prestaged_ = false;
    }

    if (running && store_.isLinked(part) && !prestaged_)
    {
        // With 2 bars the pattern has 32 steps, so staging happens when step is 31, at most once
        // per cycle.
        if (store_.barCount(part) * 16 == step + 1)
        {
            const int current = store_.currentSlot(part);
            const auto next = store_.nextFilledSlot(part, current);
            if (next && *next != current)
            {
                store_.setCurrentSlot(*next, part);
                pushToEngine();
            }
            prestaged_ = true;
        }
    }

    // The timer stops itself once the engine neither runs nor counts in; startTimer must be called
    // again.
    if (!running && state != SynthEngine::LoopState::countIn) timer_.reset();
}

void RecordedPatterns::captureNoteOn(int midi, float velocity)
{
    if (engine_.loopState() != SynthEngine::LoopState::recording) return;
    const int n = store_.barCount(part) * 16;
    // Position and step length in samples: only their ratio counts, and it needs no sample rate.
    const int h = quantizedStepIndex(n, static_cast<double>(engine_.patPos()),
                                     static_cast<double>(engine_.patFramesPerStep()));
    // Keeps s within 0..n-1 as the stored step.
    const int s = ((h % n) + n) % n;
    // Stored without a length; captureNoteOff fills it in.
    if (store_.addEvent(part, store_.currentSlot(part), {s, midi, velocity, std::nullopt})) store_.save();
    // When rounding moved the note off the engine's current step, stageSkip is given that step and
    // key.
    if (h != engineStep(engine_)) engine_.stageSkip(h, midi);
    // Remembers the step and press time per key for the release; a second press of the same key
    // replaces the first.
    captureHeld_[midi] = {h, main_.now()};
    pushToEngine();
}

void RecordedPatterns::captureNoteOff(int midi)
{
    const auto held = captureHeld_.find(midi);
    // A release without a captured press, e.g. one pressed before recording, is ignored.
    if (held == captureHeld_.end()) return;
    const CaptureHeld entry = held->second;
    captureHeld_.erase(held);

    const double sampleRate = engine_.sampleRate();
    double stepSeconds =
        sampleRate > 0.0 ? static_cast<double>(engine_.patFramesPerStep()) / sampleRate : 0.0;
    if (!(stepSeconds >= 0.01)) // at least 10 ms, and never a NaN
        stepSeconds = 0.01;
    // Held length in steps, e.g. 0.5 s at 0.125 s per step gives 4.
    const double len = std::round((main_.now() - entry.att) / stepSeconds);
    // Holds rounding below 2 steps keep no length and play as 1 step.
    if (!(len >= 2.0)) return;

    const std::int64_t maxLength = static_cast<std::int64_t>(store_.barCount(part)) * 16;
    const std::int64_t length =
        len >= static_cast<double>(maxLength) ? maxLength : static_cast<std::int64_t>(len);
    if (store_.setEventLength(part, store_.currentSlot(part), entry.step, midi, length)) store_.save();
    pushToEngine();
}

} // namespace q51
