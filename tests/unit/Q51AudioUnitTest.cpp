/*
 * Checks the unit's behaviour towards the host outside rendering. That covers the parameter tree
 * built from the parameter table and the patch a new unit starts from. It covers how host moves,
 * panel pushes and preset choices reach the engine and the patch-applied callback, together with
 * their origin. It also covers value text, saving and restoring full state, and audio-thread sets
 * that reach the engine at once and the patch later through the unit's own queue. Most tests read
 * the result through three views that must agree: the tree's value, the engine's parameters and
 * currentPatch().
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <thread>

#include "UnitFixture.h"
#include "core/FactoryPatches.h"
#include "core/ParamTable.h"
#include "unit/HostStateCodec.h"

using namespace q51;
using namespace q51::test;

namespace
{
// The raw bytes of a text, which is how the state dictionary stores the patch encoding.
host::Bytes bytesOf(std::string_view text)
{
    return host::Bytes(text.begin(), text.end());
}

// Takes the patch bytes out of a full state and decodes them. An entry that isn't bytes, or that
// doesn't decode, fails the calling test but still returns a default patch so the test can
// continue.
Patch decodeStatePatch(const host::StateDictionary& state)
{
    const auto* bytes = state.at(std::string(Q51AudioUnit::stateKey)).bytes();
    EXPECT_NE(bytes, nullptr);
    auto patch = Patch::decode(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    EXPECT_TRUE(patch);
    return patch.value_or(Patch{});
}
} // namespace

using Q51AudioUnitTest = UnitTest;

TEST_F(Q51AudioUnitTest, ShowsTheThirtySixParametersOfTheTable)
{
    auto unit = makeUnit();
    auto tree = unit->parameterTree();
    ASSERT_TRUE(tree);
    // 36 parameters, one for each table entry, each found through its table address.
    ASSERT_EQ(tree->allParameters().size(), 36u);
    for (const auto& def : ParamTable::all())
    {
        SCOPED_TRACE(std::string(def.id));
        const auto* p = tree->parameter(std::uint64_t(def.address));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->identifier(), def.id);
        EXPECT_EQ(p->name(), def.name);
        EXPECT_EQ(p->minimum(), 0.0f);
        EXPECT_TRUE(has(p->flags(), host::ParameterFlags::readable));
        EXPECT_TRUE(has(p->flags(), host::ParameterFlags::writable));
        // Switches are indexed, with one value string per option and a range of 0 to options-1,
        // and they cannot ramp. Every other parameter runs 0..1, is generic and rampable, and has
        // no value strings.
        if (def.isSwitch())
        {
            EXPECT_EQ(p->maximum(), float(def.options.size() - 1));
            EXPECT_EQ(p->unit(), host::ParameterUnit::indexed);
            EXPECT_FALSE(has(p->flags(), host::ParameterFlags::canRamp));
            ASSERT_EQ(p->valueStrings().size(), def.options.size());
            EXPECT_EQ(p->valueStrings().front(), def.options.front());
        }
        else
        {
            EXPECT_EQ(p->maximum(), 1.0f);
            EXPECT_EQ(p->unit(), host::ParameterUnit::generic);
            EXPECT_TRUE(has(p->flags(), host::ParameterFlags::canRamp));
            EXPECT_TRUE(p->valueStrings().empty());
        }
    }
    // No inputs, one stereo output at 48 kHz, at most 4096 frames per render, and a tail of 8
    // seconds.
    EXPECT_EQ(unit->inputBusses().count(), 0u);
    ASSERT_EQ(unit->outputBusses().count(), 1u);
    EXPECT_EQ(unit->outputBus().format(), (host::AudioFormat{48000.0, 2}));
    EXPECT_EQ(unit->maximumFramesToRender(), 4096u);
    EXPECT_EQ(unit->tailTime(), 8.0);
}

TEST_F(Q51AudioUnitTest, AFreshUnitReportsTheDefaultPatch)
{
    auto unit = makeUnit();
    const Patch init;
    for (const auto& def : ParamTable::all())
        EXPECT_EQ(param(*unit, def.id).value(), float(init.value(def.id))) << def.id;
    const auto state = unit->fullState();
    // Besides the patch, the full state carries a "type" entry.
    EXPECT_TRUE(state.contains("type"));
    EXPECT_EQ(decodeStatePatch(state), init);
    // Starting from the defaults does not count as the host driving the state.
    EXPECT_FALSE(unit->hostDroveState());
}

TEST_F(Q51AudioUnitTest, StartsFromTheSharedCurrentPatch)
{
    Patch shared;
    shared.name = "SHARED";
    shared.vcfFreq = 0.2;
    shared.dcoRange = 2;
    // The shared patch is stored before the unit is made, and construction picks it up in the
    // tree, the engine and currentPatch. It still does not count as host-driven.
    storeShared(shared);
    auto unit = makeUnit();
    EXPECT_FLOAT_EQ(param(*unit, "vcfFreq").value(), 0.2f);
    EXPECT_EQ(param(*unit, "dcoRange").value(), 2.0f);
    EXPECT_FLOAT_EQ(unit->engine().params.vcfFreq.load(), 0.2f);
    EXPECT_EQ(unit->currentPatch().name, "SHARED");
    EXPECT_FALSE(unit->hostDroveState());
}

TEST_F(Q51AudioUnitTest, AHostMoveReachesEngineProviderAndCallback)
{
    auto unit = makeUnit();
    std::vector<Patch> applied;
    unit->setOnPatchApplied([&](const Patch& p, Q51AudioUnit::PatchOrigin) { applied.push_back(p); });

    // A host set without a token: the engine, the provider and the callback all see 0.7, and from
    // now on the unit counts as host-driven.
    param(*unit, "vcfFreq").setValue(0.7f);
    EXPECT_FLOAT_EQ(unit->engine().params.vcfFreq.load(), 0.7f);
    EXPECT_FLOAT_EQ(param(*unit, "vcfFreq").value(), 0.7f);
    EXPECT_TRUE(unit->hostDroveState());
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_NEAR(applied[0].vcfFreq, 0.7, 1e-6);
}

TEST_F(Q51AudioUnitTest, EachAppliedPatchSaysWhereItCameFrom)
{
    using Origin = Q51AudioUnit::PatchOrigin;
    auto unit = makeUnit();
    std::vector<Origin> origins;
    unit->setOnPatchApplied([&](const Patch&, Origin origin) { origins.push_back(origin); });
    Patch saved;
    saved.name = "SAVED";
    // The origins arrive in this order. setFullState gives savedState, choosing a preset gives
    // preset, and a host parameter set gives parameter. Allocation after those host moves then
    // applies the unit's own patch again as own.
    unit->setFullState(host::StateDictionary{{"q51.patch", bytesOf(saved.encode().value())}});
    unit->setCurrentPreset(unit->factoryPresets()[0]);
    param(*unit, "vcfFreq").setValue(0.7f);
    ASSERT_FALSE(unit->allocateRenderResources()); // the host drove it: the unit's own patch again
    EXPECT_EQ(origins,
              (std::vector<Origin>{Origin::savedState, Origin::preset, Origin::parameter, Origin::own}));
}

// The panel's sound reaches the engine through the unit once: not told back to the panel, and
// not applied again when the mirror reads back what the panel stored.
TEST_F(Q51AudioUnitTest, ThePanelsOwnPatchIsAppliedOnceAndNotToldBack)
{
    using Origin = Q51AudioUnit::PatchOrigin;
    auto unit = makeUnit();
    std::vector<Origin> origins;
    unit->setOnPatchApplied([&](const Patch&, Origin origin) { origins.push_back(origin); });
    Patch panel;
    panel.name = "PANEL";
    panel.vcfFreq = 0.3;
    // A panel apply updates the patch, the engine and the tree, but fires no callback, so the
    // panel is not told of its own change.
    unit->applyPatch(panel, Origin::panel);
    EXPECT_EQ(unit->currentPatch(), panel);
    EXPECT_FLOAT_EQ(unit->engine().params.vcfFreq.load(), 0.3f);
    EXPECT_FLOAT_EQ(param(*unit, "vcfFreq").value(), 0.3f) << "the host hears of it";
    EXPECT_TRUE(origins.empty());

    unit->engine().params.vcfFreq = 0.9f; // a controller moved it meanwhile
    // Following a shared patch equal to the current one does nothing. The controller's 0.9
    // survives because the patch is not applied a second time.
    unit->followSharedPatch(panel);
    EXPECT_TRUE(origins.empty());
    EXPECT_FLOAT_EQ(unit->engine().params.vcfFreq.load(), 0.9f) << "applied a second time";

    Patch elsewhere = panel;
    elsewhere.name = "ELSEWHERE";
    // A shared patch that differs, here only in its name, is applied with origin sharedPatch.
    unit->followSharedPatch(elsewhere);
    EXPECT_EQ(origins, std::vector{Origin::sharedPatch});
    EXPECT_EQ(unit->currentPatch().name, "ELSEWHERE");
}

TEST_F(Q51AudioUnitTest, AValueAlreadyStoredReachesOnlyTheEngine)
{
    auto unit = makeUnit();
    int calls = 0;
    unit->setOnPatchApplied([&](const Patch&, Q51AudioUnit::PatchOrigin) { ++calls; });
    // Address 6 is vcfFreq. The engine is first moved to 0.1, so that the following set has
    // something to change there.
    unit->engine().setParameter(6, 0.1f);
    // 0.5500005 counts as the value already stored (0.55). The engine is set, but the patch is
    // left alone: no callback fires and the host-driven flag stays clear.
    param(*unit, "vcfFreq").setValue(0.5500005f);
    EXPECT_FLOAT_EQ(unit->engine().params.vcfFreq.load(), 0.5500005f);
    EXPECT_FALSE(unit->hostDroveState());
    EXPECT_EQ(calls, 0);
}

TEST_F(Q51AudioUnitTest, ShowsParameterValuesAsText)
{
    auto unit = makeUnit();
    struct Case
    {
        std::string_view id;
        float value;
        std::string text;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The cases expect switch values to round to the nearest option and stay within the ends: 1.4
    // and 0.5 give "8'", while 7 and -2 give the ends. Continuous values show as value×100
    // rounded, floored at 0, so 0.555 shows 56. NaN and infinity show "--".
    for (const auto& c : std::vector<Case>{{"dcoRange", 1.4f, "8'"},
                                           {"dcoRange", 7.0f, "4'"},
                                           {"dcoRange", -2.0f, "16'"},
                                           {"dcoRange", 0.5f, "8'"},
                                           {"vcfFreq", 0.555f, "56"},
                                           {"vcfFreq", 0.55f, "55"},
                                           {"vcfFreq", 1.0f, "100"},
                                           {"vcfFreq", -0.001f, "0"},
                                           {"vcfFreq", nan, "--"},
                                           {"dcoRange", inf, "--"}})
        EXPECT_EQ(param(*unit, c.id).string(c.value), c.text) << c.id << " " << c.value;
    EXPECT_EQ(param(*unit, "vcfFreq").string(), "55"); // the current value
}

TEST_F(Q51AudioUnitTest, SavesAndRestoresItsState)
{
    auto source = makeUnit();
    param(*source, "vcfFreq").setValue(0.7f);
    param(*source, "chorus").setValue(1.0f);
    // A full round trip through the byte codec, the way a host would store the state.
    const auto bytes = host::encodeState(source->fullState());

    auto target = makeUnit();
    int calls = 0;
    target->setOnPatchApplied([&](const Patch&, Q51AudioUnit::PatchOrigin) { ++calls; });
    const auto decoded = host::decodeState(bytes);
    ASSERT_TRUE(decoded);
    // Restoring counts as host-driven and fires the callback exactly once for the whole patch.
    target->setFullState(decoded);
    EXPECT_FLOAT_EQ(param(*target, "vcfFreq").value(), 0.7f);
    EXPECT_EQ(param(*target, "chorus").value(), 1.0f);
    EXPECT_FLOAT_EQ(target->engine().params.vcfFreq.load(), 0.7f);
    EXPECT_EQ(target->engine().params.chorus.load(), 1);
    EXPECT_TRUE(target->hostDroveState());
    EXPECT_EQ(calls, 1);
}

TEST_F(Q51AudioUnitTest, AStateCarriesTheCurrentPresetAndRestoresItWithoutLoadingIt)
{
    const auto presets = makeUnit()->factoryPresets();
    auto source = makeUnit();
    EXPECT_FALSE(source->fullState().contains("preset-number")) << "no preset chosen yet";
    // Preset 5 and then an edit. The state must carry the preset's number and name along with the
    // edited patch.
    source->setCurrentPreset(presets[5]);
    param(*source, "vcfFreq").setValue(0.123f); // an edit on top of the preset
    const auto decoded = host::decodeState(host::encodeState(source->fullState()));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded->at("preset-number").integer(), 5);
    EXPECT_EQ(*decoded->at("name").string(), presets[5].name);

    auto target = makeUnit();
    target->setCurrentPreset(presets[9]);
    // Restoring replaces the target's preset 9 with 5, but keeps the saved edit rather than
    // loading preset 5's factory patch.
    target->setFullState(decoded);
    EXPECT_EQ(target->currentPreset(), presets[5]);
    // The state's own patch, not the preset's factory patch.
    EXPECT_FLOAT_EQ(param(*target, "vcfFreq").value(), 0.123f);
    EXPECT_EQ(target->currentPatch().name, presets[5].name);

    // A state saved with no preset leaves none chosen; bad entries read as none.
    for (const auto& noPreset : {host::StateDictionary{}, host::StateDictionary{{"preset-number", "five"}}})
    {
        // Two cases: the preset entries removed, and "preset-number" present as a string. Both
        // leave no preset chosen while the patch still restores. The entries are erased first, so
        // merge adds the case's entries.
        target->setCurrentPreset(presets[9]);
        auto state = *decoded;
        state.erase("preset-number");
        state.erase("name");
        state.merge(host::StateDictionary(noPreset));
        target->setFullState(state);
        EXPECT_FALSE(target->currentPreset());
        EXPECT_FLOAT_EQ(param(*target, "vcfFreq").value(), 0.123f);
    }
}

TEST_F(Q51AudioUnitTest, HandsBackUndecodableStateUnchanged)
{
    auto unit = makeUnit();
    param(*unit, "vcfFreq").setValue(0.3f);
    // These bytes don't decode as a patch. The unit keeps its current values, and its full state
    // hands the bytes back unchanged, even after a pass through the codec.
    const auto garbage = bytesOf("\x01not json at all\xff");
    host::StateDictionary state{{"q51.patch", garbage}};
    unit->setFullState(state);
    EXPECT_FLOAT_EQ(param(*unit, "vcfFreq").value(), 0.3f);
    EXPECT_EQ(*unit->fullState().at("q51.patch").bytes(), garbage);
    // Through the byte form too.
    const auto back = host::decodeState(host::encodeState(unit->fullState()));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back->at("q51.patch").bytes(), garbage);

    // Any later edit replaces the kept bytes with a fresh encoding of the current patch.
    param(*unit, "vcfFreq").setValue(0.4f);
    EXPECT_NEAR(decodeStatePatch(unit->fullState()).vcfFreq, 0.4, 1e-6);

    unit->setFullState(state);
    // Choosing a preset replaces them as well: preset 2 brings in factory patch 2's name, even
    // though the preset's name is empty.
    unit->setCurrentPreset(host::Preset{2, ""});
    EXPECT_EQ(decodeStatePatch(unit->fullState()).name, factoryPatches().patches[2].name);
}

TEST_F(Q51AudioUnitTest, IgnoresStateWithoutPatchBytes)
{
    auto unit = makeUnit();
    param(*unit, "vcfFreq").setValue(0.3f);
    // A null state, a state without "q51.patch" and a string in place of bytes are each ignored,
    // leaving vcfFreq at 0.3.
    unit->setFullState(std::nullopt);
    unit->setFullState(host::StateDictionary{{"other", std::int64_t(1)}});
    unit->setFullState(host::StateDictionary{{"q51.patch", "a string, not bytes"}});
    EXPECT_FLOAT_EQ(param(*unit, "vcfFreq").value(), 0.3f);
    EXPECT_NEAR(decodeStatePatch(unit->fullState()).vcfFreq, 0.3, 1e-6);
}

TEST_F(Q51AudioUnitTest, RestoresPartlyReadableStateOverTheDefaults)
{
    auto unit = makeUnit();
    // Fields that can be read are taken, and the wrongly typed dcoRange falls back to its default.
    // The result still counts as host-driven.
    host::StateDictionary state{{"q51.patch", bytesOf(R"({"name":"OLD","vcfFreq":0.25,"dcoRange":"x"})")}};
    unit->setFullState(state);
    const Patch patch = unit->currentPatch();
    EXPECT_EQ(patch.name, "OLD");
    EXPECT_DOUBLE_EQ(patch.vcfFreq, 0.25);
    EXPECT_EQ(patch.dcoRange, Patch{}.dcoRange);
    EXPECT_TRUE(unit->hostDroveState());
}

TEST_F(Q51AudioUnitTest, ListsAndChoosesTheFactoryPresets)
{
    auto unit = makeUnit();
    const auto presets = unit->factoryPresets();
    const auto& patches = factoryPatches().patches;
    // 18 presets, numbered by position and named after the factory patches.
    ASSERT_EQ(presets.size(), 18u);
    for (std::size_t i = 0; i < presets.size(); ++i)
    {
        EXPECT_EQ(presets[i].number, std::int64_t(i));
        EXPECT_EQ(presets[i].name, patches[i].name);
    }

    std::vector<std::string> applied;
    unit->setOnPatchApplied([&](const Patch& p, Q51AudioUnit::PatchOrigin) { applied.push_back(p.name); });
    // Choosing preset 0 applies its factory patch exactly once and does not count as host-driven.
    unit->setCurrentPreset(presets[0]);
    EXPECT_EQ(unit->currentPreset(), presets[0]);
    EXPECT_EQ(unit->currentPatch().name, "LUSH STRINGS");
    EXPECT_EQ(param(*unit, "vcfFreq").value(), float(patches[0].vcfFreq));
    EXPECT_FALSE(unit->hostDroveState());
    EXPECT_EQ(applied, std::vector<std::string>{"LUSH STRINGS"});

    // An out-of-range number becomes the current preset as given, but loads nothing: the patch
    // stays the same and no callback fires.
    for (std::int64_t number : {-1, 18, 1000})
    {
        unit->setCurrentPreset(host::Preset{number, "X"});
        EXPECT_EQ(unit->currentPreset()->number, number);
        EXPECT_EQ(unit->currentPatch().name, "LUSH STRINGS");
    }
    // Clearing the preset applies nothing either, so the callback count stays at one.
    unit->setCurrentPreset(std::nullopt);
    EXPECT_FALSE(unit->currentPreset());
    EXPECT_EQ(applied.size(), 1u);
}

TEST_F(Q51AudioUnitTest, APushedPatchTellsHostObserversOnlyWhatMoved)
{
    auto unit = makeUnit();
    auto tree = unit->parameterTree();
    using Heard = std::vector<std::pair<std::uint64_t, float>>;
    Heard heard;
    // This host observer's token, used again below to mark the host's own set.
    const auto host = tree->addObserver([&](std::uint64_t a, float v) { heard.push_back({a, v}); });
    const auto address = [&](std::string_view id) { return param(*unit, id).address(); };

    Patch p;
    p.vcfRes = 0.9;
    // Compared with the defaults only vcfRes moves, so the observer hears one change.
    unit->applyPatch(p);
    EXPECT_EQ(heard, (Heard{{address("vcfRes"), 0.9f}}));
    EXPECT_FALSE(unit->hostDroveState());

    heard.clear();
    unit->applyPatch(p); // the mirror's forced apply of an unchanged patch
    EXPECT_TRUE(heard.empty());

    // A value the host set itself is not echoed back when a patch holding it is pushed.
    param(*unit, "vcfFreq").setValue(0.3f, host);
    p.vcfFreq = 0.3f;
    p.dlyTime = 0.25;
    // Only dlyTime is reported, because vcfFreq already equals what this host set.
    unit->applyPatch(p);
    EXPECT_EQ(heard, (Heard{{address("dlyTime"), 0.25f}}));

    // A whole new patch is heard parameter by parameter, each once.
    heard.clear();
    const Patch& other = factoryPatches().patches[3];
    unit->applyPatch(other);
    std::set<std::uint64_t> moved;
    // The expected set holds the addresses whose float value differs between factory patch 3 and
    // p. The number heard must match its size, and each heard address must be in it.
    for (const auto& def : ParamTable::all())
        if (float(other.value(def.id)) != float(p.value(def.id))) moved.insert(std::uint64_t(def.address));
    ASSERT_FALSE(moved.empty());
    EXPECT_EQ(heard.size(), moved.size());
    for (const auto& [a, v] : heard)
        EXPECT_TRUE(moved.count(a)) << a;
}

TEST_F(Q51AudioUnitTest, AudioThreadMovesReachTheEngineAtOnceAndThePatchLater)
{
    auto unit = makeUnit();
    std::atomic<int> calls{0};
    std::atomic<bool> onCallerThread{false};
    const auto caller = std::this_thread::get_id();
    unit->setOnPatchApplied(
        [&](const Patch&, Q51AudioUnit::PatchOrigin)
        {
            onCallerThread = onCallerThread || std::this_thread::get_id() == caller;
            ++calls;
        });
    auto& freq = param(*unit, "vcfFreq");
    // An audio-thread set reaches the engine straight away, and value() reports the value that is
    // still waiting to be stored.
    freq.setValue(0.8f, nullptr, host::CallerThread::audio);
    EXPECT_FLOAT_EQ(unit->engine().params.vcfFreq.load(), 0.8f);
    EXPECT_FLOAT_EQ(freq.value(), 0.8f); // the waiting value

    // Stored by the unit's own queue within a few of its ticks, never on the caller's thread.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    // Polls for up to three seconds for the queue to store the value. By then the callback must
    // have run once, and not on this thread.
    while (std::chrono::steady_clock::now() < deadline && calls == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(onCallerThread);
    EXPECT_NEAR(unit->currentPatch().vcfFreq, 0.8, 1e-6);
    EXPECT_TRUE(unit->hostDroveState());
    // A manual sync with nothing pending applies nothing more.
    unit->syncPendingParameters(); // nothing left to store
    EXPECT_EQ(calls, 1);
}

TEST_F(Q51AudioUnitTest, APatchOrAValueSetOffTheAudioThreadAfterAnAudioThreadMoveWins)
{
    for (const bool wholePatch : {true, false})
    {
        SCOPED_TRACE(wholePatch ? "a patch" : "one value");
        auto unit = makeUnit();
        // An audio-thread move is still pending when a later control-thread patch or set arrives,
        // and the later one must win.
        param(*unit, "vcfFreq").setValue(0.9f, nullptr, host::CallerThread::audio);
        if (wholePatch)
        {
            Patch p;
            p.vcfFreq = 0.1;
            unit->applyPatch(p);
        }
        else
            param(*unit, "vcfFreq").setValue(0.1f, nullptr, host::CallerThread::control);
        EXPECT_FLOAT_EQ(param(*unit, "vcfFreq").value(), 0.1f);
        // Syncing here must not let the older 0.9 overwrite the 0.1 in the patch, the tree or the
        // engine.
        unit->syncPendingParameters();
        EXPECT_NEAR(unit->currentPatch().vcfFreq, 0.1, 1e-6);
        EXPECT_FLOAT_EQ(param(*unit, "vcfFreq").value(), 0.1f);
        EXPECT_FLOAT_EQ(unit->engine().params.vcfFreq.load(), 0.1f);
    }
}
