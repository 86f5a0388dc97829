// The shared signal chain after the voices: high-pass, chorus, metronome click and ping-pong delay,
// up to the output level (the soft clip follows in render()).
#include "dsp/SynthEngine.h"

#include <algorithm>

namespace q51
{

void SynthEngine::runEffects(const float* mix, int frames, float* left, float* right)
{
    float x[controlPeriod] = {}; // zeroed: GCC cannot prove frames <= controlPeriod
    highPass_.process(mix, x, std::min(frames, controlPeriod));
    chorus_.process(x, left, right, frames);
    click_.process(left, right, frames);
    delay_.process(left, right, frames);
    output_.scale(left, right, frames);
}

} // namespace q51
