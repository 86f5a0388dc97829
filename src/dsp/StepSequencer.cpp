/*
 * Plays the 16-step pattern on the render thread, one run() call per sample. With the internal
 * clock a countdown triggers each step; with external sync externalStep() does. Each step goes
 * through playStep(), which ends the sounding note, moves on and starts the next note with a gate
 * countdown that run() later ends. quietFrames() and skip() let a caller pass over stretches where
 * only counters change. relocate() pulls the internal countdown onto the host's step grid.
 */
#include "dsp/StepSequencer.h"

#include <algorithm>
#include <cmath>

#include "dsp/ClockSteps.h"

namespace q51
{
namespace
{
constexpr auto relaxed = std::memory_order_relaxed;
} // namespace

void StepSequencer::releaseNote(NoteSink& notes)
{
    if (activeNote_ >= 0) notes.stopNote(activeNote_);
    activeNote_ = -1;
}

void StepSequencer::playStep(NoteSink& notes, std::int64_t gateBase)
{
    releaseNote(notes);
    // step_ starts at −1, so the first step played is 0, and step 15 wraps back to 0.
    step_ = (step_ + 1) % 16;
    const std::int32_t note = params_.seqNotes[static_cast<std::size_t>(step_)].load(relaxed);
    // A rest leaves silence, because the previous note was already released above.
    if (note < 0) return;
    notes.startNote(note, 1.0f);
    activeNote_ = note;
    // The gate is 15…95% of the step for seqGate 0…1. For example, seqGate 0.5 over a 6000-frame
    // step gives 0.55 × 6000 = 3300 frames, never fewer than 64.
    const double gate = std::min(static_cast<double>(params_.seqGate.load(relaxed)), 1.0) * 0.8 + 0.15;
    gateCountdown_ = std::max(floorFrames(gate * static_cast<double>(gateBase)), std::int64_t{64});
}

std::int64_t StepSequencer::quietFrames() const
{
    const EngineParams& p = params_;
    // Once stopped, the next run() must release any note that was playing, so nothing may be
    // skipped. Otherwise the sequencer stays quiet for good.
    if (p.seqRun.load(relaxed) != 1) return wasRunning_ ? 0 : neverFrames;
    if (!wasRunning_) return 0;
    std::int64_t quiet = gateCountdown_ > 0 ? gateCountdown_ - 1 : neverFrames;
    if (p.extSync.load(relaxed) != 1) quiet = std::min(quiet, std::max<std::int64_t>(countdown_ - 1, 0));
    return quiet;
}

void StepSequencer::skip(std::int64_t frames)
{
    const EngineParams& p = params_;
    if (frames <= 0 || p.seqRun.load(relaxed) != 1) return;
    if (gateCountdown_ > 0) gateCountdown_ -= frames;
    if (p.extSync.load(relaxed) == 1)
    {
        extSampleCounter_ += frames;
        countdown_ = 0;
    }
    else
        countdown_ -= frames;
}

void StepSequencer::run(NoteSink& notes, const HostSync& host)
{
    const EngineParams& p = params_;
    if (p.seqRun.load(relaxed) != 1)
    {
        if (wasRunning_)
        {
            wasRunning_ = false;
            releaseNote(notes);
        }
        return;
    }
    if (!wasRunning_)
    {
        wasRunning_ = true;
        countdown_ = 0;
        step_ = -1;
        extSampleCounter_ = 0;
        extLastInterval_ = 0;
        if (host.moving()) relocate(true, host.pos());
    }
    if (gateCountdown_ > 0 && --gateCountdown_ == 0) releaseNote(notes);
    if (p.extSync.load(relaxed) == 1)
    {
        ++extSampleCounter_;
        countdown_ = 0;
        return;
    }
    // Because countdown_ is 0 at start, the first internal step plays on the very first running
    // sample. The fresh countdown also sets the length of the new note's gate.
    if (--countdown_ <= 0)
    {
        countdown_ = stepFrames(sampleRate_, p.seqBPM.load(relaxed), 400);
        playStep(notes, countdown_);
    }
}

void StepSequencer::externalStep(NoteSink& notes)
{
    if (params_.seqRun.load(relaxed) != 1 || params_.extSync.load(relaxed) != 1) return;
    std::int64_t interval;
    // A spacing of 480 samples or fewer is not trusted. The last good spacing is used instead, or
    // the tempo's step length when there is none.
    if (extSampleCounter_ > 480)
        interval = extSampleCounter_;
    else if (extLastInterval_ > 480)
        interval = extLastInterval_;
    else
        interval = stepFrames(sampleRate_, params_.seqBPM.load(relaxed), 0);
    extLastInterval_ = interval;
    extSampleCounter_ = 0;
    playStep(notes, interval);
}

void StepSequencer::externalStop()
{
    // The next external step then plays step 0. A sounding note still ends through its gate
    // countdown in run().
    step_ = -1;
    extSampleCounter_ = 0;
}

void StepSequencer::relocate(bool jump, double pos)
{
    if (params_.seqRun.load(relaxed) != 1 || params_.extSync.load(relaxed) != 0) return;
    const std::int64_t s = stepFrames(sampleRate_, params_.seqBPM.load(relaxed), 400);
    const double frac = pos - std::floor(pos);
    const std::int64_t left = std::max(
        static_cast<std::int64_t>(std::floor(static_cast<double>(s) * (1.0 - frac))), std::int64_t{1});
    if (jump)
    {
        // Example: with 6000-frame steps, pos 5.25 gives frac 0.25 and left 4500. Below 0.3 the
        // step under pos is replayed on the next sample; a later position waits the 4500 frames
        // for the following step.
        if (frac < 0.3)
        {
            step_ = wrapStep(pos, 16) - 1; // the current step plays on the next sample
            countdown_ = 1;
        }
        else
        {
            step_ = wrapStep(pos, 16);
            countdown_ = left;
        }
        return;
    }
    // Small errors are ignored and large ones wait for a jump.
    const std::int64_t error = std::abs(countdown_ - left);
    // Example: a countdown of 4510 against left 4500 is corrected. An error of 2 or of 400 is left
    // alone, as is any countdown within 64 frames of a step.
    if (left >= 65 && countdown_ >= 65 && error >= 3 && error <= 399) countdown_ = left;
}

} // namespace q51
