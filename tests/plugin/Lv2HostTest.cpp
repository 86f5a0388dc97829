// Hosts the built LV2 bundle through lilv, as an LV2 host would.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <lv2/core/lv2.h>
#include <lv2/patch/patch.h>

#include "Lv2Host.h"
#include "PanelDrag.h"
#include "PluginTestSupport.h"
#include "core/FactoryPatches.h"
#include "core/LenientDecoding.h"
#include "core/ParamTable.h"
#include "core/Patch.h"
#include "unit/HostStateCodec.h"

namespace q51::test
{
namespace
{

// Comes from the build; every parameter URI, preset lookup and state key below is formed by
// appending to this string.
const std::string pluginUri = Q51_LV2_URI;

std::string parameterUri(std::string_view id)
{
    // Joins with a colon, so "vcfFreq" becomes the plugin URI followed by ":vcfFreq"; report maps
    // are keyed by such URIs, and the tests strip the prefix back off with substr(pluginUri.size()
    // + 1).
    return pluginUri + ":" + std::string(id);
}

// The plugin's own state inside a saved LV2 state's text: JUCE writes the processor's state bytes
// as "<size>.<characters>", six bits a character, least significant bit first.
std::optional<host::StateDictionary> pluginStateIn(const std::string& turtle)
{
    // If the key is absent, the quote search starts at the end of the text, so open and close both
    // come out npos and the function returns nullopt rather than reading some other quoted
    // literal.
    const auto at = turtle.find(pluginUri + ":StateString>");
    const auto open = turtle.find('"', at == std::string::npos ? turtle.size() : at);
    // close is npos when either quote is missing, so the single check below covers both cases.
    const auto close = open == std::string::npos ? open : turtle.find('"', open + 1);
    if (close == std::string::npos) return std::nullopt;
    const std::string text = turtle.substr(open + 1, close - open - 1);
    const auto dot = text.find('.');
    // A missing dot or an empty count before it leaves no byte count to decode; a count that is
    // not a number would make stoul throw.
    if (dot == std::string::npos || dot == 0) return std::nullopt;
    static const std::string table = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+";
    // The buffer takes the declared size, zero-filled; bits are only ORed in, so bytes the
    // characters never reach stay zero.
    host::Bytes bytes(std::stoul(text.substr(0, dot)), 0);
    std::size_t bit = 0;
    for (const char c : text.substr(dot + 1))
    {
        // A character's position in the table is its six-bit value; any character outside the
        // table makes the whole text unreadable.
        const auto value = table.find(c);
        if (value == std::string::npos) return std::nullopt;
        // bit runs on across characters: a first character of value 5 sets bits 0 and 2, so byte 0
        // becomes 0x05, and the second character starts at bit 6, its low two bits landing in the
        // top of byte 0. Bits past the declared size are dropped.
        for (int b = 0; b < 6; ++b, ++bit)
            if ((value >> b) & 1u && bit / 8 < bytes.size()) bytes[bit / 8] |= std::uint8_t(1u << (bit % 8));
    }
    // The rebuilt bytes are handed to decodeState, whose result is returned as is.
    return host::decodeState(bytes);
}

// Four notes at velocity 100; passing 0x80 queues the note-offs for the same four notes, all at
// frame 0 of the next run.
void playChord(Lv2Instance& instance, std::uint8_t status = 0x90)
{
    for (std::uint8_t note : {48, 55, 60, 64})
        instance.midi(status, note, 100);
}

// One Lv2World serves the whole suite, so the bundle is loaded once; each test makes and destroys
// its own instances against it.
class Lv2HostTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Runs before the bundle is loaded and before any instance exists.
        isolateHome();
        world_ = std::make_unique<Lv2World>(Q51_LV2_BUNDLE, pluginUri);
    }
    // Instances hold a reference to the world, so every instance must be gone by now; they are all
    // locals of the tests.
    static void TearDownTestSuite() { world_.reset(); }

    static Lv2World& world() { return *world_; }

