// The voices' sum over a run of frames, by the scalar path (one voice at a time, the whole run) or
// the four-lane path (all voices at once, in passes that end where a voice ends): the same kernel
// (VoiceKernel.h) over the two sets of value types.
#include <algorithm>

#include "dsp/ProcessorFeatures.h"
#include "dsp/SynthEngine.h"
#include "dsp/VoiceKernel.h"

namespace q51
{
namespace
{
constexpr auto relaxed = std::memory_order_relaxed;

// The four lanes over the run, in passes that end where a lane ends; the lanes that do not sound
// keep their state.
[[gnu::always_inline]] inline void renderFourVoices(VoiceBank& bank, const EngineControls& controls,
                                                    const VoiceRun& run, float* mix)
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

// One run of the voices, in lanes or one voice at a time.
[[gnu::always_inline]] inline void renderRun(VoiceBank& bank, const EngineControls& controls,
                                             const VoiceRun& run, bool lanes, float* mix)
{
    if (lanes)
        renderFourVoices(bank, controls, run, mix);
    else
        for (int v = 0; v < SynthEngine::voiceCount; ++v)
            if (bank.active[v]) VoiceKernel<OneVoice>(bank, controls, OneVoice{v}, run).render(mix);
}

// The same, built twice: for the instructions every x86-64 has, and for AVX2, whose wider registers
// hold the double lanes whole and whose three-operand forms spare the copies that SSE needs (a tenth
// to a sixth of the voices' time). The same operations in the same order, and no fused multiply-add,
// so both give the same bits.
void renderRunBaseline(VoiceBank& bank, const EngineControls& controls, const VoiceRun& run, bool lanes,
                       float* mix)
{
    renderRun(bank, controls, run, lanes, mix);
}
#if defined(__x86_64__) || defined(__i386__)
[[gnu::target("avx2")]] void renderRunAvx2(VoiceBank& bank, const EngineControls& controls,
                                           const VoiceRun& run, bool lanes, float* mix)
{
    renderRun(bank, controls, run, lanes, mix);
}
#else
constexpr auto renderRunAvx2 = renderRunBaseline;
#endif
} // namespace

bool SynthEngine::widerVoices() const
{
    return hasAvx2() && voiceInstructions_ == VoiceInstructions::widest;
}

void SynthEngine::renderVoices(const SampleVoiceData* sample, const float* lfo, int frames, float* mix)
{
    const Params& p = params;
    const VoiceInputs in{p.pulseOn.load(relaxed),  p.sawOn.load(relaxed),     p.pwmSrc.load(relaxed),
                         p.smpLoop.load(relaxed),  p.vcaMode.load(relaxed),   p.smpLoopA.load(relaxed),
                         p.smpLoopB.load(relaxed), p.smpWander.load(relaxed), p.smpRootHz.load(relaxed)};
    voices_.matchIncrementRate(sampleRate_);
    std::fill_n(mix, frames, 0.0f);
    const bool lanes = useLanes();
    const auto renderRunWith = widerVoices() ? renderRunAvx2 : renderRunBaseline;
    for (int done = 0; done < frames; done += VoiceRun::maxFrames)
    {
        const VoiceRun run{playsSample(sample) ? sample : nullptr, lfo + done,
                           std::min(frames - done, VoiceRun::maxFrames), sampleRate_, in};
        renderRunWith(voices_, control_.controls(), run, lanes, mix + done);
    }
}

} // namespace q51
