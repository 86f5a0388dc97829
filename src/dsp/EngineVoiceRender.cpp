// The voices' sum over a run of frames, by the scalar path (one voice at a time, the whole run) or
// the four-lane path (all voices at once, frame by frame): the same kernel (VoiceKernel.h) over the
// two sets of value types.
#include "dsp/SynthEngine.h"
#include "dsp/VoiceKernel.h"

namespace q51
{
namespace
{
constexpr auto relaxed = std::memory_order_relaxed;

// Voice v over the run, added to mix, until it ends.
void renderOneVoice(VoiceBank& bank, const EngineControls& controls, int v, VoiceFrame frame,
                    const float* lfo, int frames, float* mix)
{
    for (int j = 0; j < frames && bank.active[v]; ++j)
    {
        frame.lfo = lfo[j];
        mix[j] += VoiceKernel<OneVoice>(bank, controls, OneVoice{v}, frame).render();
    }
}

// The four lanes, one frame; the lanes that do not sound keep their state.
float renderFourVoices(VoiceBank& bank, const EngineControls& controls, const VoiceFrame& frame)
{
    const Int4 on = laneMask(bank.active);
    const int sounding = laneBits(on);
    if (sounding == 0) return 0.0f;
    if (sounding == 0b1111)
        return VoiceKernel<FourVoices<true>>(bank, controls, FourVoices<true>(on), frame).render();
    return VoiceKernel<FourVoices<false>>(bank, controls, FourVoices<false>(on), frame).render();
}
} // namespace

void SynthEngine::renderVoices(const SampleVoiceData* sample, const float* lfo, int frames, float* mix)
{
    const Params& p = params;
    VoiceFrame frame{playsSample(sample) ? sample : nullptr, 0.0f, sampleRate_,
                     VoiceInputs{p.pulseOn.load(relaxed), p.sawOn.load(relaxed), p.pwmSrc.load(relaxed),
                                 p.smpLoop.load(relaxed), p.vcaMode.load(relaxed), p.smpLoopA.load(relaxed),
                                 p.smpLoopB.load(relaxed), p.smpWander.load(relaxed),
                                 p.smpRootHz.load(relaxed)}};
    voices_.matchIncrementRate(sampleRate_);
    if (useLanes())
    {
        for (int j = 0; j < frames; ++j)
        {
            frame.lfo = lfo[j];
            mix[j] = renderFourVoices(voices_, c_, frame);
        }
        return;
    }
    std::fill_n(mix, frames, 0.0f);
    for (int v = 0; v < voiceCount; ++v)
        renderOneVoice(voices_, c_, v, frame, lfo, frames, mix);
}

} // namespace q51
