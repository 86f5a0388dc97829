/*
 * Checks how the engine's parameter record is filled: its initial values, how applyPatch maps a
 * patch onto it, and how setParameter writes single fields by numeric address. snapshot reads
 * every field by name into a list, so two records can be compared whole and the fields that moved
 * can be named. seqNote reads one sequencer step. The cases cover the mapping and clamping of
 * tempo, root and loop points, defaults for absent optionals, fields a patch must not touch,
 * saturation of wide integers, non-finite input and the rounding of switch values.
 */
#include "dsp/SynthEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "core/FactoryPatches.h"
#include "core/ParamTable.h"

#include "EngineTestSupport.h"

using q51::Patch;
using q51::SynthEngine;

namespace
{
constexpr auto relaxed = std::memory_order_relaxed;

// Every field of the live record by name, written out here rather than taken from the engine's map.
std::vector<std::pair<std::string, double>> snapshot(const SynthEngine::Params& q)
{
    // The field order is fixed, so any two snapshots line up entry by entry, which the comparisons
    // and the moved-field scan below depend on.
    std::vector<std::pair<std::string, double>> fields = {
        {"lfoRate", q.lfoRate.load()},
        {"lfoDelay", q.lfoDelay.load()},
        {"dcoLfo", q.dcoLfo.load()},
        {"dcoPwm", q.dcoPwm.load()},
        {"dcoSub", q.dcoSub.load()},
        {"dcoNoise", q.dcoNoise.load()},
        {"vcfFreq", q.vcfFreq.load()},
        {"vcfRes", q.vcfRes.load()},
        {"vcfEnv", q.vcfEnv.load()},
        {"vcfLfo", q.vcfLfo.load()},
        {"vcfKybd", q.vcfKybd.load()},
        {"envA", q.envA.load()},
        {"envD", q.envD.load()},
        {"envS", q.envS.load()},
        {"envR", q.envR.load()},
        {"vcaLevel", q.vcaLevel.load()},
        {"glide", q.glide.load()},
        {"tiltAmt", q.tiltAmt.load()},
        {"tiltValue", q.tiltValue.load()},
        {"dlyTime", q.dlyTime.load()},
        {"dlyFeedback", q.dlyFeedback.load()},
        {"dlyLevel", q.dlyLevel.load()},
        {"smpRootHz", q.smpRootHz.load()},
        {"smpLoopA", q.smpLoopA.load()},
        {"smpLoopB", q.smpLoopB.load()},
        {"smpWow", q.smpWow.load()},
        {"smpGrit", q.smpGrit.load()},
        {"smpWander", q.smpWander.load()},
        {"dcoSpread", q.dcoSpread.load()},
        {"vcfDrive", q.vcfDrive.load()},
        {"seqBPM", q.seqBPM.load()},
        {"seqGate", q.seqGate.load()},
        {"masterVol", q.masterVol.load()},
        {"dcoRange", q.dcoRange.load()},
        {"pwmSrc", q.pwmSrc.load()},
        {"pulseOn", q.pulseOn.load()},
        {"sawOn", q.sawOn.load()},
        {"hpf", q.hpf.load()},
        {"vcfPol", q.vcfPol.load()},
        {"vcaMode", q.vcaMode.load()},
        {"chorus", q.chorus.load()},
        {"chorusVoice", q.chorusVoice.load()},
        {"arpOn", q.arpOn.load()},
        {"arpMode", q.arpMode.load()},
        {"arpRange", q.arpRange.load()},
        {"hold", q.hold.load()},
        {"solo", q.solo.load()},
        {"tiltDest", q.tiltDest.load()},
        {"subOn", q.subOn.load()},
        {"dlyOn", q.dlyOn.load()},
        {"smpOn", q.smpOn.load()},
        {"smpLoop", q.smpLoop.load()},
        {"seqRun", q.seqRun.load()},
        {"extSync", q.extSync.load()},
    };
    // Sequencer steps are appended as seqNotes0, seqNotes1 and so on, so a moved step is named by
    // its index.
    for (std::size_t i = 0; i < q.seqNotes.size(); ++i)
        fields.emplace_back("seqNotes" + std::to_string(i), q.seqNotes[i].load());
    return fields;
}

std::int32_t seqNote(const SynthEngine& e, int i)
{
    // Callers pass step indices 0 to 15; the load uses relaxed order.
    return e.params.seqNotes[static_cast<std::size_t>(i)].load(relaxed);
}

TEST(EngineParams, NewRecordHoldsTheInitialValues)
{
    SynthEngine e;
    // Each check is one initial value, and all 16 sequencer steps start empty at −1.
    EXPECT_FLOAT_EQ(e.params.vcfFreq.load(), 0.55f);
    EXPECT_EQ(e.params.pulseOn.load(), 1);
    EXPECT_EQ(e.params.chorus.load(), 2);
    EXPECT_FLOAT_EQ(e.params.smpRootHz.load(), 261.63f);
    EXPECT_FLOAT_EQ(e.params.seqBPM.load(), 120.0f);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(seqNote(e, i), -1);
}

TEST(EngineParams, PatternLengthDecidesWhichStepsAreSet)
{
    struct Case
    {
        // The patch's optional step list; expected holds the steps that should carry values
        // afterwards.
        std::optional<std::vector<std::int64_t>> pattern;
        std::vector<std::int32_t> expected; // first entries; the rest must be −1
    };
    std::vector<std::int64_t> long20(20, 50);
    // No pattern clears every step; three entries set steps 0 to 2 and clear the rest; twenty
    // entries are cut to the first 16.
    const Case cases[] = {
        {std::nullopt, {}},
        {std::vector<std::int64_t>{60, -1, 64}, {60, -1, 64}},
        {long20, std::vector<std::int32_t>(16, 50)},
    };
    for (const Case& c : cases)
    {
        SynthEngine e;
        // A previous patch with a full sequence must be overwritten in place.
        Patch full;
        full.pattern = std::vector<std::int64_t>(16, 70);
        // Any step the second patch fails to overwrite would still read 70 and fail the check
        // below.
        e.applyPatch(full);
        Patch p;
        p.pattern = c.pattern;
        e.applyPatch(p);
        for (int i = 0; i < 16; ++i)
        {
            // Steps past the case's expected list must read −1.
            const std::int32_t want =
                i < static_cast<int>(c.expected.size()) ? c.expected[static_cast<std::size_t>(i)] : -1;
            EXPECT_EQ(seqNote(e, i), want) << "step " << i;
        }
    }
}

TEST(EngineParams, TempoRootAndLoopPointsAreMapped)
{
    SynthEngine e;
    Patch p;
    // A default Patch maps to 120 BPM, a root of 261.63 Hz and the full loop from 0 to 1.
    e.applyPatch(p);
    EXPECT_FLOAT_EQ(e.params.seqBPM.load(), 120.0f);
    EXPECT_NEAR(e.params.smpRootHz.load(), 261.63f, 0.01f);
    EXPECT_FLOAT_EQ(e.params.smpLoopA.load(), 0.0f);
    EXPECT_FLOAT_EQ(e.params.smpLoopB.load(), 1.0f);

    // The tempo's ends, 0 and 1, map to 40 and 240 BPM.
    p.seqTempo = 0.0;
    e.applyPatch(p);
    EXPECT_FLOAT_EQ(e.params.seqBPM.load(), 40.0f);
    p.seqTempo = 1.0;
    e.applyPatch(p);
    EXPECT_FLOAT_EQ(e.params.seqBPM.load(), 240.0f);

    // Root note 69 with fine 1.0 gives 466.16 Hz, one semitone above 440 Hz.
    p.smpRoot = 69;
    p.smpFine = 1.0;
    e.applyPatch(p);
    EXPECT_NEAR(e.params.smpRootHz.load(), 466.16f, 0.01f);

    // Loop points outside 0 to 1 are clamped: −0.5 becomes 0 and 7.0 becomes 1.
    p.smpLoopA = -0.5;
    p.smpLoopB = 7.0;
    e.applyPatch(p);
    EXPECT_FLOAT_EQ(e.params.smpLoopA.load(), 0.0f);
    EXPECT_FLOAT_EQ(e.params.smpLoopB.load(), 1.0f);
}

TEST(EngineParams, AbsentOptionalsTakeTheirDefaultsAndSoloComesFromSoloOn)
{
    SynthEngine e;
    Patch p;
    p.arpRange = 3;
    p.soloOn = 1;
    p.dlyTime = 0.9;
    e.applyPatch(p);
    EXPECT_EQ(e.params.arpRange.load(), 3);
    EXPECT_EQ(e.params.solo.load(), 1);
    EXPECT_FLOAT_EQ(e.params.dlyTime.load(), 0.9f);
    // An empty patch brings the optional fields back to their defaults rather than keeping the
    // previous patch's values.
    e.applyPatch(Patch{});
    EXPECT_EQ(e.params.arpRange.load(), 1);
    EXPECT_EQ(e.params.solo.load(), 0);
    EXPECT_FLOAT_EQ(e.params.dlyTime.load(), 0.35f);
    EXPECT_EQ(e.params.pulseOn.load(), 0); // the default patch has no pulse
}

TEST(EngineParams, PatchLeavesPerformanceFieldsAlone)
{
    SynthEngine e;
    // applyPatch must leave these five fields exactly as they were set here.
    e.params.hold = 1;
    e.params.masterVol = 0.3f;
    e.params.tiltValue = 0.5f;
    e.params.seqRun = 1;
    e.params.extSync = 1;
    e.applyPatch(Patch{});
    EXPECT_EQ(e.params.hold.load(), 1);
    EXPECT_FLOAT_EQ(e.params.masterVol.load(), 0.3f);
    EXPECT_FLOAT_EQ(e.params.tiltValue.load(), 0.5f);
    EXPECT_EQ(e.params.seqRun.load(), 1);
    EXPECT_EQ(e.params.extSync.load(), 1);
}

TEST(EngineParams, IntFieldsBeyondThirtyTwoBitsSaturate)
{
    SynthEngine e;
    Patch p;
    // Values beyond 32 bits saturate to the int32 limits rather than wrapping.
    p.hpf = std::numeric_limits<std::int64_t>::max();
    p.dcoRange = std::numeric_limits<std::int64_t>::min();
    e.applyPatch(p);
    EXPECT_EQ(e.params.hpf.load(), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(e.params.dcoRange.load(), std::numeric_limits<std::int32_t>::min());
}

TEST(EngineParams, NonFiniteValuesLeaveFieldsUnchanged)
{
    SynthEngine e;
    Patch p;
    // NaN and infinity leave both fields at their initial values, 0.55 and 0.35.
    p.vcfFreq = std::numeric_limits<double>::quiet_NaN();
    p.dlyTime = std::numeric_limits<double>::infinity();
    e.applyPatch(p);
    EXPECT_FLOAT_EQ(e.params.vcfFreq.load(), 0.55f);
    EXPECT_FLOAT_EQ(e.params.dlyTime.load(), 0.35f);

    // Address 6 writes vcfFreq and address 20 writes hpf, whose initial value is 1; a NaN changes
    // neither.
    e.setParameter(6, std::numeric_limits<float>::quiet_NaN());
    e.setParameter(20, std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(e.params.vcfFreq.load(), 0.55f);
    EXPECT_EQ(e.params.hpf.load(), 1);
}

TEST(EngineParams, EveryAddressSetsTheFieldThatItsPatchKeySets)
{
    // For each address and a value away from the patch's: setParameter(a, v) has the same effect as
    // applying the patch with the address's key set to v, and moves exactly the field of that name.
    const Patch base = q51::factoryPatches().patches.at(3);
    // For every table parameter, each test value is applied both ways on two engines starting from
    // the same factory patch, and their whole records must match.
    for (const auto& def : q51::ParamTable::all())
    {
        const double current = base.value(def.id);
        std::vector<double> values;
        // Switches are tried at every option index except the patch's current one; continuous
        // parameters at 0, 0.37 and 1.
        if (def.isSwitch())
        {
            for (std::size_t i = 0; i < def.options.size(); ++i)
                if (static_cast<double>(i) != current) values.push_back(static_cast<double>(i));
        }
        else
            values = {0.0, 0.37, 1.0};
        for (const double v : values)
        {
            // A value equal to the current one would move no field, so it is skipped.
            if (v == current) continue;
            SynthEngine bySetting, byPatch;
            bySetting.applyPatch(base);
            const auto before = snapshot(bySetting.params);
            bySetting.setParameter(static_cast<std::uint64_t>(def.address), static_cast<float>(v));
            Patch edited = base;
            edited.setValue(def.id, v);
            byPatch.applyPatch(edited);
            const auto after = snapshot(bySetting.params);
            EXPECT_EQ(after, snapshot(byPatch.params)) << def.id << " = " << v;
            std::vector<std::string> moved;
            // moved collects the name of each field that differs from before the setParameter
            // call; exactly one may.
            for (std::size_t i = 0; i < after.size(); ++i)
                if (after[i].second != before[i].second) moved.push_back(after[i].first);
            // The patch key soloOn writes the record field solo, so it is the one name that
            // differs.
            const std::string expected = def.id == "soloOn" ? "solo" : std::string(def.id);
            EXPECT_EQ(moved, std::vector<std::string>{expected}) << "address " << def.address << " = " << v;
        }
    }
}

TEST(EngineParams, SetParameterRoundsSwitchesAndIgnoresUnknownAddresses)
{
    struct Case
    {
        std::uint64_t address;
        float value;
        std::int32_t expected;
    };
    // Address 16 is dcoRange, 23 chorus, 31 solo and 33 tiltDest; values round to the nearest
    // integer with halves away from zero, so 1.5 gives 2, 1.49 gives 1 and −0.5 gives −1.
    const Case cases[] = {{16, 1.5f, 2}, {16, 1.49f, 1}, {16, -0.5f, -1},
                          {23, 3.0f, 3}, {31, 0.5f, 1},  {33, 2.2f, 2}};
    SynthEngine e;
    for (const Case& c : cases)
    {
        e.setParameter(c.address, c.value);
        // Picks the field the case's address writes; any unlisted address falls through to
        // tiltDest, which covers 33.
        const q51::EngineParams::I& field = c.address == 16   ? e.params.dcoRange
                                            : c.address == 23 ? e.params.chorus
                                            : c.address == 31 ? e.params.solo
                                                              : e.params.tiltDest;
        EXPECT_EQ(field.load(), c.expected) << "address " << c.address << " value " << c.value;
    }
    e.setParameter(20, 1e12f); // far beyond int32: saturates
    EXPECT_EQ(e.params.hpf.load(), std::numeric_limits<std::int32_t>::max());

    // Continuous fields take the value as given: 0.9 for vcfFreq at address 6 and 0.25 for
    // vcfDrive at 35.
    e.setParameter(6, 0.9f);
    e.setParameter(35, 0.25f);
    EXPECT_FLOAT_EQ(e.params.vcfFreq.load(), 0.9f);
    EXPECT_FLOAT_EQ(e.params.vcfDrive.load(), 0.25f);

    const float before = e.params.vcfFreq.load();
    // Address 36 and the largest uint64 are not parameters; vcfFreq must be unchanged after both.
    e.setParameter(36, 0.1f);
    e.setParameter(std::numeric_limits<std::uint64_t>::max(), 0.1f);
    EXPECT_FLOAT_EQ(e.params.vcfFreq.load(), before);
}

} // namespace