    // Values the plugin reports after a change, by parameter id. The plugin tells the host of
    // its own moves from its message thread: blocks run until the reports stop coming.
    static std::map<std::string, float> reportedById(Lv2Instance& instance)
    {
        std::map<std::string, float> byId;
        int quiet = 0;
        // Up to 400 blocks, stopping after 20 quiet blocks in a row; with the 5 ms sleep each,
        // that is at least about 100 ms with no report before giving up waiting.
        for (int i = 0; i < 400 && quiet < 20; ++i)
        {
            instance.run(256);
            const auto values = instance.takeReportedValues();
            // Any block with a report resets the count, so a late report restarts the wait.
            quiet = values.empty() ? quiet + 1 : 0;
            for (const auto& [uri, value] : values)
                if (uri.rfind(pluginUri + ":", 0) == 0) byId[uri.substr(pluginUri.size() + 1)] = value;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return byId;
    }

    // What the host holds for `id` after those reports: the reported value, else the value it had,
    // that of a fresh instance (only moved parameters are reported).
    static float held(const std::map<std::string, float>& reported, std::string_view id)
    {
        const auto it = reported.find(std::string(id));
        // Ids never reported fall back to a default Patch's value, which is what a fresh instance
        // holds.
        return it != reported.end() ? it->second : float(Patch{}.value(id));
    }

    // A factory program as the bundle lists it among its presets (owned by the caller).
    static LilvState* programState(const Patch& patch)
    {
        std::string uri;
        // Matches by label; if two presets share a name the last in map order wins, and if none
        // matches the URI stays empty and the state may be null, which callers check.
        for (const auto& [presetUri, presetLabel] : world().presets())
            if (presetLabel == patch.name) uri = presetUri;
        LilvNode* node = lilv_new_uri(world().world(), uri.c_str());
        // Builds the state from the preset description in the world's loaded data, mapping its
        // URIs through the world's URID map.
        LilvState* state = lilv_state_new_from_world(world().world(), world().map(), node);
        lilv_node_free(node);
        return state;
    }

    // A state edited away from a program, as a session or a user's preset keeps it (owned by the
    // caller).
    static LilvState* editedState(const Patch& program, const std::map<std::string, float>& edits)
    {
        // A throwaway instance: the returned LilvState is owned by the caller and outlives it.
        Lv2Instance source(world());
        LilvState* start = programState(program);
        source.restore(start);
        lilv_state_free(start);
        for (const auto& [id, value] : edits)
            source.setParameter(parameterUri(id), value);
        // setParameter only queues; this run delivers the patch:Set events, so without it the
        // saved state would still hold the program's values.
        source.run(256);
        return source.saveState();
    }

    // What the plugin plays, from its own saved state.
    static Patch plays(Lv2Instance& instance)
    {
        // The patch comes from the plugin's saved state, not from its reports, so it shows what
        // the plugin plays independently of what it told the host.
        LilvState* state = instance.saveState();
        const auto dictionary = pluginStateIn(instance.stateText(state));
        lilv_state_free(state);
        EXPECT_TRUE(dictionary && dictionary->contains("q51.patch"));
        // The EXPECT above records a failure without stopping, so each later step guards against a
        // missing dictionary or entry.
        const auto* bytes = dictionary ? dictionary->at("q51.patch").bytes() : nullptr;
        const auto patch =
            bytes ? decodePatchLeniently({reinterpret_cast<const char*>(bytes->data()), bytes->size()})
                  : std::nullopt;
        EXPECT_TRUE(patch);
        // On any failure a default Patch comes back, with the failure already recorded, so the
        // caller can carry on.
        return patch.value_or(Patch{});
    }

    // Runs one block and takes the values the plugin told the host in it, by parameter id.
    static std::map<std::string, float> toldInOneBlock(Lv2Instance& instance)
    {
        // Exactly one 256-frame block and no waiting, for checks that the host knows a value right
        // after the next block.
        instance.run(256);
        std::map<std::string, float> told;
        for (const auto& [uri, value] : instance.takeReportedValues())
            if (uri.rfind(pluginUri + ":", 0) == 0) told[uri.substr(pluginUri.size() + 1)] = value;
        return told;
    }

    // Null outside SetUpTestSuite and TearDownTestSuite; world() must not be called then.
    static inline std::unique_ptr<Lv2World> world_;
};

TEST_F(Lv2HostTest, PlaysNotesWithBoundedAudibleOutputThatEndsAfterTheTail)
{
    Lv2Instance synth(world());
    // 4800 frames is a tenth of a second at the world's 48 kHz.
    const auto before = levelOf(synth.run(4800));
    EXPECT_TRUE(before.finite);
    EXPECT_LT(before.peak, 1e-4f) << "silence before any note";

    playChord(synth);
    const auto held = levelOf(synth.run(24000));
    EXPECT_TRUE(held.finite);
    EXPECT_LT(held.peak, peakBound);
    EXPECT_GT(held.rms, audibleRms);

    playChord(synth, 0x80);
    // 8 × 48000 frames is eight seconds at the world's sample rate.
    synth.run(8 * 48000); // the unit's tail time
    const auto after = levelOf(synth.run(4800));
    EXPECT_TRUE(after.finite);
    EXPECT_LT(after.peak, 1e-3f) << "the sound must have died away within the tail time";
}

TEST_F(Lv2HostTest, AllNotesOffSilencesHeldNotes)
{
    Lv2Instance synth(world());
    playChord(synth);
    synth.run(9600);
    // Controller 123 is MIDI All Notes Off; no note-off is sent, so the silence after the tail
    // must come from it alone.
    synth.midi(0xB0, 123, 0);
    synth.run(8 * 48000);
    EXPECT_LT(levelOf(synth.run(4800)).peak, 1e-3f);
}

TEST_F(Lv2HostTest, DescribesTheThirtySixParametersWithTheirRangesAndOptions)
{
    LilvWorld* w = world().world();
    auto node = [&](const char* uri)
    { return std::unique_ptr<LilvNode, decltype(&lilv_node_free)>(lilv_new_uri(w, uri), &lilv_node_free); };
    // Each node is freed by lilv_node_free when its unique_ptr goes out of scope.
    const auto writable = node(LV2_PATCH__writable);
    const auto label = node(LILV_NS_RDFS "label");
    const auto minimum = node(LV2_CORE__minimum);
    const auto maximum = node(LV2_CORE__maximum);
    const auto scalePoint = node(LV2_CORE__scalePoint);
    const auto value = node(LILV_NS_RDF "value");

    LilvNodes* parameters = lilv_plugin_get_value(world().plugin(), writable.get());
    ASSERT_NE(parameters, nullptr);
    // patch:writable lists one entry per parameter, so the count must match the table exactly.
    EXPECT_EQ(lilv_nodes_size(parameters), std::size_t(ParamTable::count));
    lilv_nodes_free(parameters);

    // Returns a new node the caller owns, or null if there is none; each result below is freed
    // after use.
    auto first = [&](const LilvNode* subject, const LilvNode* predicate)
    { return lilv_world_get(w, subject, predicate, nullptr); };
    for (const auto& def : ParamTable::all())
    {
        SCOPED_TRACE(std::string(def.id));
        const auto parameter = node(parameterUri(def.id).c_str());
        LilvNode* name = first(parameter.get(), label.get());
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(std::string(lilv_node_as_string(name)), def.name);
        lilv_node_free(name);

        LilvNode* low = first(parameter.get(), minimum.get());
        LilvNode* high = first(parameter.get(), maximum.get());
        ASSERT_TRUE(low != nullptr && high != nullptr);
        EXPECT_EQ(lilv_node_as_float(low), 0.0f);
        // A switch spans 0 to its option count minus one (three options give a maximum of 2);
        // every other parameter spans 0 to 1.
        EXPECT_EQ(lilv_node_as_float(high), def.isSwitch() ? float(def.options.size() - 1) : 1.0f);
        lilv_node_free(low);
        lilv_node_free(high);

        // Each switch position is a scale point named by its option, valued by its index.
        std::map<float, std::string> points;
        LilvNodes* found = lilv_world_find_nodes(w, parameter.get(), scalePoint.get(), nullptr);
        LILV_FOREACH(nodes, i, found)
        {
            const LilvNode* point = lilv_nodes_get(found, i);
            LilvNode* pointLabel = first(point, label.get());
            LilvNode* pointValue = first(point, value.get());
            ASSERT_TRUE(pointLabel != nullptr && pointValue != nullptr);
            points[lilv_node_as_float(pointValue)] = lilv_node_as_string(pointLabel);
            lilv_node_free(pointLabel);
            lilv_node_free(pointValue);
        }
        lilv_nodes_free(found);
        std::map<float, std::string> expected;
        // A parameter with no options gives an empty map here, so it must have no scale points
        // either.
        for (std::size_t i = 0; i < def.options.size(); ++i)
            expected[float(i)] = std::string(def.options[i]);
        EXPECT_EQ(points, expected);
    }
}

TEST_F(Lv2HostTest, StateSavedAfterAutomationRestoresTheSoundInANewInstance)
{
    Lv2Instance original(world());
    original.run(256);
    // Set during run, on the host's audio thread, and saved at once.
    original.setParameter(parameterUri("vcaLevel"), 0.1f);
    original.setParameter(parameterUri("vcfFreq"), 0.3f);
    original.setParameter(parameterUri("chorus"), 0.0f);
    original.run(256);
    LilvState* state = original.saveState();
    ASSERT_NE(state, nullptr);

    Lv2Instance restored(world());
    restored.run(256);
    // Drops the fresh instance's own start-up reports so reportedById sees only what the restore
    // caused.
    restored.takeReportedValues();
    restored.restore(state);
    const auto values = reportedById(restored);
    EXPECT_NEAR(held(values, "vcaLevel"), 0.1f, 1e-6f);
    EXPECT_NEAR(held(values, "vcfFreq"), 0.3f, 1e-6f);
    EXPECT_EQ(held(values, "chorus"), 0.0f);

    LilvState* again = restored.saveState();
    // The saved text must round-trip: the restored instance saves the same Turtle the original
    // did.
    EXPECT_EQ(original.stateText(state), restored.stateText(again));
    lilv_state_free(again);
    lilv_state_free(state);

    // The restored sound is the quiet one, not the default.
    Lv2Instance fresh(world());
    playChord(restored);
    playChord(fresh);
    playChord(original);
    const auto restoredLevel = levelOf(restored.run(24000));
    const auto freshLevel = levelOf(fresh.run(24000));
    const auto originalLevel = levelOf(original.run(24000));
    EXPECT_GT(restoredLevel.rms, 0.0f);
    // vcaLevel was lowered to 0.1, so the restored level must fall below half of the default's and
    // stay within 25% of the original's.
    EXPECT_LT(restoredLevel.rms, freshLevel.rms * 0.5f);
    EXPECT_NEAR(restoredLevel.rms, originalLevel.rms, originalLevel.rms * 0.25f);
}

TEST_F(Lv2HostTest, PresetsAreTheFactoryPatchesAndSetEveryParameter)
{
    const auto& patches = factoryPatches().patches;
    const auto presets = world().presets();
    // Multisets, so a duplicated name or label must appear the same number of times on both sides.
    std::multiset<std::string> labels, names;
    for (const auto& [uri, presetLabel] : presets)
        labels.insert(presetLabel);
    for (const auto& patch : patches)
        names.insert(patch.name);
    EXPECT_EQ(labels, names);

    // Checks the second and the last factory patch.
    for (const std::size_t index : {std::size_t(1), patches.size() - 1})
    {
        const auto& patch = patches[index];
        SCOPED_TRACE(patch.name);
        std::string presetUri;
        for (const auto& [uri, presetLabel] : presets)
            if (presetLabel == patch.name) presetUri = uri;
        ASSERT_FALSE(presetUri.empty());

        LilvNode* node = lilv_new_uri(world().world(), presetUri.c_str());
        LilvState* state = lilv_state_new_from_world(world().world(), world().map(), node);
        lilv_node_free(node);
        ASSERT_NE(state, nullptr);

        Lv2Instance synth(world());
        synth.run(256);
        synth.takeReportedValues();
        synth.restore(state);
        lilv_state_free(state);
        const auto values = reportedById(synth);
        EXPECT_FALSE(values.empty());
        for (const auto& def : ParamTable::all())
            EXPECT_NEAR(held(values, def.id), float(patch.value(def.id)), 1e-6f) << def.id;

        playChord(synth);
        const auto level = levelOf(synth.run(24000));
        EXPECT_TRUE(level.finite);
        EXPECT_LT(level.peak, peakBound);
        EXPECT_GT(level.rms, audibleRms);
    }
}

TEST_F(Lv2HostTest, APanelDragIsHeardByTheHostForThatParameterAlone)
{
    Lv2Instance synth(world());
    synth.run(256);
    synth.takeReportedValues();
    synth.takeReportCounts();
    PanelDrag panel;
    constexpr int steps = 20;
    // 0.30 + 0.01 × 19 = 0.49, the value of the drag's final step.
    const float last = 0.30f + 0.01f * float(steps - 1);
    float reported = -1.0f;
    const auto runBlock = [&]
    {
        synth.run(256);
        const auto values = synth.takeReportedValues();
        if (auto it = values.find(parameterUri("vcfFreq")); it != values.end()) reported = it->second;
    };
    for (int i = 0; i < steps; ++i)
    {
        // The drag goes through another controller and the shared defaults, never through this
        // host; the instance under test can only learn of it that way and then tell the host.
        panel.step("vcfFreq", 0.30 + 0.01 * i);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        runBlock();
    }
    // Up to 200 more blocks, 10 ms apart, until the final value has been told.
    for (int i = 0; i < 200 && std::abs(reported - last) > 1e-6f; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        runBlock();
    }
    EXPECT_NEAR(reported, last, 1e-6f);
    // Ten more blocks give stray reports of other parameters a chance to show up in the counts.
    for (int i = 0; i < 10; ++i)
        runBlock();

    const auto counts = synth.takeReportCounts();
    ASSERT_TRUE(counts.count(parameterUri("vcfFreq")));
    // Any URI other than vcfFreq in the counts fails: the drag must move that parameter alone.
    for (const auto& [uri, count] : counts)
        EXPECT_EQ(uri, parameterUri("vcfFreq")) << uri << " was reported " << count << " times";
}

TEST_F(Lv2HostTest, RestoringAStateBringsBackItsProgramAndItsEdits)
{
    const auto& patches = factoryPatches().patches;
    const auto presets = world().presets();
    // Same lookup as programState, but over the presets snapshot taken above.
    const auto presetState = [&](const Patch& patch)
    {
        std::string uri;
        for (const auto& [presetUri, presetLabel] : presets)
            if (presetLabel == patch.name) uri = presetUri;
        LilvNode* node = lilv_new_uri(world().world(), uri.c_str());
        LilvState* state = lilv_state_new_from_world(world().world(), world().map(), node);
        lilv_node_free(node);
        return state;
    };
    // The host's view of every parameter: what a fresh instance holds, then each report.
    std::map<std::string, float> view;
    // The view starts from what a fresh instance holds, since only moved parameters are reported.
    for (const auto& def : ParamTable::all())
        view[std::string(def.id)] = float(Patch{}.value(def.id));
    const auto follow = [&](Lv2Instance& instance)
    {
        for (const auto& [id, value] : reportedById(instance))
            view[id] = value;
    };
    const auto viewHolds = [&](const Patch& patch, float editedFreq)
    {
        for (const auto& def : ParamTable::all())
        {
            // After restoring program 9 the caller passes 9's own vcfFreq, so that check is
            // against the program alone.
            const float expected = def.id == "vcfFreq" ? editedFreq : float(patch.value(def.id));
            EXPECT_NEAR(view.at(std::string(def.id)), expected, 1e-6f) << def.id;
        }
    };

    Lv2Instance synth(world());
    synth.run(256);
    synth.takeReportedValues();
    LilvState* five = presetState(patches[5]);
    LilvState* nine = presetState(patches[9]);
    ASSERT_TRUE(five != nullptr && nine != nullptr);

    synth.restore(five);
    follow(synth);
    synth.setParameter(parameterUri("vcfFreq"), 0.123f); // an edit on top of the program
    synth.run(256);
    // The host made this change itself, so it updates its own view without waiting for a report.
    view["vcfFreq"] = 0.123f;
    LilvState* saved = synth.saveState();
    ASSERT_NE(saved, nullptr);

    // Restoring another program in between shows the saved state carries program 5 and its edit,
    // not what the instance last held.
    synth.restore(nine);
    follow(synth);
    viewHolds(patches[9], float(patches[9].vcfFreq));

    synth.restore(saved);
    follow(synth);
    viewHolds(patches[5], 0.123f);
    // Saved again, the state names program 5 as the original did.
    LilvState* again = synth.saveState();
    const auto text = synth.stateText(again);
    EXPECT_EQ(synth.stateText(saved), text);
    const auto plugin = pluginStateIn(text);
    ASSERT_TRUE(plugin);
    ASSERT_TRUE(plugin->contains("preset-number"));
    // 5 is the index of the program the state was made from in the factory list.
    EXPECT_EQ(*plugin->at("preset-number").integer(), 5);
    EXPECT_EQ(*plugin->at("name").string(), patches[5].name);
    // Each state is freed only here, after its last use.
    for (LilvState* state : {five, nine, saved, again})
        lilv_state_free(state);
}

// A host that knows a parameter's value only from what the plugin tells it (Ardour shows 0 until
// then) and runs one block after each change it makes: a session's state, a preset kept as text
// and a factory program. After that one block it must hold every value the plugin now plays, each
// changed value told once.
TEST_F(Lv2HostTest, OneBlockAfterAStateAPresetOrAProgramTheHostHoldsWhatThePluginPlays)
{
    const auto& patches = factoryPatches().patches;
    LilvState* session = editedState(patches[3], {{"vcfFreq", 0.123f}, {"chorus", 0.0f}, {"vcaLevel", 0.4f}});
    LilvState* saved = editedState(patches[7], {{"envA", 0.77f}, {"dcoRange", 2.0f}});
    // A scratch instance only turns the saved state into Turtle; reloading that text below gives a
    // preset as a host keeps it as a file.
    const std::string presetText = [&]
    {
        Lv2Instance scratch(world());
        return scratch.stateText(saved);
    }();
    LilvState* preset = lilv_state_new_from_string(world().world(), world().map(), presetText.c_str());
    LilvState* program = programState(patches[12]);
    ASSERT_TRUE(session && saved && preset && program);

    Lv2Instance synth(world());
    std::map<std::string, float> view;
    std::map<std::string, int> told;
    // Counts and values are both taken each block, so every block starts from zero; the prefix
    // strip assumes each reported URI is under the plugin's prefix.
    const auto oneBlock = [&]
    {
        synth.run(256);
        told.clear();
        for (const auto& [uri, count] : synth.takeReportCounts())
            told[uri.substr(pluginUri.size() + 1)] = count;
        std::map<std::string, float> reported;
        for (const auto& [uri, value] : synth.takeReportedValues())
            reported[uri.substr(pluginUri.size() + 1)] = view[uri.substr(pluginUri.size() + 1)] = value;
        return reported;
    };
    const auto viewHolds = [&](const Patch& patch)
    {
        for (const auto& def : ParamTable::all())
        {
            const auto it = view.find(std::string(def.id));
            ASSERT_NE(it, view.end()) << def.id << " was never told";
            EXPECT_NEAR(it->second, float(patch.value(def.id)), 1e-6f) << def.id;
        }
    };

    // A new instance tells every value it starts with.
    oneBlock();
    Patch before = plays(synth);
    {
        SCOPED_TRACE("a new instance");
        viewHolds(before);
    }

    const std::vector<std::pair<std::string, const LilvState*>> changes{
        {"a session's state", session}, {"a preset kept as text", preset}, {"a factory program", program}};
    for (const auto& [what, state] : changes)
    {
        SCOPED_TRACE(what);
        synth.restore(state);
        const auto reported = oneBlock();
        const Patch now = plays(synth);
        int changed = 0;
        for (const auto& def : ParamTable::all())
        {
            // Only parameters whose played value changed must be told; unchanged ones may go
            // untold.
            if (before.value(def.id) == now.value(def.id)) continue;
            ++changed;
            const auto it = reported.find(std::string(def.id));
            ASSERT_NE(it, reported.end()) << def.id << " changed and was not told in the block after";
            EXPECT_NEAR(it->second, float(now.value(def.id)), 1e-6f) << def.id;
            // Told exactly once in that block, not repeated.
            EXPECT_EQ(told[std::string(def.id)], 1) << def.id;
        }
        // More than three changes makes sure each restore really moves the sound.
        EXPECT_GT(changed, 3) << "the change must move several parameters";
        viewHolds(now);
        // Nothing is told again later: the change was one batch.
        for (int i = 0; i < 20; ++i)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            const auto late = oneBlock();
            for (const auto& [id, value] : late)
                EXPECT_NEAR(value, float(now.value(id)), 1e-6f) << id << " told again, differently";
            // The message reads late.begin() but is only built on failure, when late is not empty.
            EXPECT_TRUE(late.empty())
                << late.size() << " values told again, " << late.begin()->first << " first";
        }
        // The next change is compared against what plays now.
        before = now;
    }
    for (LilvState* state : {session, saved, preset, program})
        lilv_state_free(state);
}

