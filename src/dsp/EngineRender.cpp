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
    delay_.setSampleRate(rate);
    click_.setSampleRate(sampleRate_);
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
    std::array<float, controlPeriod> mix{}, lfo{};
    bool allQuiet = true;
    control_.beginBlock();
    for (int i = 0; i < frames;)
    {
        const bool tick = control_.atTick();
        if (tick) control_.tick({highPass_, chorus_, delay_, output_});
        const int toTick = control_.framesToTick();
        if (!clocksRun && quiet())
        {
            // Quiet stays quiet up to the block's end once the settings are read (before that, the
            // first tick may turn on a delay that still holds sound).
            const int span = control_.settingsRead() ? frames - i : std::min(frames - i, toTick);
            skipQuiet(span, left + i, right + i);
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
    return voices_.sounding() == 0 && !click_.sounding() && highPass_.quiet(Chorus::quietBound) &&
           chorus_.quiet() && delay_.quiet();
}

void SynthEngine::skipQuiet(int frames, float* left, float* right)
{
    // Only what can still be heard later moves on: the control rate (the LFO, the tilt's smoothing),
    // the lines' positions. What the filters still hold is far below hearing and is dropped.
    control_.skip(frames);
    highPass_.clear();
    chorus_.skip(frames);
    delay_.skip(frames);
    std::fill_n(left, frames, 0.0f);
    std::fill_n(right, frames, 0.0f);
}

} // namespace q51
