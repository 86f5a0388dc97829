/*
 * Drives the unit's render block with MIDI, parameter and ramp events, and checks what reaches the
 * engine and the output. That covers voices and their levels, gates closed by note-offs and
 * all-notes-off controllers, how controller values map to switch positions, silence when the
 * buffers or resources don't allow rendering, host tempo and transport, the patch applied at
 * allocation, and loading a sample by name. The fixture allocates render resources before each
 * test. Tests that change host callbacks or the bus format deallocate first and then allocate
 * again.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "UnitFixture.h"
#include "core/ParamTable.h"
#include "support/SampleFixture.h"
#include "support/SynthEngineProbe.h"
#include "unit/SampleFiles.h"

using namespace q51;
using namespace q51::test;

namespace
{
// A mono 48 kHz sine of `frames` frames, written where the unit looks for "<name>.wav".
void writeSample(const std::string& name, int frames)
{
    // A half-amplitude sine that advances 0.05 radians per frame. It only needs to hold something,
    // so that the loaded frame count can be checked.
    std::vector<float> data(static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i)
        data[std::size_t(i)] = 0.5f * float(std::sin(i * 0.05));
    writeSampleFile(name, data);
}

// Reads the engine's stored position for the two switch controllers used below: dcoRange, and
// pulseOn for any other id.
int switchPosition(const SynthEngine& e, std::string_view id)
{
    if (id == "dcoRange") return e.params.dcoRange.load();
    return e.params.pulseOn.load();
}
} // namespace

// Every test starts with a unit whose render resources are already allocated. A failed allocation
// stops the test inside SetUp.
class Q51AudioUnitRenderTest : public UnitTest
{
protected:
    void SetUp() override
    {
        UnitTest::SetUp();
        unit = makeUnit();
        ASSERT_FALSE(unit->allocateRenderResources());
    }

    std::shared_ptr<Q51AudioUnit> unit;
};

TEST_F(Q51AudioUnitRenderTest, PlaysNotesFromMidiEvents)
{
    StereoOut out(512);
    // Three note-ons: one at noteOn's default velocity, one at full velocity and one at velocity
    // 1. noErr means the block accepted the events.
    ASSERT_EQ(render(*unit, out, {noteOn(60), noteOn(64, 127), noteOn(67, 1)}), host::noErr);
    float peak = out.peak();
    // Forty more blocks give the voices time to sound. The loudest block must lie between 0.01 and
    // 2.0, and every block must be finite.
    for (int block = 0; block < 40; ++block)
    {
        render(*unit, out);
        ASSERT_TRUE(out.finite());
        peak = std::max(peak, out.peak());
    }
    EXPECT_GT(peak, 0.01f);
    EXPECT_LT(peak, 2.0f);

    int active = 0;
    for (int v = 0; v < SynthEngine::voiceCount; ++v)
    {
        const auto voice = SynthEngineProbe(unit->engine()).voice(v);
        if (!voice.active) continue;
        ++active;
        // Velocity 127 gives level 1 and velocity 1 gives 0.05 rather than 1/127. Note 60, sent
        // with noteOn's default velocity, gives 100/127.
        const float expected = voice.midi == 64 ? 1.0f : voice.midi == 67 ? 0.05f : 100.0f / 127.0f;
        EXPECT_FLOAT_EQ(voice.level, expected) << voice.midi;
        EXPECT_TRUE(voice.gate);
    }
    EXPECT_EQ(active, 3);
}

TEST_F(Q51AudioUnitRenderTest, NoteOffsAndAllNotesOffReleaseGates)
{
    StereoOut out(256);
    auto gates = [&]
    {
        int n = 0;
        for (int v = 0; v < SynthEngine::voiceCount; ++v)
            n += SynthEngineProbe(unit->engine()).voice(v).gate ? 1 : 0;
        return n;
    };
    render(*unit, out, {noteOn(60), noteOn(62), noteOn(64, 100, 5)});
    EXPECT_EQ(gates(), 3);
    // A note-on with velocity 0 counts as a note-off and is honoured on a channel other than the
    // first. Two gates close, and note 64 keeps the third open.
    render(*unit, out, {noteOff(60), host::RenderEvent::midiEvent(0x95, 62, 0)}); // velocity 0, channel 6
    EXPECT_EQ(gates(), 1);
    // Controllers 120 and 123 each close every gate. Each is tried after a fresh note, so at least
    // one gate is open beforehand.
    for (int cc : {120, 123})
    {
        render(*unit, out, {noteOn(70)});
        EXPECT_GE(gates(), 1);
        render(*unit, out, {controller(cc, 0)});
        EXPECT_EQ(gates(), 0) << cc;
    }
}

TEST_F(Q51AudioUnitRenderTest, ControllersSetEngineParametersOnly)
{
    StereoOut out(64);
    auto& params = unit->engine().params;
    // Controller 74 sets vcfFreq to value/127: 127 gives 1.0, and 64 gives about 0.504.
    render(*unit, out, {controller(74, 127)});
    EXPECT_EQ(params.vcfFreq.load(), 1.0f);
    render(*unit, out, {controller(74, 64)});
    EXPECT_FLOAT_EQ(params.vcfFreq.load(), 64.0f / 127.0f);
    // The patch, the tree and the host-drove flag stay.
    EXPECT_DOUBLE_EQ(unit->currentPatch().vcfFreq, Patch{}.vcfFreq);
    // The tree still reports 0.55, the same value a fresh unit reports, and not the controller's
    // value.
    EXPECT_FLOAT_EQ(param(*unit, "vcfFreq").value(), 0.55f);
    EXPECT_FALSE(unit->hostDroveState());

    // These asserts pin down the controller numbers that the cases below depend on.
    ASSERT_EQ(ParamTable::byCC().at(12).id, "dcoRange");
    ASSERT_EQ(ParamTable::byCC().at(16).id, "pulseOn");
    struct Case
    {
        int cc, value, position;
    };
    // For dcoRange the cases expect 0, 1 and 2 to be taken directly as positions, 3 and 42 to read
    // 0, 43 to 85 to read 1, and 86 and above to read 2. For pulseOn, 1 reads on, while 0, 2 and
    // 63 read off and 64 and above read on.
    for (const auto& c : std::vector<Case>{{12, 0, 0},
                                           {12, 1, 1},
                                           {12, 2, 2},
                                           {12, 3, 0},
                                           {12, 42, 0},
                                           {12, 43, 1},
                                           {12, 85, 1},
                                           {12, 86, 2},
                                           {12, 127, 2},
                                           {16, 1, 1},
                                           {16, 0, 0},
                                           {16, 2, 0},
                                           {16, 63, 0},
                                           {16, 64, 1},
                                           {16, 127, 1}})
    {
        render(*unit, out, {controller(c.cc, c.value)});
        EXPECT_EQ(switchPosition(unit->engine(), ParamTable::byCC().at(c.cc).id), c.position)
            << "cc " << c.cc << " value " << c.value;
    }
}

TEST_F(Q51AudioUnitRenderTest, ParameterAndRampEventsSetTheEngineAtOnce)
{
    StereoOut out(64);
    auto& params = unit->engine().params;
    // Both events take effect within the block: the ramp's value 0.8 is already stored at address
    // 7 (vcfRes) after a single render, not approached over time.
    render(*unit, out,
           {host::RenderEvent::parameterEvent(6, 0.25f, 30), host::RenderEvent::rampEvent(7, 0.8f, 480)});
    EXPECT_EQ(params.vcfFreq.load(), 0.25f);
    EXPECT_EQ(params.vcfRes.load(), 0.8f);
    // A NaN parameter event is dropped, so vcfFreq keeps 0.25.
    render(*unit, out, {host::RenderEvent::parameterEvent(6, std::nanf(""))});
    EXPECT_EQ(params.vcfFreq.load(), 0.25f);
    render(*unit, out, {host::RenderEvent::parameterEvent(99, 0.5f)}); // no such parameter: ignored
    // Program change and pitch bend change nothing.
    render(*unit, out,
           {host::RenderEvent::midiEvent(0xC0, 5, 0), host::RenderEvent::midiEvent(0xE0, 0, 127)});
    EXPECT_EQ(params.vcfFreq.load(), 0.25f);
    // Render-thread events change only the engine, and the patch still holds its default.
    EXPECT_DOUBLE_EQ(unit->currentPatch().vcfFreq, Patch{}.vcfFreq);
}

TEST_F(Q51AudioUnitRenderTest, RendersSilenceWhenItCannotRender)
{
    // One buffer.
    std::vector<float> mono(128, 7.0f);
    // A single buffer is not a stereo output. The unit must write silence over the sevens and
    // still report noErr.
    std::array<host::AudioBuffer, 1> one{host::AudioBuffer{1, 128 * 4, mono.data()}};
    EXPECT_EQ(unit->internalRenderBlock()(128, one, {}), host::noErr);
    EXPECT_TRUE(std::all_of(mono.begin(), mono.end(), [](float x) { return x == 0.0f; }));

    // More frames than the scratch buffer holds.
    StereoOut big(5000);
    // 5000 frames is more than the unit's scratch buffer holds, so even with a note-on the output
    // stays silent.
    render(*unit, big, {noteOn(60)});
    EXPECT_TRUE(big.silent());

    // Host memory smaller than the frame count: silence, and nothing written past its end.
    std::vector<float> left(100, 7.0f), right(100, 7.0f);
    // Each buffer's byte size covers 64 floats while 100 frames are asked for. The unit zeroes
    // only the 64 floats it may touch, so left[64] keeps its 7.
    std::array<host::AudioBuffer, 2> small{host::AudioBuffer{1, 64 * 4, left.data()},
                                           host::AudioBuffer{1, 64 * 4, right.data()}};
    unit->internalRenderBlock()(100, small, {});
    EXPECT_EQ(left[63], 0.0f);
    EXPECT_EQ(left[64], 7.0f);
}

TEST_F(Q51AudioUnitRenderTest, RendersSilenceWithoutResourcesButStillHandlesEvents)
{
    // Without resources there is no mirror, yet events still reach the engine: controller 74 sets
    // vcfFreq, and with the tape reviewing, the events raise its live request.
    unit->deallocateRenderResources();
    EXPECT_FALSE(unit->hasMirror());
    SynthEngineProbe(unit->engine()).tape().reviewing.store(true);
    StereoOut out(256);
    render(*unit, out, {noteOn(60), controller(74, 127)});
    EXPECT_TRUE(out.silent());
    EXPECT_EQ(unit->engine().params.vcfFreq.load(), 1.0f);
    EXPECT_TRUE(unit->engine().tape().liveRequest.load());

    // A unit that was never allocated also renders silence.
    auto fresh = makeUnit();
    StereoOut out2(256);
    render(*fresh, out2, {noteOn(60)});
    EXPECT_TRUE(out2.silent());
}

TEST_F(Q51AudioUnitRenderTest, SuppliesMemoryForBuffersWithoutData)
{
    // Null data pointers ask the unit to supply memory. Each block must hand back two distinct
    // buffers of 512 floats.
    std::array<host::AudioBuffer, 2> buffers{};
    auto block = unit->internalRenderBlock();
    std::vector<host::RenderEvent> events{noteOn(57, 127)};
    float peak = 0.0f;
    for (int i = 0; i < 20; ++i)
    {
        // Reset every block, because the unit fills in the data pointers and the next call must
        // start from null again.
        buffers = {};
        block(512, buffers, events);
        events.clear();
        ASSERT_NE(buffers[0].data, nullptr);
        ASSERT_NE(buffers[1].data, nullptr);
        EXPECT_NE(buffers[0].data, buffers[1].data);
        EXPECT_EQ(buffers[0].dataByteSize, 512u * 4u);
        for (int f = 0; f < 512; ++f)
            peak = std::max(peak, std::abs(buffers[0].data[f]));
    }
    // Note 57 at full velocity, sent only in the first block, must be heard in the memory the unit
    // supplies.
    EXPECT_GT(peak, 0.01f);
}

TEST_F(Q51AudioUnitRenderTest, FollowsTheHostsTempoAndTransport)
{
    unit->deallocateRenderResources();
    int contextCalls = 0;
    bool onlyTempoAndBeat = true;
    bool contextAnswers = true;
    // The callback records whether the unit asks only for tempo and beat, leaving the other
    // out-pointers null, and it answers 90 BPM at beat 8.
    unit->setMusicalContextBlock(
        [&](double* tempo, double* num, std::int64_t* den, double* beat, std::int64_t* offset,
            double* downbeat)
        {
            ++contextCalls;
            onlyTempoAndBeat = onlyTempoAndBeat && tempo && beat && !num && !den && !offset && !downbeat;
            *tempo = 90.0;
            *beat = 8.0;
            return contextAnswers;
        });
    ASSERT_FALSE(unit->allocateRenderResources());
    StereoOut out(256);
    render(*unit, out);
    render(*unit, out);
    // The context callback is called once for each rendered block.
    EXPECT_EQ(contextCalls, 2);
    EXPECT_TRUE(onlyTempoAndBeat);
    EXPECT_EQ(unit->engine().params.seqBPM.load(), 90.0f);
    EXPECT_FALSE(SynthEngineProbe(unit->engine()).hostMoving()); // a context but no transport: never moving

    unit->deallocateRenderResources();
    // The transport callback must be asked for its flags only.
    unit->setTransportStateBlock(
        [](host::TransportStateFlags* flags, double* a, double* b, double* c)
        {
            EXPECT_TRUE(flags && !a && !b && !c);
            *flags = host::TransportStateFlags::moving | host::TransportStateFlags::changed;
            return true;
        });
    ASSERT_FALSE(unit->allocateRenderResources());
    render(*unit, out);
    render(*unit, out); // the engine follows from the second moving block on
    EXPECT_TRUE(SynthEngineProbe(unit->engine()).hostMoving());

    // Callbacks offered once are kept by allocations that offer none.
    unit->deallocateRenderResources();
    unit->setMusicalContextBlock({});
    unit->setTransportStateBlock({});
    ASSERT_FALSE(unit->allocateRenderResources());
    contextCalls = 0;
    render(*unit, out);
    // Empty callbacks set between deallocation and allocation don't clear the earlier ones: the
    // old context is still called once per block.
    EXPECT_EQ(contextCalls, 1);

    // A context that can't answer: no sync for that block.
    contextAnswers = false;
    unit->deallocateRenderResources();
    ASSERT_FALSE(unit->allocateRenderResources());
    // A fresh unit given the kept context, which now answers false, keeps its default of 120 BPM.
    auto fresh = makeUnit();
    // musicalContextBlock() returns the callback the unit kept, so that callback can be handed to
    // another unit.
    fresh->setMusicalContextBlock(unit->musicalContextBlock());
    ASSERT_FALSE(fresh->allocateRenderResources());
    render(*fresh, out);
    EXPECT_EQ(fresh->engine().params.seqBPM.load(), 120.0f);
}

TEST_F(Q51AudioUnitRenderTest, AllocationAppliesTheHostsPatchOrTheSharedOne)
{
    // A shared patch is stored here. Allocation applies it only when the host has given the unit
    // no state of its own.
    Patch shared;
    shared.name = "SHARED";
    shared.vcfFreq = 0.2;
    storeShared(shared);

    // Host state set: the unit's own patch, not the shared one.
    auto hosted = makeUnit();
    Patch own;
    own.name = "OWN";
    const auto json = own.encode().value();
    // The host state holds the patch's encoded text under "q51.patch". Allocation applies it, and
    // reports it exactly once.
    hosted->setFullState(host::StateDictionary{{"q51.patch", host::Bytes(json.begin(), json.end())}});
    std::vector<std::string> applied;
    hosted->setOnPatchApplied([&](const Patch& p, Q51AudioUnit::PatchOrigin) { applied.push_back(p.name); });
    ASSERT_FALSE(hosted->allocateRenderResources());
    EXPECT_EQ(applied, std::vector<std::string>{"OWN"});
    EXPECT_EQ(hosted->currentPatch().name, "OWN");
    EXPECT_TRUE(hosted->hasMirror());

    // No host state: the shared patch.
    auto plain = makeUnit();
    Patch other;
    other.name = "OTHER";
    // This patch is applied before allocation and is replaced by the shared patch, reported with
    // origin sharedPatch. It fires nothing because the callback is set after it.
    plain->applyPatch(other);
    std::vector<Q51AudioUnit::PatchOrigin> origins;
    plain->setOnPatchApplied([&](const Patch&, Q51AudioUnit::PatchOrigin o) { origins.push_back(o); });
    ASSERT_FALSE(plain->allocateRenderResources());
    EXPECT_EQ(plain->currentPatch().name, "SHARED");
    EXPECT_EQ(origins, std::vector{Q51AudioUnit::PatchOrigin::sharedPatch});

    // Neither: nothing applied, and still a mirror.
    sharedDefaults().remove(sharedKeys::current);
    // With neither host state nor a shared patch, allocation applies nothing, yet a mirror still
    // exists until deallocation.
    auto bare = makeUnit();
    int calls = 0;
    bare->setOnPatchApplied([&](const Patch&, Q51AudioUnit::PatchOrigin) { ++calls; });
    ASSERT_FALSE(bare->allocateRenderResources());
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(bare->hasMirror());
    bare->deallocateRenderResources();
    EXPECT_FALSE(bare->hasMirror());
}

TEST_F(Q51AudioUnitRenderTest, AllocationTakesTheBusRate)
{
    unit->deallocateRenderResources();
    // The format is changed while deallocated, and a falsy result means it was accepted.
    ASSERT_FALSE(unit->outputBus().setFormat({44100.0, 2}));
    ASSERT_FALSE(unit->allocateRenderResources());
    // At allocation the engine takes its sample rate, 44100, from the bus.
    EXPECT_EQ(unit->engine().sampleRate(), 44100.0f);
    EXPECT_TRUE(unit->outputBus().setFormat({96000.0, 2})); // locked while allocated
}

TEST_F(Q51AudioUnitRenderTest, LoadsASampleOncePerNameAndClearsItWhenGone)
{
    // Writes a sample of 1000 frames named "tone" where the unit looks for samples.
    writeSample("tone", 1000);
    StereoOut out(64);
    Patch withSample;
    withSample.smpName = "tone";
    unit->applyPatch(withSample);
    // One render after the patch names the sample puts that sample in the engine.
    render(*unit, out);
    ASSERT_NE(SynthEngineProbe(unit->engine()).liveSample(), nullptr);
    EXPECT_EQ(SynthEngineProbe(unit->engine()).liveSample()->name, "tone");
    EXPECT_EQ(SynthEngineProbe(unit->engine()).liveSample()->frames.size(), 1000u);

    // Same name again: not reloaded, so the missing file goes unnoticed.
    std::filesystem::remove(samplesFolderURL() / "tone.wav");
    withSample.vcfFreq = 0.3;
    unit->applyPatch(withSample);
    render(*unit, out);
    EXPECT_NE(SynthEngineProbe(unit->engine()).liveSample(), nullptr);

    Patch without;
    unit->applyPatch(without);
    render(*unit, out);
    // A patch with no sample name clears the engine's sample.
    EXPECT_EQ(SynthEngineProbe(unit->engine()).liveSample(), nullptr);

    // A name whose file is missing stages none.
    writeSample("other", 500);
    Patch other;
    other.smpName = "other";
    unit->applyPatch(other);
    render(*unit, out);
    ASSERT_NE(SynthEngineProbe(unit->engine()).liveSample(), nullptr);
    // Moving from a loaded sample to a name with no file clears the engine's sample rather than
    // keeping the previous one.
    withSample.smpName = "missing";
    unit->applyPatch(withSample);
    render(*unit, out);
    EXPECT_EQ(SynthEngineProbe(unit->engine()).liveSample(), nullptr);
}
