/*
 * Keeps the held keys in pressing order and, one sample per run() call, counts a step clock whose
 * length stepFrames works out from seqBPM. Each time the clock fills, run() stops the sounding
 * note and starts the next one through the NoteSink, with a gate countdown. noteAt picks that note
 * by its rank in pitch, and advance moves the step on. quietFrames() and skip() let a caller jump
 * over samples where run() would only count. align() places the clock within a step.
 */
#include "dsp/Arpeggiator.h"

#include <algorithm>
#include <cmath>

#include "dsp/ClockSteps.h"

namespace q51
{
namespace
{
constexpr auto relaxed = std::memory_order_relaxed;
} // namespace

Arpeggiator::Arpeggiator(const EngineParams& params) : params_(params)
{
    held_.fill(-1);
}

void Arpeggiator::press(std::int32_t midi)
{
    // Full or duplicate presses are dropped, so every held pitch is distinct, which the ranking in
    // noteAt relies on.
    if (heldCount_ >= heldCapacity) return;
    for (std::int64_t i = 0; i < heldCount_; ++i)
        if (held_[static_cast<std::size_t>(i)] == midi) return;
    held_[static_cast<std::size_t>(heldCount_++)] = midi;
}

void Arpeggiator::release(std::int32_t midi)
{
    for (std::int64_t i = 0; i < heldCount_; ++i)
    {
        if (held_[static_cast<std::size_t>(i)] != midi) continue;
        // Shifts the later keys down one place, keeping the pressing order of the rest.
        std::copy(held_.begin() + i + 1, held_.begin() + heldCount_, held_.begin() + i);
        --heldCount_;
        return;
    }
}

void Arpeggiator::reset(NoteSink& notes)
{
    heldCount_ = 0;
    releaseNote(notes);
}

void Arpeggiator::releaseNote(NoteSink& notes)
{
    if (sounding_ >= 0) notes.stopNote(sounding_);
    sounding_ = -1;
}

void Arpeggiator::align(double pos)
{
    // Uses the step length cached by the last run() or skip(); e.g. 12000 samples per step and pos
    // 3.25 give frames_ 3000.
    frames_ =
        static_cast<std::int64_t>(std::floor(static_cast<double>(framesPerStep_) * (pos - std::floor(pos))));
}

// The held note with exactly `rank` held notes below it, whatever the order of pressing, plus the
// octaves of `idx`.
std::int32_t Arpeggiator::noteAt(std::int64_t idx) const
{
    // Needs heldCount_ above zero. With held {64, 60, 67} and idx 4: octave 1, rank 1, and the
    // note with one held note below it is 64, giving 76; results are capped at 127.
    const std::int64_t octave = idx / heldCount_;
    const std::int64_t rank = idx % heldCount_;
    std::int32_t note = held_[0];
    for (std::int64_t i = 0; i < heldCount_; ++i)
    {
        const std::int32_t candidate = held_[static_cast<std::size_t>(i)];
        std::int64_t below = 0;
        for (std::int64_t j = 0; j < heldCount_; ++j)
            if (held_[static_cast<std::size_t>(j)] < candidate) ++below;
        if (below == rank)
        {
            note = candidate;
            break;
        }
    }
    return static_cast<std::int32_t>(std::min<std::int64_t>(note + 12 * octave, 127));
}

void Arpeggiator::advance(std::int64_t total, std::int32_t mode)
{
    if (mode != 1)
    {
        step_ = (step_ + 1) % total;
        return;
    }
    // Up and down without repeating the turning notes.
    if (total <= 1)
        step_ = 0;
    else
    {
        // Ping-pong over total steps: with total 3 the steps go 0 1 2 1 0 1 2, each end sounding
        // once per turn.
        step_ += dir_;
        if (step_ >= total)
        {
            step_ = total - 2;
            dir_ = -1;
        }
        else if (step_ < 0)
        {
            step_ = 1;
            dir_ = 1;
        }
    }
}

std::int64_t Arpeggiator::quietFrames() const
{
    const EngineParams& p = params_;
    // Off, run() would only release a sounding note, so the very next call is not quiet then.
    if (p.arpOn.load(relaxed) != 1) return sounding_ >= 0 ? 0 : neverFrames;
    // run() releases on the call that takes gateLeft_ to zero, so gateLeft_ − 1 calls before it
    // only count.
    std::int64_t quiet = gateLeft_ > 0 ? gateLeft_ - 1 : neverFrames;
    if (heldCount_ > 0)
    {
        const std::int64_t fps = stepFrames(sampleRate_, p.seqBPM.load(relaxed), 1000);
        // run() fires on the call where ++frames_ reaches the step length, leaving fps − 1 −
        // frames_ quiet calls.
        quiet = std::min(quiet, std::max<std::int64_t>(fps - 1 - frames_, 0));
    }
    return quiet;
}

void Arpeggiator::skip(std::int64_t frames)
{
    const EngineParams& p = params_;
    if (frames <= 0 || p.arpOn.load(relaxed) != 1) return;
    if (gateLeft_ > 0) gateLeft_ -= frames;
    if (heldCount_ <= 0)
    {
        // As in run(), with no keys the pattern goes back to its first step, rising.
        step_ = 0;
        dir_ = 1;
        return;
    }
    framesPerStep_ = stepFrames(sampleRate_, p.seqBPM.load(relaxed), 1000);
    frames_ += frames;
}

void Arpeggiator::run(NoteSink& notes)
{
    const EngineParams& p = params_;
    if (p.arpOn.load(relaxed) != 1)
    {
        releaseNote(notes);
        return;
    }
    if (gateLeft_ > 0 && --gateLeft_ == 0) releaseNote(notes);
    if (heldCount_ <= 0)
    {
        // With no keys held, the pattern restarts from its first step, rising, at the next press.
        step_ = 0;
        dir_ = 1;
        return;
    }
    framesPerStep_ = stepFrames(sampleRate_, p.seqBPM.load(relaxed), 1000);
    if (++frames_ < framesPerStep_) return;
    frames_ = 0;

    const std::int64_t range = std::clamp<std::int64_t>(p.arpRange.load(relaxed), 1, 3);
    const std::int64_t total = heldCount_ * range;
    const std::int32_t mode = p.arpMode.load(relaxed);
    // Releasing keys or lowering arpRange can shrink total below step_.
    if (step_ >= total) step_ = 0;
    // Mode 2 reads the steps backwards, falling from the top.
    const std::int32_t note = noteAt(mode == 2 ? total - 1 - step_ : step_);

    // Stopping first keeps a single arpeggiated note sounding at a time.
    releaseNote(notes);
    notes.startNote(note, 1.0f);
    sounding_ = note;
    const double gate = std::clamp(static_cast<double>(p.seqGate.load(relaxed)), 0.1, 0.95);
    // E.g. 12000 samples per step and seqGate 0.5 give 6000; never under 200 samples.
    gateLeft_ = std::max(static_cast<std::int64_t>(std::floor(static_cast<double>(framesPerStep_) * gate)),
                         std::int64_t{200});
    advance(total, mode);
}

} // namespace q51
