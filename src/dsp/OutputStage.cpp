// The soft clip's pass over a block: eight samples a step on 256-bit registers where the processor
// has them, else four (the same operations on every lane either way, so the same results).
#include "dsp/OutputStage.h"

#include <algorithm>
#include <cstring>

#include "dsp/ProcessorFeatures.h"
#include "dsp/Tanh.h"

namespace q51
{
namespace
{

template <class F> [[gnu::always_inline]] inline void clipLanes(float* x, int frames)
{
    constexpr int width = sizeof(F) / sizeof(float);
    int i = 0;
    for (; i + width <= frames; i += width)
    {
        F a;
        std::memcpy(&a, x + i, sizeof a);
        a = tanhOf(a);
        std::memcpy(x + i, &a, sizeof a);
    }
    // The last few through the same lanes, so that every sample gets the same function.
    if (i < frames)
    {
        const auto n = static_cast<std::size_t>(frames - i);
        F a{};
        std::memcpy(&a, x + i, n * sizeof(float));
        a = tanhOf(a);
        std::memcpy(x + i, &a, n * sizeof(float));
    }
}

#if defined(__x86_64__) || defined(__i386__)
[[gnu::target("avx2")]] void clipWide(float* x, int frames)
{
    clipLanes<Float8>(x, frames);
}
#endif

} // namespace

void OutputStage::clipChannel(float* x, int frames)
{
#if defined(__x86_64__) || defined(__i386__)
    if (hasAvx2())
    {
        clipWide(x, frames);
        return;
    }
#endif
    clipLanes<Float4>(x, frames);
}

} // namespace q51
