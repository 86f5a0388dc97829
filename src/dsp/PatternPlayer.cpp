/*
 * Plays a looped pattern one sample at a time, in steps whose length follows the tempo parameter.
 * Another thread fills a StagedPattern, and take() installs it on the render thread, merging its
 * skips. Each run() moves pos_ by one frame and starts a step's notes once, when the step changes;
 * it counts down the notes that are sounding and wraps at the pattern's end. quietFrames() and
 * skip() let a caller jump over frames where run() would only count. record(), playStop(), clear()
 * and relocate() drive the transport state, which other threads read through relaxed atomics.
 */
#include "dsp/PatternPlayer.h"

#include <algorithm>
#include <cmath>

#include "dsp/ClockSteps.h"

namespace q51
{
namespace
{
constexpr auto relaxed = std::memory_order_relaxed;
// The first beat of a bar clicks at the higher pitch, and other beats at the lower.
constexpr float barClickHz = 1568.0f;
constexpr float beatClickHz = 1046.0f;
} // namespace

void StagedPattern::stage(std::span<const PatNote> notes, std::int64_t length)
{
    // Notes past capacity are dropped, and count records how many were kept.
    const std::size_t n = std::min<std::size_t>(notes.size(), capacity);
    for (std::size_t i = 0; i < n; ++i)
    {
        PatNote e = notes[i];
        // A duration below 1 becomes 1, which startStep plays with the plain gate length.
        e.dur = std::max(e.dur, 1);
        events[i] = e;
    }
    count = static_cast<std::int64_t>(n);
    // A length of 0 or less becomes one step, so the min(…, steps() - 1) in run() never gives a
    // negative step.
    steps = std::max<std::int64_t>(length, 1);
    // Tells take() that events, count and steps hold a new pattern; skips are handed over whether
    // or not this is set.
    pending = true;
}

void StagedPattern::skip(std::int32_t step, std::int32_t note)
{
    if (skipCount >= skipCapacity) return;
    // takeSkip compares only step and note, so level and dur are filler here.
    skips[static_cast<std::size_t>(skipCount++)] = {step, note, 1.0f, 1};
}

PatternPlayer::PatternPlayer(const EngineParams& params) : params_(params)
{
    // -1 marks the slots that hold no note.
    soundingNotes_.fill(-1);
}

std::int64_t PatternPlayer::stepLength() const
{
    return stepFrames(sampleRate_, params_.seqBPM.load(relaxed), 1000);
}

void PatternPlayer::take(StagedPattern& staged)
{
    if (staged.pending)
    {
        // Only the first count events are copied, and entries past eventCount_ are never read.
        std::copy_n(staged.events.begin(), staged.count, events_.begin());
        eventCount_ = staged.count;
        steps_.store(staged.steps, relaxed);
        staged.pending = false;
        // Uses the step length from the last run. With 8 steps of 12000 frames (96000) and pos
        // 150000, the player goes back to step 0.
        if (pos() >= staged.steps * framesPerStep()) rewind();
    }
    // Extra skips are dropped once the player's list is full; the staged list is emptied either
    // way.
    for (std::int64_t i = 0; i < staged.skipCount && skipCount_ < skipCapacity; ++i)
        skips_[static_cast<std::size_t>(skipCount_++)] = staged.skips[static_cast<std::size_t>(i)];
    staged.skipCount = 0;
}

void PatternPlayer::rewind()
{
    pos_.store(0, relaxed);
    // -1 makes the next run() start the notes of step 0, even when step 0 was the last one played.
    lastStep_ = -1;
}

// ---- Playing ----------------------------------------------------------------------------------

float PatternPlayer::run(NoteSink& notes, bool metronome)
{
    const LoopState s = state();
    if (s == LoopState::countIn) return countIn();
    if (s != LoopState::recording && s != LoopState::playing) return 0.0f;

    const std::int64_t fps = stepLength();
    // Published for readers on other threads and for take().
    framesPerStep_.store(fps, relaxed);
    const std::int64_t length = steps() * fps;
    std::int64_t at = pos();
    // The clamp holds when the tempo has risen. For example, with 16 steps, fps falling from 12000
    // to 6000 at pos 150000 gives step 25, clamped to 15, and ++at ≥ 96000 wraps at once.
    const std::int64_t step = std::min(at / fps, steps() - 1);

    float click = 0.0f;
    if (step != lastStep_) click = startStep(notes, step, fps, metronome);
    // Runs after startStep, so a new note given 400 frames is counted down on this frame too and
    // sounds for exactly 400 runs.
    endNotes(notes);

    if (++at >= length)
    {
        at = 0;
        // Resetting lastStep_ lets step 0 start again, even in a one-step pattern; cycle_ counts
        // completed passes.
        lastStep_ = -1;
        cycle_.fetch_add(1, relaxed);
    }
    pos_.store(at, relaxed);
    return click;
}

std::int64_t PatternPlayer::quietFrames() const
{
    const LoopState s = state();
    if (s == LoopState::countIn)
    {
        // Beats start where the count is a multiple of the beat; the count-in ends at the last frame.
        if (countFrames_ <= 1) return 0;
        return std::min(countFrames_ % beatFrames_, countFrames_ - 1);
    }
    if (s != LoopState::recording && s != LoopState::playing) return neverFrames;
    const std::int64_t fps = stepLength();
    const std::int64_t length = steps() * fps;
    const std::int64_t at = pos();
    // A step would start on the next run, so no frame can be skipped.
    if (std::min(at / fps, steps() - 1) != lastStep_) return 0;
    // Up to the next step's start (the last step runs to the end) and short of the wrap.
    std::int64_t quiet = std::min(std::min((lastStep_ + 1) * fps, length) - at, length - at - 1);
    // A note stops on the run where its count reaches 0, so a note with 5 left allows at most 4
    // quiet frames.
    for (std::int64_t i = 0; i < soundingCount_; ++i)
        quiet = std::min(quiet, soundingLeft_[static_cast<std::size_t>(i)] - 1);
    return std::max<std::int64_t>(quiet, 0);
}

void PatternPlayer::skip(std::int64_t frames)
{
    const LoopState s = state();
    if (frames <= 0) return;
    if (s == LoopState::countIn)
    {
        countFrames_ -= frames;
        return;
    }
    if (s != LoopState::recording && s != LoopState::playing) return;
    // Refreshes the step-length readout as run() would.
    framesPerStep_.store(stepLength(), relaxed);
    for (std::int64_t i = 0; i < soundingCount_; ++i)
        soundingLeft_[static_cast<std::size_t>(i)] -= frames;
    // No wrap is needed: quietFrames() stays short of length - at.
    pos_.store(pos() + frames, relaxed);
}

float PatternPlayer::countIn()
{
    float click = 0.0f;
    if (countFrames_ % beatFrames_ == 0)
    {
        // countFrames_ starts at 4 beats, so 4b, 3b, 2b and b give beats 1 to 4, and beat 1 takes
        // the bar click.
        const auto beat = static_cast<std::int32_t>(5 - countFrames_ / beatFrames_);
        countBeat_.store(beat, relaxed);
        click = beat == 1 ? barClickHz : beatClickHz;
    }
    // When the count runs out, recording starts at frame 0 with no skips left.
    if (--countFrames_ <= 0)
    {
        setState(LoopState::recording);
        countBeat_.store(0, relaxed);
        rewind();
        skipCount_ = 0;
    }
    return click;
}

// Starts the notes of `step` that are not to be passed over; returns the metronome's click pitch.
float PatternPlayer::startStep(NoteSink& notes, std::int64_t step, std::int64_t fps, bool metronome)
{
    lastStep_ = step;
    // The gate fraction is at least 0.1 and the gate at least 400 frames; for example, fps 6000
    // with seqGate 0.5 gives 3000.
    const double gateFraction = std::max(static_cast<double>(params_.seqGate.load(relaxed)), 0.1);
    const std::int64_t gate =
        std::max(floorFrames(static_cast<double>(fps) * gateFraction), std::int64_t{400});
    for (std::int64_t i = 0; i < eventCount_; ++i)
    {
        const PatNote& e = events_[static_cast<std::size_t>(i)];
        if (e.step != step || takeSkip(e)) continue;
        // A note of 2 or more steps is held dur·fps − 600 frames but never less than the gate: dur
        // 2 at fps 6000 gives 11400.
        startNote(notes, e, e.dur >= 2 ? std::max(gate, e.dur * fps - 600) : gate);
    }
    // Every 4th step is a beat and every 16th a bar, counted from the pattern's step 0.
    if (step % 4 == 0 && metronome) return step % 16 == 0 ? barClickHz : beatClickHz;
    return 0.0f;
}

// True when a skip lists e's step and note; that skip is used up.
bool PatternPlayer::takeSkip(const PatNote& e)
{
    for (std::int64_t s = 0; s < skipCount_; ++s)
    {
        PatNote& skip = skips_[static_cast<std::size_t>(s)];
        if (skip.step == e.step && skip.note == e.note)
        {
            // Swap-remove: order is not kept, and each matching event uses up one skip.
            skip = skips_[static_cast<std::size_t>(--skipCount_)];
            return true;
        }
    }
    return false;
}

void PatternPlayer::startNote(NoteSink& notes, const PatNote& e, std::int64_t left)
{
    // Make room before starting the note, so that releasing the oldest cannot cut it.
    if (soundingCount_ >= soundingCapacity)
    {
        // When all slots are full, the note in slot 0 is stopped and the last entry moves into
        // slot 0.
        notes.stopNote(soundingNotes_[0]);
        --soundingCount_;
        soundingNotes_[0] = soundingNotes_[static_cast<std::size_t>(soundingCount_)];
        soundingLeft_[0] = soundingLeft_[static_cast<std::size_t>(soundingCount_)];
    }
    notes.startNote(e.note, e.level);
    soundingNotes_[static_cast<std::size_t>(soundingCount_)] = e.note;
    soundingLeft_[static_cast<std::size_t>(soundingCount_)] = left;
    ++soundingCount_;
}

// Counts down the sounding notes and releases those whose time is up.
void PatternPlayer::endNotes(NoteSink& notes)
{
    // i is not advanced after a removal, because the entry moved into slot i must be checked too.
    for (std::int64_t i = 0; i < soundingCount_;)
    {
        auto& left = soundingLeft_[static_cast<std::size_t>(i)];
        if (--left > 0)
        {
            ++i;
            continue;
        }
        notes.stopNote(soundingNotes_[static_cast<std::size_t>(i)]);
        --soundingCount_;
        soundingNotes_[static_cast<std::size_t>(i)] =
            soundingNotes_[static_cast<std::size_t>(soundingCount_)];
        soundingLeft_[static_cast<std::size_t>(i)] = soundingLeft_[static_cast<std::size_t>(soundingCount_)];
    }
}

void PatternPlayer::releaseNotes(NoteSink& notes)
{
    for (std::int64_t i = 0; i < soundingCount_; ++i)
        notes.stopNote(soundingNotes_[static_cast<std::size_t>(i)]);
    soundingCount_ = 0;
}

// ---- Transport --------------------------------------------------------------------------------

void PatternPlayer::record()
{
    switch (state())
    {
    case LoopState::idle:
    {
        const double bpm = std::max(static_cast<double>(params_.seqBPM.load(relaxed)), 40.0);
        // Tempo is at least 40 BPM and a beat at least 4000 frames; 48000 Hz at 120 BPM gives
        // 24000, so the count-in lasts 96000.
        beatFrames_ =
            std::max(static_cast<std::int64_t>(std::floor(static_cast<double>(sampleRate_) * 60.0 / bpm)),
                     std::int64_t{4000});
        countFrames_ = 4 * beatFrames_;
        countBeat_.store(0, relaxed);
        setState(LoopState::countIn);
        break;
    }
    case LoopState::countIn:
        // Pressing record during the count-in cancels it.
        countBeat_.store(0, relaxed);
        setState(LoopState::idle);
        break;
    case LoopState::recording:
        setState(LoopState::playing);
        break;
    case LoopState::playing:
        setState(LoopState::recording);
        break;
    }
}

void PatternPlayer::playStop(NoteSink& notes, const HostSync& host)
{
    if (state() == LoopState::idle)
    {
        setState(LoopState::playing);
        rewind();
        // A jump in relocate() releases notes, though none sound yet.
        if (host.moving()) relocate(notes, true, host.pos());
        return;
    }
    // Any state but idle stops here, the count-in included.
    releaseNotes(notes);
    countBeat_.store(0, relaxed);
    rewind();
    setState(LoopState::idle);
}

void PatternPlayer::clear(NoteSink& notes)
{
    releaseNotes(notes);
    rewind();
    // Clear drops pending skips but keeps the installed events.
    skipCount_ = 0;
}

void PatternPlayer::relocate(NoteSink& notes, bool jump, double pos)
{
    const LoopState s = state();
    const std::int64_t length = steps();
    // Only followed while recording or playing.
    if ((s != LoopState::recording && s != LoopState::playing) || length <= 0) return;
    const std::int64_t step = wrapStep(pos, length);
    const double frac = pos - std::floor(pos);
    const std::int64_t fps = stepLength();
    // Within a 16-step pattern, pos 5.25 at fps 6000 gives step 5 and target 31500.
    const std::int64_t target =
        step * fps + static_cast<std::int64_t>(std::floor(static_cast<double>(fps) * frac));
    if (jump)
    {
        releaseNotes(notes);
        lastStep_ = frac < 0.3 ? -1 : step; // early in a step its notes start again
        pos_.store(target, relaxed);
        return;
    }
    const std::int64_t targetStep = target / fps;
    // For example, lastStep_ 3 with target step 2, or lastStep_ 0 with step 15 of 16, holds at the
    // start of lastStep_ instead.
    if (lastStep_ >= 0 && targetStep != lastStep_ && targetStep == (lastStep_ - 1 + length) % length)
        pos_.store(lastStep_ * fps, relaxed); // never step back over a step already played
    else
        pos_.store(target, relaxed);
}

} // namespace q51