// Seeded random walks over what a host does between blocks: restore a session's state, a preset
// kept as text or a factory program, automate a parameter itself, or only play on. The host's view
// holds only what it was told or set itself; one block after each step it must be what the plugin
// plays. A failure prints the seed and its steps up to the first wrong view.
TEST_F(Lv2HostTest, RandomHostSequencesKeepTheHostsViewOnTheSound)
{
    const auto& patches = factoryPatches().patches;
    std::vector<std::pair<std::string, LilvState*>> states;
    // Programs 0, 3, 7 and the last one.
    for (const std::size_t index : {std::size_t(0), std::size_t(3), std::size_t(7), patches.size() - 1})
        states.emplace_back("program " + std::to_string(index), programState(patches[index]));
    states.emplace_back("session 3", editedState(patches[3], {{"vcfFreq", 0.123f}, {"chorus", 0.0f}}));
    states.emplace_back("session 7", editedState(patches[7], {{"envA", 0.77f}, {"dcoRange", 2.0f}}));
    const std::string text = [&]
    {
        Lv2Instance scratch(world());
        // states.back() is "session 7" at this point, so the preset text is that session's state.
        return scratch.stateText(states.back().second);
    }();
    states.emplace_back("preset text",
                        lilv_state_new_from_string(world().world(), world().map(), text.c_str()));
    for (const auto& [name, state] : states)
        ASSERT_NE(state, nullptr) << name;

    // Fixed seeds make each failing sequence reproducible from the seed printed with it.
    for (const unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u})
    {
        std::mt19937 random(seed);
        Lv2Instance synth(world());
        // The walk starts from what a new instance tells in its first block.
        std::map<std::string, float> view = toldInOneBlock(synth);
        std::string steps;
        for (int step = 0; step < 30; ++step)
        {
            // Values 0–1 restore a state, 2–3 set a parameter and 4 only plays: two fifths, two
            // fifths and one fifth.
            const auto pick = random() % 5;
            if (pick < 2)
            {
                const auto& [name, state] = states[random() % states.size()];
                synth.restore(state);
                steps += " restore(" + name + ")";
            }
            else if (pick < 4)
            {
                const auto& def = ParamTable::all()[random() % ParamTable::all().size()];
                const float value =
                    def.isSwitch() ? float(random() % def.options.size()) : float(random() % 1001) / 1000.0f;
                synth.setParameter(parameterUri(def.id), value);
                view[std::string(def.id)] = value; // the host knows what it set
                steps += " set(" + std::string(def.id) + "=" + std::to_string(value) + ")";
            }
            else
                steps += " play";
            for (const auto& [id, value] : toldInOneBlock(synth))
                view[id] = value;

            const Patch now = plays(synth);
            std::string wrong;
            for (const auto& def : ParamTable::all())
            {
                const auto it = view.find(std::string(def.id));
                if (it == view.end() || std::abs(it->second - float(now.value(def.id))) > 1e-6f)
                    wrong += " " + std::string(def.id) + " (host " +
                             (it == view.end() ? std::string("untold") : std::to_string(it->second)) +
                             ", plays " + std::to_string(now.value(def.id)) + ")";
            }
            // Stops this seed at its first wrong view, so the printed steps end where things went
            // wrong.
            if (!wrong.empty())
            {
                ADD_FAILURE() << "seed " << seed << ", steps" << steps << ": the host holds" << wrong;
                break;
            }
        }
    }
    // Every state, whether program, session or preset text, is freed once all seeds are done.
    for (const auto& [name, state] : states)
        lilv_state_free(state);
}

} // namespace
} // namespace q51::test
