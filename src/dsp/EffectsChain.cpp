#include "dsp/EffectsChain.h"

namespace q51
{

void EffectsChain::process(const float* mix, int frames, float* left, float* right)
{
    chorus_.process(mix, highPass_, left, right, frames); // the high-pass on the chorus's way in
    click_.process(left, right, frames);
    delay_.process(left, right, frames);
    output_.scale(left, right, frames);
}

} // namespace q51
