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
    control_.setSampleRate(sampleRate_);
    effects_.setSampleRate(rate);
    prepareNotesAndClocks(sampleRate_);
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
    static_assert(controlPeriod <= EffectsChain::maxRun, "a run is one pass of the chain");
    // Not zeroed: each run fills both before it reads them.
    std::array<float, controlPeriod> mix, lfo;
    bool allQuiet = true;
    control_.beginBlock();
    for (int i = 0; i < frames;)
    {
        const bool tick = control_.atTick();
        if (tick) control_.tick(effects_);
        const int toTick = control_.framesToTick();
        if (!clocksRun && voices_.sounding() == 0 && effects_.quiet())
        {
            // Only what can still be heard later moves on: the control rate (the LFO, the tilt's
            // smoothing) and the chain.
            const int span = control_.quietSpan(frames - i);
            control_.skip(span);
            effects_.skip(span, left + i, right + i);
            i += span;
            continue;
        }
        int run = std::min(frames - i, toTick);
        allQuiet = false;
        control_.updateVoices(tick, voices_);
        if (clocksRun)
        {
            runClocks();
            run = static_cast<int>(std::min<std::int64_t>(run, clocksQuietFrames() + 1));
            skipClocks(run - 1);
        }
        control_.advance(run, lfo.data());
        renderVoices(sample, lfo.data(), run, mix.data());
        effects_.process(mix.data(), run, left + i, right + i);
        i += run;
    }
    if (allQuiet)
        scope_.writeSilence(frames);
    else
    {
        EffectsChain::clip(left, right, frames);
        scope_.write(left, frames);
    }
    tape_.process(left, right, frames);
}

} // namespace q51
