// The voices' sum over a run of frames, by the scalar path (one voice at a time, the whole run) or
// the four-lane path (all voices at once, in passes that end where a voice ends): the same kernel
// (VoiceKernel.h) over the two sets of value types.
#include <algorithm>

#include "dsp/SynthEngine.h"
#include "dsp/VoiceKernel.h"

namespace q51
{
namespace
{
constexpr auto relaxed = std::memory_order_relaxed;

// The four lanes over the run, in passes that end where a lane ends; the lanes that do not sound
// keep their state.
void renderFourVoices(VoiceBank& bank, const EngineControls& controls, const VoiceRun& run, float* mix)
{
    for (int done = 0; done < run.frames;)
    {
        const Int4 on = laneMask(bank.active);
        const int sounding = laneBits(on);
        if (sounding == 0) return;
        const VoiceRun rest{run.sample, run.lfo + done, run.frames - done, run.sampleRate, run.in};
        if (sounding == 0b1111)
            done +=
                VoiceKernel<FourVoices<true>>(bank, controls, FourVoices<true>(on), rest).render(mix + done);
        else
            done += VoiceKernel<FourVoices<false>>(bank, controls, FourVoices<false>(on), rest)
                        .render(mix + done);
    }
}
} // namespace

void SynthEngine::renderVoices(const SampleVoiceData* sample, const float* lfo, int frames, float* mix)
{
    const Params& p = params;
    const VoiceInputs in{p.pulseOn.load(relaxed),  p.sawOn.load(relaxed),     p.pwmSrc.load(relaxed),
                         p.smpLoop.load(relaxed),  p.vcaMode.load(relaxed),   p.smpLoopA.load(relaxed),
                         p.smpLoopB.load(relaxed), p.smpWander.load(relaxed), p.smpRootHz.load(relaxed)};
    voices_.matchIncrementRate(sampleRate_);
    std::fill_n(mix, frames, 0.0f);
    const bool lanes = useLanes();
    for (int done = 0; done < frames; done += VoiceRun::maxFrames)
    {
        const VoiceRun run{playsSample(sample) ? sample : nullptr, lfo + done,
                           std::min(frames - done, VoiceRun::maxFrames), sampleRate_, in};
        if (lanes)
            renderFourVoices(voices_, control_.controls(), run, mix + done);
        else
            for (int v = 0; v < voiceCount; ++v)
                if (voices_.active[v])
                    VoiceKernel<OneVoice>(voices_, control_.controls(), OneVoice{v}, run).render(mix + done);
    }
}

} // namespace q51
