/*
 * Plays every factory patch twice, once plain and once with a sample voice at raised wow, wander
 * and grit. Each run holds a five-note chord for two seconds and then releases it. Every block is
 * checked for finite samples, and the loudest peak must be at most 1.0 and above 0.01.
 */
#include "dsp/SynthEngine.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "EngineTestSupport.h"
#include "core/FactoryPatches.h"

using q51::SampleVoiceData;
using q51::test::EngineRig;
using q51::test::Kind;

namespace
{

// Every factory sound, with and without a sample voice, plays a full chord for two seconds and lets
// it ring out: the output stays finite, inside the soft clip, and is not silent.
TEST(EngineFactoryPatches, EveryPatchPlaysAChordCleanly)
{
    const auto& patches = q51::factoryPatches().patches;
    ASSERT_FALSE(patches.empty());
    std::vector<float> frames(48000);
    for (std::size_t i = 0; i < frames.size(); ++i)
        frames[i] = static_cast<float>((i * 7919) % 2000) / 1000.0f - 1.0f;
    const auto sample = std::make_shared<const SampleVoiceData>(frames, 44100.0, "noise");

    for (const auto& patch : patches)
    {
        for (int sampleOn = 0; sampleOn < 2; ++sampleOn)
        {
            EngineRig rig;
            // Each run starts from a fresh rig, so nothing carries over from the previous patch or
            // sample setting.
            rig.engine.applyPatch(patch);
            if (sampleOn == 1)
            {
                rig.engine.stageSample(sample);
                rig.engine.params.smpOn = 1;
                rig.engine.params.smpWow = 0.6f;
                rig.engine.params.smpWander = 0.4f;
                rig.engine.params.smpGrit = 0.5f;
            }
            for (int n : {48, 55, 60, 64, 67})
                rig.post(Kind::noteOn, n, 1.0f);
            float loudest = 0.0f;
            bool finite = true;
            // 750 blocks of 256 frames are 192000 frames, four seconds at 48 kHz; the note-offs at
            // block 375 come 96000 frames, two seconds, in.
            for (int block = 0; block < 750; ++block)
            {
                if (block == 375)
                    for (int n : {48, 55, 60, 64, 67})
                        rig.post(Kind::noteOff, n);
                rig.run(256);
                // finite stays false once any block has a non-finite sample, and loudest keeps the
                // highest peak seen on either channel.
                finite = finite && q51::test::allFinite(rig.left) && q51::test::allFinite(rig.right);
                loudest = std::max({loudest, q51::test::peak(rig.left), q51::test::peak(rig.right)});
            }
            EXPECT_TRUE(finite) << patch.name << " sample " << sampleOn;
            EXPECT_LE(loudest, 1.0f) << patch.name << " sample " << sampleOn;
            EXPECT_GT(loudest, 0.01f) << patch.name << " sample " << sampleOn;
        }
    }
}

} // namespace
