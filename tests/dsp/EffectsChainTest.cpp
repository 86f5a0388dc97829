// The effects chain alone: it says it is quiet only once every tail has died away, and skipping its
// quiet frames leaves it where processing the same silence would.
#include "dsp/EffectsChain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace
{

using q51::EffectsChain;

constexpr float rate = 48000.0f;

struct Case
{
    const char* what;
    std::int32_t highPass;
    std::int32_t chorus; // mode 0 (off) to 3
    bool delayOn;
    bool click; // a click instead of a burst of sound
};

EffectsChain::Settings settings(const Case& c, std::int32_t chorus)
{
    return {.highPass = c.highPass,
            .chorus = q51::Chorus::setting(chorus, 0),
            .delayTime = 0.3f,
            .delayOn = c.delayOn,
            .delayFeedback = 0.6f,
            .delayLevel = 0.5f,
            .volume = 0.9f,
            .vcaLevel = 0.8f};
}

// `frames` of a 220 Hz sine at half scale (or silence), through the chain in its longest runs; both
// sides one after the other.
std::vector<float> play(EffectsChain& chain, int frames, bool sound)
{
    std::vector<float> left(static_cast<std::size_t>(frames)), right(left.size());
    float in[EffectsChain::maxRun];
    for (int i = 0; i < frames; i += EffectsChain::maxRun)
    {
        const int n = std::min(EffectsChain::maxRun, frames - i);
        for (int k = 0; k < n; ++k)
            in[k] =
                sound ? 0.5f * std::sin(2.0f * std::numbers::pi_v<float> * 220.0f * (i + k) / rate) : 0.0f;
        chain.process(in, n, left.data() + i, right.data() + i);
    }
    left.insert(left.end(), right.begin(), right.end());
    return left;
}

float peak(const std::vector<float>& x)
{
    float m = 0.0f;
    for (float v : x)
        m = std::max(m, std::abs(v));
    return m;
}

const Case cases[] = {
    {"bass shelf, chorus off", 0, 0, false, false},
    {"10 Hz, chorus I", 1, 1, false, false},
    {"250 Hz, chorus II, delay", 2, 2, true, false},
    {"520 Hz, chorus I+II, delay", 3, 3, true, false},
    {"a click alone", 1, 0, false, true},
};

// The chain after its sound (or click), silence in runs until it says it is quiet.
EffectsChain diedAway(const Case& c, int& framesToQuiet)
{
    EffectsChain chain;
    chain.setSampleRate(rate);
    chain.set(settings(c, c.chorus), rate);
    if (c.click)
        chain.startClick(1046.0f);
    else
        play(chain, 4000, true);
    EXPECT_FALSE(chain.quiet()) << c.what;
    framesToQuiet = 0;
    while (!chain.quiet() && framesToQuiet < 20 * 48000)
        framesToQuiet += static_cast<int>(play(chain, EffectsChain::maxRun, false).size() / 2);
    EXPECT_TRUE(chain.quiet()) << c.what << ": still sounding after 20 s";
    return chain;
}

TEST(EffectsChain, QuietOnlyOnceSilenceInGivesSilenceOut)
{
    for (const Case& c : cases)
    {
        int framesToQuiet = 0;
        EffectsChain chain = diedAway(c, framesToQuiet);
        // The delay repeats the burst for seconds; without it the tails are gone within half a second.
        if (c.delayOn)
            EXPECT_GT(framesToQuiet, 5 * 14400) << c.what;
        else
            EXPECT_LE(framesToQuiet, 24000) << c.what;
        EXPECT_LE(peak(play(chain, 48000, false)), 1.0e-7f) << c.what;
        EXPECT_TRUE(chain.quiet()) << c.what;
    }
}

TEST(EffectsChain, SkippingQuietFramesLeavesItWhereProcessingThemWould)
{
    for (const Case& c : cases)
        for (int frames : {1, 16, 12345, 3 * 48000 + 7})
        {
            int framesToQuiet = 0;
            EffectsChain processed = diedAway(c, framesToQuiet);
            EffectsChain skipped = processed;
            play(processed, frames, false);
            std::vector<float> left(static_cast<std::size_t>(frames), 1.0f), right(left.size(), 1.0f);
            skipped.skip(frames, left.data(), right.data());
            EXPECT_EQ(peak(left), 0.0f) << c.what;
            EXPECT_EQ(peak(right), 0.0f) << c.what;

            // Sound again, with the chorus turned to II: its LFO must have moved on through the
            // silence, on or off. What the filters held below hearing may differ, nothing more.
            std::vector<float> after[2];
            for (int k = 0; k < 2; ++k)
            {
                EffectsChain& chain = k == 0 ? processed : skipped;
                chain.set(settings(c, 2), rate);
                after[k] = play(chain, 20000, true);
            }
            ASSERT_GT(peak(after[0]), 0.1f);
            float worst = 0.0f;
            for (std::size_t i = 0; i < after[0].size(); ++i)
                worst = std::max(worst, std::abs(after[0][i] - after[1][i]));
            EXPECT_LE(worst, 1.0e-6f) << c.what << ", " << frames << " frames";
        }
}

} // namespace
