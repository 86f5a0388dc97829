// The control rate on its own: a quiet run leaves it exactly where the same frames with sound would.
#include "dsp/ControlRate.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "dsp/EffectsChain.h"

namespace
{

using q51::ControlRate;

// A control rate with the effects it sets, a tilt gliding towards the pitch and an LFO fading in.
struct Rig
{
    q51::EngineParams params;
    q51::EffectsChain effects;
    q51::VoiceBank voices;
    ControlRate control{params};

    Rig()
    {
        control.setSampleRate(48000.0f);
        params.tiltAmt = 1.0f;
        params.tiltDest = 1;
        params.tiltValue = 0.8f;
        params.lfoDelay = 0.3f;
        params.lfoRate = 0.6f;
        control.restartLfoFade();
    }

    // One block of `frames` as the render loop runs it, quiet or with sound.
    void block(int frames, bool quiet)
    {
        control.beginBlock();
        for (int i = 0; i < frames;)
        {
            const bool tick = control.atTick();
            if (tick) control.tick(effects);
            const int run = std::min(frames - i, control.framesToTick());
            if (quiet)
            {
                const int span = control.quietSpan(frames - i);
                control.skip(span);
                i += span;
                continue;
            }
            control.updateVoices(tick, voices);
            std::array<float, ControlRate::period> lfo{};
            control.advance(run, lfo.data());
            i += run;
        }
    }

    // What follows: the LFO over two periods and the pitch offset of the tilt, with sound.
    std::vector<float> after()
    {
        std::vector<float> out;
        for (int b = 0; b < 2; ++b)
        {
            control.beginBlock();
            EXPECT_TRUE(control.atTick());
            control.tick(effects);
            control.updateVoices(true, voices);
            out.push_back(control.controls().tiltCents);
            std::array<float, ControlRate::period> lfo{};
            control.advance(ControlRate::period, lfo.data());
            out.insert(out.end(), lfo.begin(), lfo.end());
        }
        out.push_back(control.lfoAmp());
        return out;
    }
};

TEST(ControlRate, AQuietRunEndsWhereTheSameFramesWithSoundWould)
{
    const struct
    {
        int lead;  // frames with sound first, so that the quiet run starts between ticks
        int quiet; // then quiet in one block
    } cases[] = {{0, 1}, {0, 16}, {0, 17}, {5, 11}, {5, 12}, {5, 27}, {15, 1}, {3, 700}, {0, 48000}};
    for (const auto& c : cases)
    {
        Rig withSound, quiet;
        for (Rig* rig : {&withSound, &quiet})
            rig->block(c.lead, false);
        withSound.block(c.quiet, false);
        quiet.block(c.quiet, true);
        // Both then play on to the next tick, where they must stand alike.
        const int toTick = withSound.control.framesToTick();
        ASSERT_EQ(quiet.control.framesToTick(), toTick) << c.lead << " + " << c.quiet;
        if (toTick != ControlRate::period)
            for (Rig* rig : {&withSound, &quiet})
                rig->block(toTick, false);
        EXPECT_EQ(quiet.after(), withSound.after()) << c.lead << " + " << c.quiet;
    }
}

} // namespace
