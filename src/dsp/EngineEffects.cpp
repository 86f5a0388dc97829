// The shared signal chain after the voices: low shelf and high-pass, chorus, metronome click and
// ping-pong delay, up to the output level (the soft clip follows in render()).
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "dsp/FastMath.h"
#include "dsp/OscillatorShapes.h"
#include "dsp/SynthEngine.h"

namespace q51
{
namespace
{
constexpr double twoPiD = 2.0 * std::numbers::pi;
constexpr std::int64_t chorusMask = SynthEngine::chorusLength - 1;
} // namespace

void SynthEngine::runEffects(const float* mix, int frames, float* left, float* right)
{
    const EngineControls& c = c_;
    const float sr = sampleRate_;
    const auto dlyLength = static_cast<std::int64_t>(dlyL_.size());
    const bool chorusOn = c.cChorusWet > 0.001f;

    // The chorus LFO for the whole run first (a run never passes a control tick, so it holds at most
    // one tick's frames), so that its sines overlap instead of waiting on one another.
    std::array<double, controlPeriod> sway{};
    for (int i = 0; i < frames; ++i)
    {
        chPhase_ = wrapPhase(chPhase_ + chorusStep_);
        if (chorusOn)
            sway[static_cast<std::size_t>(i)] = sinTwoPi(chPhase_) * static_cast<double>(c.cChorusDepth);
    }

    for (int i = 0; i < frames; ++i)
    {
        const float x = hpL_.process(shelfL_.process(mix[i]));

        // Chorus: two taps swinging in opposite directions around 12 and 15.5 ms.
        chBuf_[static_cast<std::size_t>(chWrite_)] = x;
        float L = x;
        float R = x;
        if (chorusOn)
        {
            const double s = sway[static_cast<std::size_t>(i)];
            // The line holds 8192 samples; very high rates would otherwise read past it.
            const double maxDelay = chorusLength - 2;
            const auto tap = [&](double d)
            {
                double r = static_cast<double>(chWrite_) - std::min(d, maxDelay);
                if (r < 0.0) r += chorusLength;
                const auto i0 = static_cast<std::int64_t>(r);
                const auto f = static_cast<float>(r - static_cast<double>(i0));
                const float a = chBuf_[static_cast<std::size_t>(i0 & chorusMask)];
                const float b = chBuf_[static_cast<std::size_t>((i0 + 1) & chorusMask)];
                return a + (b - a) * f;
            };
            const double d1 = std::max((0.012 + s) * sr, 1.0);
            const double d2 = std::max((0.0155 - s) * sr, 1.0);
            L = x + c.cChorusWet * tap(d1);
            R = x + c.cChorusWet * tap(d2);
        }
        chWrite_ = (chWrite_ + 1) & chorusMask;

        // Metronome and count-in click.
        if (clickEnv_ > 0.0002f)
        {
            clickPhase_ = wrapPhase(clickPhase_ + static_cast<double>(clickHz_) / static_cast<double>(sr));
            const float click = static_cast<float>(std::sin(twoPiD * clickPhase_)) * clickEnv_ * 0.3f;
            L += click;
            R += click;
            clickEnv_ *= c.cClickDecay;
        }

        // Ping-pong delay: each line is fed from the other's output.
        if (c.cDlyWet > 0.0f || c.cDlyFb > 0.0f)
        {
            std::int64_t r = dlyWrite_ - c.cDlySamples;
            if (r < 0) r += dlyLength;
            const float dL = dlyL_[static_cast<std::size_t>(r)];
            const float dR = dlyR_[static_cast<std::size_t>(r)];
            dlyL_[static_cast<std::size_t>(dlyWrite_)] = c.cDlyFb * dR + L;
            dlyR_[static_cast<std::size_t>(dlyWrite_)] = c.cDlyFb * dL + R;
            if (++dlyWrite_ >= dlyLength) dlyWrite_ = 0;
            L += c.cDlyWet * dL;
            R += c.cDlyWet * dR;
        }

        left[i] = L * c.cMaster * 1.2f;
        right[i] = R * c.cMaster * 1.2f;
    }
}

} // namespace q51
