#pragma once

#include "dsp/EngineControls.h"
#include "dsp/SampleVoiceData.h"
#include "dsp/VoiceBank.h"
#include "dsp/VoiceInputs.h"

namespace q51
{

// The sample voice as one voice's source: the loaded sample read at the note's pitch, looped with a
// crossfade (the region shifted by the voice's wander) or once to its end, then held and quantised by
// grit. Advances the voice's read position and grit hold in the bank. Render thread only.

// A sample shorter than 65 frames is not played; the oscillators sound instead.
inline bool playsSample(const SampleVoiceData* sample)
{
    return sample && sample->frames.size() >= 65;
}

// Voice v's next sample source value at hz (half scale, as the oscillators' level).
float sampleVoiceSource(VoiceBank& bank, int v, const EngineControls& controls, const SampleVoiceData& sample,
                        float hz, float sampleRate, const VoiceInputs& in);

} // namespace q51
