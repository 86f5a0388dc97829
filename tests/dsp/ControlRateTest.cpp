// The control rate on its own: a quiet run leaves it exactly where the same frames with sound would.
#include "dsp/ControlRate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "dsp/EffectsChain.h"
#include "dsp/EngineParamMap.h"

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

// What the settings map to: the voices' controls, the LFO's rate and the effects' settings.
struct Mapped
{
    q51::EngineControls c;
    float lfoHz, level, feedback, wet;
    std::int64_t delaySamples;
    q51::Chorus::Setting chorus;

    static Mapped of(const ControlRate& control, const q51::EffectsChain& effects)
    {
        return {control.controls(),
                control.lfo().hz(),
                effects.output().level(),
                effects.delay().feedback(),
                effects.delay().wet(),
                effects.delay().samples(),
                effects.chorus().currentSetting()};
    }
    bool operator==(const Mapped& o) const
    {
        const q51::EngineControls& d = o.c;
        return c.glideCoef == d.glideCoef && c.tiltCents == d.tiltCents &&
               c.pitchLfoCents == d.pitchLfoCents && c.attackCoef == d.attackCoef &&
               c.decayCoef == d.decayCoef && c.releaseCoef == d.releaseCoef &&
               c.sustainLevel == d.sustainLevel && c.filterLfoHz == d.filterLfoHz &&
               c.pulseWidth == d.pulseWidth && c.pulseWidthLfoDepth == d.pulseWidthLfoDepth &&
               c.pulseWidthEnvDepth == d.pulseWidthEnvDepth && c.subGain == d.subGain &&
               c.noiseGain == d.noiseGain && c.fatOn == d.fatOn &&
               (!c.fatOn || (c.fatUpRatio == d.fatUpRatio && c.fatSideGain == d.fatSideGain)) &&
               c.driveOn == d.driveOn && (!c.driveOn || c.driveGain == d.driveGain) && c.gritOn == d.gritOn &&
               lfoHz == o.lfoHz && level == o.level && feedback == o.feedback && wet == o.wet &&
               delaySamples == o.delaySamples && chorus.rate == o.chorus.rate &&
               chorus.depth == o.chorus.depth && chorus.wet == o.chorus.wet;
    }
};

// The settings are mapped again only after a parameter changed (or the rate did): a seeded walk of
// writes by every path (a patch's and a host's stores, a plain assignment, the volume), blocks of
// any length with sound or quiet, and rate changes, checked after every block with sound that passed
// a tick against a new control rate given the same parameters. Of the walks that fail, the shortest
// is printed up to its failing block.
TEST(ControlRate, SettingsAreMappedAgainAfterEveryChange)
{
    const auto rows = q51::engineParamRows();
    const int frameChoices[] = {0, 1, 5, 13, 16, 17, 32, 100, 256};
    const float rates[] = {44100.0f, 48000.0f, 96000.0f};
    std::vector<std::string> failures;
    for (std::uint32_t seed = 1; seed <= 80; ++seed)
    {
        std::mt19937 random(seed);
        const auto below = [&](int n) { return static_cast<int>(random() % static_cast<std::uint32_t>(n)); };
        q51::EngineParams params;
        q51::EffectsChain effects;
        q51::VoiceBank voices;
        ControlRate control{params};
        float rate = 48000.0f;
        control.setSampleRate(rate);
        effects.setSampleRate(rate);
        std::ostringstream walk;
        bool tickSinceWrite = false;
        for (int step = 0; step < 60; ++step)
        {
            const int what = below(10);
            if (what < 4)
            {
                const auto& row = rows[static_cast<std::size_t>(below(static_cast<int>(rows.size())))];
                const bool plain = below(2) == 0;
                if (const auto* f = std::get_if<q51::EngineParamRow::FloatField>(&row.field))
                {
                    const float v = static_cast<float>(below(101)) / 100.0f;
                    if (plain)
                        params.** f = v;
                    else
                        q51::storeContinuous(params.**f, v);
                    walk << " " << row.key << "=" << v;
                }
                else
                {
                    const int v = below(4);
                    auto& field = params.*std::get<q51::EngineParamRow::SwitchField>(row.field);
                    if (plain)
                        field = v;
                    else
                        q51::storeSwitchPosition(field, static_cast<float>(v));
                    walk << " " << row.key << "=" << v;
                }
                tickSinceWrite = false;
            }
            else if (what == 4)
            {
                params.masterVol = static_cast<float>(below(11)) / 10.0f;
                walk << " volume=" << params.masterVol.load();
                tickSinceWrite = false;
            }
            else if (what == 5)
            {
                rate = rates[below(3)];
                control.setSampleRate(rate);
                effects.setSampleRate(rate);
                walk << " rate=" << rate;
                tickSinceWrite = false;
            }
            else
            {
                const int frames = frameChoices[below(9)];
                const bool quiet = below(3) == 0;
                walk << " " << (quiet ? "quiet" : "sound") << "(" << frames << ")";
                control.beginBlock();
                for (int i = 0; i < frames;)
                {
                    const bool tick = control.atTick();
                    if (tick) control.tick(effects);
                    if (quiet)
                    {
                        const int span = control.quietSpan(frames - i);
                        control.skip(span);
                        i += span;
                        continue;
                    }
                    const int run = std::min(frames - i, control.framesToTick());
                    control.updateVoices(tick, voices);
                    std::array<float, ControlRate::period> lfo{};
                    control.advance(run, lfo.data());
                    i += run;
                    tickSinceWrite = tickSinceWrite || tick;
                }
                if (quiet || !tickSinceWrite) continue;
                q51::EngineParams same;
                for (const auto& row : rows)
                {
                    if (const auto* f = std::get_if<q51::EngineParamRow::FloatField>(&row.field))
                        same.** f = (params.**f).load();
                    else
                    {
                        const auto field = std::get<q51::EngineParamRow::SwitchField>(row.field);
                        same.*field = (params.*field).load();
                    }
                }
                same.masterVol = params.masterVol.load();
                q51::EffectsChain fresh;
                ControlRate model{same};
                model.setSampleRate(rate);
                fresh.setSampleRate(rate);
                model.beginBlock();
                model.tick(fresh);
                model.updateVoices(true, voices);
                if (Mapped::of(control, effects) == Mapped::of(model, fresh)) continue;
                failures.push_back("seed " + std::to_string(seed) + ":" + walk.str());
                break;
            }
        }
    }
    std::sort(failures.begin(), failures.end(),
              [](const std::string& a, const std::string& b) { return a.size() < b.size(); });
    EXPECT_TRUE(failures.empty()) << failures.size() << " walks failed; the shortest, " << failures.front();
}

} // namespace
