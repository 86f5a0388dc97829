// The control rate as the engine's render loop drives it: a quiet run leaves it exactly where the
// same frames with sound would, and a change of the settings is always read.
#include "dsp/ControlRate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "EngineTestSupport.h"
#include "dsp/EffectsChain.h"
#include "dsp/EngineParamMap.h"

namespace
{

using q51::ControlRate;
using q51::SynthEngineProbe;
using q51::test::EngineRig;

// An engine whose control rate has the tilt gliding towards the pitch and the LFO fading in, with
// a note held (every run takes the render loop's path with sound) or with none (every run is quiet).
struct Rig
{
    EngineRig rig;
    SynthEngineProbe probe = rig.probe();

    explicit Rig(bool sound)
    {
        auto& params = rig.engine.params;
        params.tiltAmt = 1.0f;
        params.tiltDest = 1;
        params.tiltValue = 0.8f;
        params.lfoDelay = 0.3f;
        params.lfoRate = 0.6f;
        probe.noteOn(60, 1.0f); // from silence: the LFO's depth fades in from here
        if (!sound) probe.endVoices();
    }

    // One block of `frames` through the engine's render loop.
    void block(int frames)
    {
        if (frames > 0) rig.run(frames, frames);
    }

    // What follows a new note in both: the pitch offset of the tilt and the LFO, frame by frame
    // over two periods with sound.
    std::vector<float> after()
    {
        probe.endVoices();
        probe.noteOn(62, 1.0f);
        std::vector<float> out;
        rig.runEach(2 * ControlRate::period,
                    [&](std::int64_t, float, float)
                    {
                        out.push_back(probe.controls().tiltCents);
                        out.push_back(probe.lfo().value());
                    });
        out.push_back(probe.lfoAmp());
        return out;
    }
};

TEST(ControlRate, AQuietRunEndsWhereTheSameFramesWithSoundWould)
{
    const struct
    {
        int lead;  // frames first, so that the run compared starts between ticks
        int quiet; // then one block, with sound in one engine and quiet in the other
    } cases[] = {{0, 1}, {0, 16}, {0, 17}, {5, 11}, {5, 12}, {5, 27}, {15, 1}, {3, 700}, {0, 48000}};
    for (const auto& c : cases)
    {
        Rig withSound(true), quiet(false);
        for (Rig* rig : {&withSound, &quiet})
        {
            rig->block(c.lead);
            ASSERT_EQ(rig->probe.quiet(), rig == &quiet);
            rig->block(c.quiet);
        }
        // Both then play on to the next tick, where they must stand alike.
        const int toTick = withSound.probe.framesToTick();
        ASSERT_EQ(quiet.probe.framesToTick(), toTick) << c.lead << " + " << c.quiet;
        if (toTick != ControlRate::period)
            for (Rig* rig : {&withSound, &quiet})
                rig->block(toTick);
        EXPECT_EQ(quiet.probe.lfoAmp(), withSound.probe.lfoAmp()) << c.lead << " + " << c.quiet;
        EXPECT_EQ(quiet.probe.lfo().value(), withSound.probe.lfo().value()) << c.lead << " + " << c.quiet;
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

    static Mapped of(const q51::SynthEngineProbe& engine)
    {
        return {engine.controls(),
                engine.lfo().hz(),
                engine.output().level(),
                engine.delay().feedback(),
                engine.delay().wet(),
                engine.delay().samples(),
                engine.chorus().currentSetting()};
    }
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
        EngineRig rig;
        auto probe = rig.probe();
        auto& params = rig.engine.params;
        float rate = 48000.0f;
        rig.engine.setSampleRate(rate);
        std::ostringstream walk;
        bool tickSinceWrite = false;
        bool held = false; // a note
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
                rig.engine.setSampleRate(rate);
                walk << " rate=" << rate;
                tickSinceWrite = false;
            }
            else
            {
                const int frames = frameChoices[below(9)];
                const bool quiet = below(3) == 0;
                walk << " " << (quiet ? "quiet" : "sound") << "(" << frames << ")";
                // With a note held the engine's loop takes its path with sound; with none, its
                // quiet path (once the chain's tails died away).
                if (quiet)
                    probe.endVoices();
                else if (!held)
                    probe.noteOn(60, 1.0f);
                held = !quiet;
                const int toFirstTick = probe.framesToTick() % ControlRate::period;
                if (frames > 0) rig.run(frames, frames);
                tickSinceWrite = tickSinceWrite || (!quiet && frames > toFirstTick);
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
                q51::VoiceBank voices;
                model.updateVoices(true, voices);
                if (Mapped::of(probe) == Mapped::of(model, fresh)) continue;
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
