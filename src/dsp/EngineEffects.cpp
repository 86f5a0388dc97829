// The shared signal chain after the voices: high-pass, chorus, metronome click and ping-pong delay,
// up to the output level (the soft clip follows in render()).
#include "dsp/SynthEngine.h"

namespace q51
{

void SynthEngine::runEffects(const float* mix, int frames, float* left, float* right)
{
    static_assert(controlPeriod <= Chorus::maxRun, "a run is one call of the chorus");
    chorus_.process(mix, highPass_, left, right, frames); // the high-pass on the chorus's way in
    click_.process(left, right, frames);
    delay_.process(left, right, frames);
    output_.scale(left, right, frames);
}

} // namespace q51
