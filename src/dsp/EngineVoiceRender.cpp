// The voices' sample, by the scalar path (one voice) or the four-lane path (all voices at once): the
// same kernel (VoiceKernel.h) over the two sets of value types.
#include "dsp/SynthEngine.h"
#include "dsp/VoiceKernel.h"

namespace q51
{

float SynthEngine::renderVoice(int v, const SampleVoiceData* sample, float lfo, float sr,
                               const VoiceInputs& in)
{
    const VoiceFrame frame{playsSample(sample) ? sample : nullptr, lfo, sr, in};
    return VoiceKernel<OneVoice>(voices_, c_, OneVoice{v}, frame).render();
}

float SynthEngine::renderVoiceLanes(const SampleVoiceData* sample, float lfo, float sr, const VoiceInputs& in)
{
    const Int4 on = laneMask(voices_.active);
    const int sounding = laneBits(on);
    if (sounding == 0) return 0.0f;
    const VoiceFrame frame{playsSample(sample) ? sample : nullptr, lfo, sr, in};
    if (sounding == 0b1111)
        return VoiceKernel<FourVoices<true>>(voices_, c_, FourVoices<true>(on), frame).render();
    return VoiceKernel<FourVoices<false>>(voices_, c_, FourVoices<false>(on), frame).render();
}

} // namespace q51
