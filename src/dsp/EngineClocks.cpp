// The engine's clocks: internal sequencer, arpeggiator, pattern player with its transport, and the
// host synchronisation that slaves them to the host's tempo and position.
#include <algorithm>
#include <cmath>

#include "dsp/SynthEngine.h"

namespace q51
{
namespace
{
constexpr auto relaxed = std::memory_order_relaxed;

// ⌊x⌋ modulo m, never negative, for any finite x.
std::int64_t wrapStep(double x, std::int64_t m)
{
    double r = std::fmod(std::floor(x), static_cast<double>(m));
    if (r < 0.0) r += static_cast<double>(m);
    return static_cast<std::int64_t>(r);
}

// ⌊x⌋ as a frame count; a gate or length beyond what 64 bits hold saturates instead of being
// undefined, since seqGate comes unchecked from stored patches.
std::int64_t floorFrames(double x)
{
    constexpr double limit = 4.0e18;
    if (!(x < limit)) return static_cast<std::int64_t>(limit);
    if (!(x > -limit)) return -static_cast<std::int64_t>(limit);
    return static_cast<std::int64_t>(std::floor(x));
}
} // namespace

// One 16th-note step in samples at the current tempo, at least `floorFrames`.
std::int64_t SynthEngine::stepFrames(std::int64_t floorFrames) const
{
    const double bpm = std::max(static_cast<double>(params.seqBPM.load(relaxed)), 40.0);
    const auto frames = static_cast<std::int64_t>(std::floor(static_cast<double>(sampleRate_) * 15.0 / bpm));
    return std::max(frames, floorFrames);
}

bool SynthEngine::clocksIdle() const
{
    const Params& p = params;
    const LoopState state = loopState();
    const bool patternIdle =
        state != LoopState::countIn && state != LoopState::recording && state != LoopState::playing;
    return p.seqRun.load(relaxed) != 1 && !seqWasRunning_ && patternIdle && p.arpOn.load(relaxed) != 1 &&
           arpSounding_ < 0;
}

// ---- Internal sequencer -----------------------------------------------------------------------

void SynthEngine::releaseSequencerNote()
{
    if (seqActiveNote_ >= 0) noteOff(seqActiveNote_);
    seqActiveNote_ = -1;
}

void SynthEngine::sequencerStep(std::int64_t gateBase)
{
    releaseSequencerNote();
    seqStep_ = (seqStep_ + 1) % 16;
    const std::int32_t note = params.seqNotes[static_cast<std::size_t>(seqStep_)].load(relaxed);
    if (note < 0) return;
    noteOn(note, 1.0f);
    seqActiveNote_ = note;
    const double gate = std::min(static_cast<double>(params.seqGate.load(relaxed)), 1.0) * 0.8 + 0.15;
    seqGateCountdown_ = std::max(floorFrames(gate * static_cast<double>(gateBase)), std::int64_t{64});
}

void SynthEngine::runSequencer()
{
    const Params& p = params;
    if (p.seqRun.load(relaxed) != 1)
    {
        if (seqWasRunning_)
        {
            seqWasRunning_ = false;
            releaseSequencerNote();
        }
        return;
    }
    if (!seqWasRunning_)
    {
        seqWasRunning_ = true;
        seqCountdown_ = 0;
        seqStep_ = -1;
        extSampleCounter_ = 0;
        extLastInterval_ = 0;
        if (hostMoving_) relocateSequencer(true, hostPos_);
    }
    if (seqGateCountdown_ > 0 && --seqGateCountdown_ == 0) releaseSequencerNote();
    if (p.extSync.load(relaxed) == 1)
    {
        ++extSampleCounter_;
        seqCountdown_ = 0;
        return;
    }
    if (--seqCountdown_ <= 0)
    {
        seqCountdown_ = stepFrames(400);
        sequencerStep(seqCountdown_);
    }
}

void SynthEngine::externalStep()
{
    std::int64_t interval;
    if (extSampleCounter_ > 480)
        interval = extSampleCounter_;
    else if (extLastInterval_ > 480)
        interval = extLastInterval_;
    else
        interval = stepFrames(0);
    extLastInterval_ = interval;
    extSampleCounter_ = 0;
    sequencerStep(interval);
}

void SynthEngine::relocateSequencer(bool jump, double pos)
{
    if (params.seqRun.load(relaxed) != 1 || params.extSync.load(relaxed) != 0) return;
    const std::int64_t s = stepFrames(400);
    const double frac = pos - std::floor(pos);
    const std::int64_t left = std::max(
        static_cast<std::int64_t>(std::floor(static_cast<double>(s) * (1.0 - frac))), std::int64_t{1});
    if (jump)
    {
        if (frac < 0.3)
        {
            seqStep_ = wrapStep(pos, 16) - 1; // the current step plays on the next sample
            seqCountdown_ = 1;
        }
        else
        {
            seqStep_ = wrapStep(pos, 16);
            seqCountdown_ = left;
        }
        return;
    }
    // Small errors are ignored and large ones wait for a jump.
    const std::int64_t error = std::abs(seqCountdown_ - left);
    if (left >= 65 && seqCountdown_ >= 65 && error >= 3 && error <= 399) seqCountdown_ = left;
}

// ---- Arpeggiator ------------------------------------------------------------------------------

void SynthEngine::releaseArpNote()
{
    if (arpSounding_ >= 0) noteOff(arpSounding_);
    arpSounding_ = -1;
}

void SynthEngine::runArp()
{
    const Params& p = params;
    if (p.arpOn.load(relaxed) != 1)
    {
        releaseArpNote();
        return;
    }
    if (arpGateLeft_ > 0 && --arpGateLeft_ == 0) releaseArpNote();
    if (arpHeldCount_ <= 0)
    {
        arpStep_ = 0;
        arpDir_ = 1;
        return;
    }
    arpFramesPerStep_ = stepFrames(1000);
    if (++arpFrames_ < arpFramesPerStep_) return;
    arpFrames_ = 0;

    const std::int64_t held = arpHeldCount_;
    const std::int64_t range = std::clamp<std::int64_t>(p.arpRange.load(relaxed), 1, 3);
    const std::int64_t total = held * range;
    const std::int32_t mode = p.arpMode.load(relaxed);
    if (arpStep_ >= total) arpStep_ = 0;
    const std::int64_t idx = mode == 2 ? total - 1 - arpStep_ : arpStep_;
    const std::int64_t octave = idx / held;
    const std::int64_t rank = idx % held;

    // The held note with exactly `rank` held notes below it, whatever the order of pressing.
    std::int32_t note = arpHeld_[0];
    for (std::int64_t i = 0; i < held; ++i)
    {
        const std::int32_t candidate = arpHeld_[static_cast<std::size_t>(i)];
        std::int64_t below = 0;
        for (std::int64_t j = 0; j < held; ++j)
            if (arpHeld_[static_cast<std::size_t>(j)] < candidate) ++below;
        if (below == rank)
        {
            note = candidate;
            break;
        }
    }
    note = static_cast<std::int32_t>(std::min<std::int64_t>(note + 12 * octave, 127));

    releaseArpNote();
    noteOn(note, 1.0f);
    arpSounding_ = note;
    const double gate = std::clamp(static_cast<double>(p.seqGate.load(relaxed)), 0.1, 0.95);
    arpGateLeft_ =
        std::max(static_cast<std::int64_t>(std::floor(static_cast<double>(arpFramesPerStep_) * gate)),
                 std::int64_t{200});

    if (mode == 1)
    {
        // Up and down without repeating the turning notes.
        if (total <= 1)
            arpStep_ = 0;
        else
        {
            arpStep_ += arpDir_;
            if (arpStep_ >= total)
            {
                arpStep_ = total - 2;
                arpDir_ = -1;
            }
            else if (arpStep_ < 0)
            {
                arpStep_ = 1;
                arpDir_ = 1;
            }
        }
    }
    else
        arpStep_ = (arpStep_ + 1) % total;
}

// ---- Pattern player and transport -------------------------------------------------------------

void SynthEngine::runPattern()
{
    const auto state = loopState();
    if (state == LoopState::countIn)
    {
        if (loopCountFrames_ % loopBeatFrames_ == 0)
        {
            const auto beat = static_cast<std::int32_t>(5 - loopCountFrames_ / loopBeatFrames_);
            loopCountBeat_.store(beat, relaxed);
            startClick(beat == 1 ? 1568.0f : 1046.0f);
        }
        if (--loopCountFrames_ <= 0)
        {
            setLoopState(LoopState::recording);
            loopCountBeat_.store(0, relaxed);
            patPos_.store(0, relaxed);
            patLastStep_ = -1;
            patSkipCount_ = 0;
        }
        return;
    }
    if (state != LoopState::recording && state != LoopState::playing) return;

    const std::int64_t fps = stepFrames(1000);
    patFramesPerStep_.store(fps, relaxed);
    const std::int64_t steps = patSteps();
    const std::int64_t length = steps * fps;
    std::int64_t pos = patPos();
    const std::int64_t step = std::min(pos / fps, steps - 1);

    if (step != patLastStep_)
    {
        patLastStep_ = step;
        const double gateFraction = std::max(static_cast<double>(params.seqGate.load(relaxed)), 0.1);
        const std::int64_t gate =
            std::max(floorFrames(static_cast<double>(fps) * gateFraction), std::int64_t{400});
        for (std::int64_t i = 0; i < patEventCount_; ++i)
        {
            const PatNote& e = patEvents_[static_cast<std::size_t>(i)];
            if (e.step != step) continue;
            bool skipped = false;
            for (std::int64_t s = 0; s < patSkipCount_; ++s)
            {
                PatNote& skip = patSkips_[static_cast<std::size_t>(s)];
                if (skip.step == e.step && skip.note == e.note)
                {
                    skip = patSkips_[static_cast<std::size_t>(--patSkipCount_)];
                    skipped = true;
                    break;
                }
            }
            if (skipped) continue;
            // Make room before starting the note, so that releasing the oldest cannot cut it.
            if (patSoundingCount_ >= soundingCapacity)
            {
                noteOff(patSoundingNotes_[0]);
                --patSoundingCount_;
                patSoundingNotes_[0] = patSoundingNotes_[static_cast<std::size_t>(patSoundingCount_)];
                patSoundingLeft_[0] = patSoundingLeft_[static_cast<std::size_t>(patSoundingCount_)];
            }
            noteOn(e.note, e.level);
            const std::int64_t left = e.dur >= 2 ? std::max(gate, e.dur * fps - 600) : gate;
            patSoundingNotes_[static_cast<std::size_t>(patSoundingCount_)] = e.note;
            patSoundingLeft_[static_cast<std::size_t>(patSoundingCount_)] = left;
            ++patSoundingCount_;
        }
        if (step % 4 == 0 && metroRaw.load(relaxed) == 1) startClick(step % 16 == 0 ? 1568.0f : 1046.0f);
    }

    for (std::int64_t i = 0; i < patSoundingCount_;)
    {
        auto& left = patSoundingLeft_[static_cast<std::size_t>(i)];
        if (--left > 0)
        {
            ++i;
            continue;
        }
        noteOff(patSoundingNotes_[static_cast<std::size_t>(i)]);
        --patSoundingCount_;
        patSoundingNotes_[static_cast<std::size_t>(i)] =
            patSoundingNotes_[static_cast<std::size_t>(patSoundingCount_)];
        patSoundingLeft_[static_cast<std::size_t>(i)] =
            patSoundingLeft_[static_cast<std::size_t>(patSoundingCount_)];
    }

    if (++pos >= length)
    {
        pos = 0;
        patLastStep_ = -1;
        patCycle_.fetch_add(1, relaxed);
    }
    patPos_.store(pos, relaxed);
}

void SynthEngine::onRecord()
{
    switch (loopState())
    {
    case LoopState::idle:
    {
        const double bpm = std::max(static_cast<double>(params.seqBPM.load(relaxed)), 40.0);
        loopBeatFrames_ =
            std::max(static_cast<std::int64_t>(std::floor(static_cast<double>(sampleRate_) * 60.0 / bpm)),
                     std::int64_t{4000});
        loopCountFrames_ = 4 * loopBeatFrames_;
        loopCountBeat_.store(0, relaxed);
        setLoopState(LoopState::countIn);
        break;
    }
    case LoopState::countIn:
        loopCountBeat_.store(0, relaxed);
        setLoopState(LoopState::idle);
        break;
    case LoopState::recording:
        setLoopState(LoopState::playing);
        break;
    case LoopState::playing:
        setLoopState(LoopState::recording);
        break;
    }
}

void SynthEngine::onPlayStop()
{
    if (loopState() == LoopState::idle)
    {
        setLoopState(LoopState::playing);
        patPos_.store(0, relaxed);
        patLastStep_ = -1;
        if (hostMoving_) relocatePattern(true, hostPos_);
        return;
    }
    releasePatternNotes();
    loopCountBeat_.store(0, relaxed);
    patPos_.store(0, relaxed);
    patLastStep_ = -1;
    setLoopState(LoopState::idle);
}

void SynthEngine::onPatternClear()
{
    releasePatternNotes();
    patPos_.store(0, relaxed);
    patLastStep_ = -1;
    patSkipCount_ = 0;
}

void SynthEngine::relocatePattern(bool jump, double pos)
{
    const auto state = loopState();
    const std::int64_t steps = patSteps();
    if ((state != LoopState::recording && state != LoopState::playing) || steps <= 0) return;
    const std::int64_t step = wrapStep(pos, steps);
    const double frac = pos - std::floor(pos);
    const std::int64_t fps = stepFrames(1000);
    const std::int64_t target =
        step * fps + static_cast<std::int64_t>(std::floor(static_cast<double>(fps) * frac));
    if (jump)
    {
        releasePatternNotes();
        patLastStep_ = frac < 0.3 ? -1 : step; // early in a step its notes start again
        patPos_.store(target, relaxed);
        return;
    }
    const std::int64_t targetStep = target / fps;
    if (patLastStep_ >= 0 && targetStep != patLastStep_ && targetStep == (patLastStep_ - 1 + steps) % steps)
        patPos_.store(patLastStep_ * fps, relaxed); // never step back over a step already played
    else
        patPos_.store(target, relaxed);
}

// ---- Host synchronisation ---------------------------------------------------------------------

void SynthEngine::syncHost(bool moving, int frameCount, double tempo, double beatPosition)
{
    if (std::isfinite(tempo))
        params.seqBPM.store(static_cast<float>(std::clamp(tempo, 40.0, 240.0)), relaxed);
    const bool wasMoving = hostWasMoving_;
    hostWasMoving_ = moving;
    if (!moving || !wasMoving || !std::isfinite(beatPosition))
    {
        hostMoving_ = false;
        hostExpected_ = -1000000.0;
        return;
    }
    double pos = 4.0 * beatPosition;
    const double diff = pos - hostExpected_;
    const bool jump = std::abs(diff) > 0.5;
    if (jump)
        hostLocked_ = 0;
    else
    {
        ++hostLocked_;
        const double w = hostLocked_ <= 49 ? 1.0 / static_cast<double>(hostLocked_ + 1) : 0.02;
        pos = hostExpected_ + diff * w; // settles on the host's clock without following its jitter
    }
    hostPos_ = pos;
    hostMoving_ = true;
    hostExpected_ = pos + static_cast<double>(params.seqBPM.load(relaxed)) * std::max(frameCount, 0) /
                              (static_cast<double>(sampleRate_) * 15.0);
    relocatePattern(jump, pos);
    relocateSequencer(jump, pos);
    if (jump)
        arpFrames_ = static_cast<std::int64_t>(
            std::floor(static_cast<double>(arpFramesPerStep_) * (pos - std::floor(pos))));
}

} // namespace q51
