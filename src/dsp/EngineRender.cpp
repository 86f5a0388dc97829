// The render loop, its quiet path and the sample-rate change.
#include <algorithm>
#include <cmath>

#include "dsp/SynthEngine.h"

namespace q51
{
namespace
{
constexpr auto relaxed = std::memory_order_relaxed;
} // namespace

void SynthEngine::setSampleRate(double rate)
{
    if (!(rate > 0.0) || !std::isfinite(rate)) return;
    sampleRate_ = static_cast<float>(rate);
    sharedSampleRate_.store(sampleRate_, std::memory_order_relaxed);
    for (auto* memo : {&attackMemo_, &decayMemo_, &releaseMemo_, &driveMemo_, &glideMemo_, &lfoRateMemo_,
                       &filterLfoMemo_, &gritMemo_, &cutoffMemo_})
        memo->clear();
    fatMemo_.clear();
    for (auto& memo : filterMemo_)
        memo.clear();
    delay_.setSampleRate(rate);
    click_.setSampleRate(sampleRate_);
    prepareNotesAndClocks(sampleRate_);
    controlCounter_ = 0;
}

float SynthEngine::lfoFadeStep() const
{
    const float delay = params.lfoDelay.load(relaxed);
    return 1.0f / ((delay * delay * 4.0f + 0.02f) * sampleRate_);
}

void SynthEngine::render(float* left, float* right, int frameCount)
{
    if (!left || !right) return;
    drainEvents();
    const int frames = std::max(frameCount, 0);
    const Params& p = params;
    // Held for the whole block; the live slot changes only in drainEvents(), on this thread.
    const SampleVoiceData* sample = p.smpOn.load(relaxed) == 1 ? inbox_.liveSample() : nullptr;
    // Nothing in the block can wake an idle clock but another thread's setting, which the next block
    // sees.
    const bool clocksRun = !clocksIdle();

    // Frames go in runs that end at the next control tick: the voices for the whole run, then the
    // effects for it, which read only control values of that tick. A running clock also ends a run
    // before each frame on which it starts or ends a note or starts the click, so that the run
    // begins with it.
    std::array<float, controlPeriod> mix{}, lfo{};
    bool allQuiet = true;
    // The effects' settings are read at the block's first tick: nothing on this thread moves them
    // within a block, so later ticks only move the tilt's smoothing on.
    bool settingsRead = false;
    bool voiceControlsRead = false;
    for (int i = 0; i < frames;)
    {
        const bool tick = controlCounter_ == 0;
        if (tick)
        {
            if (settingsRead)
                smoothTilt();
            else
                updateEffectControls();
            settingsRead = true;
        }
        const auto toTick = static_cast<int>(controlPeriod - controlCounter_);
        if (!clocksRun && quiet())
        {
            // Quiet stays quiet up to the block's end once the settings are read (before that, the
            // first tick may turn on a delay that still holds sound).
            voiceControlsStale_ = true;
            const int span = settingsRead ? frames - i : std::min(frames - i, toTick);
            skipQuiet(span, left + i, right + i);
            i += span;
            continue;
        }
        int run = std::min(frames - i, toTick);
        allQuiet = false;
        // The voices' controls follow the settings and the tilt: once a block, and again at a tick
        // only while the tilt moves.
        if (voiceControlsStale_ || (tick && (!voiceControlsRead || tiltMoved_)))
        {
            updateVoiceControls();
            voiceControlsStale_ = false;
            voiceControlsRead = true;
            tiltMoved_ = false;
        }
        if (tick) updateVoiceFilters();
        if (clocksRun)
        {
            runClocks();
            run = static_cast<int>(std::min<std::int64_t>(run, clocksQuietFrames() + 1));
            skipClocks(run - 1);
        }
        for (int j = 0; j < run; ++j)
        {
            controlCounter_ = (controlCounter_ + 1) % controlPeriod;
            lfo[static_cast<std::size_t>(j)] = advanceLfo();
        }
        renderVoices(sample, lfo.data(), run, mix.data());
        runEffects(mix.data(), run, left + i, right + i);
        i += run;
    }
    if (allQuiet)
        scope_.writeSilence(frames);
    else
    {
        OutputStage::softClip(left, right, frames);
        scope_.write(left, frames);
    }
    tape_.process(left, right, frames);
}

bool SynthEngine::quiet() const
{
    for (int v = 0; v < voiceCount; ++v)
        if (voices_.active[v]) return false;
    return !click_.sounding() && highPass_.quiet(Chorus::quietBound) && chorus_.quiet() && delay_.quiet();
}

void SynthEngine::skipQuiet(int frames, float* left, float* right)
{
    // Only what can still be heard later moves on: the LFO, the lines' positions and the tilt's
    // smoothing at each tick passed. What the filters still hold is far below hearing and is dropped.
    highPass_.clear();
    const auto ticks = (controlCounter_ + frames - 1) / controlPeriod; // not the one at the start
    controlCounter_ = (controlCounter_ + frames) % controlPeriod;
    for (std::int64_t t = 0; t < ticks && !tiltSettled(); ++t)
        smoothTilt();
    if (lfo_.fading())
        for (int i = 0; i < frames; ++i)
            advanceLfo();
    else
        lfo_.skip(frames);
    chorus_.skip(frames);
    delay_.skip(frames);
    std::fill_n(left, frames, 0.0f);
    std::fill_n(right, frames, 0.0f);
}

} // namespace q51
