/*
 * Tests SynthController as built by make() from ControllerTest over a shared suite, a standard
 * suite and an engine. The start-up tests check how stored settings are read: clamping, fallback
 * on damaged values, copying from the standard suite, and seeding the pattern store from memories.
 * The other tests check that setters reach both the engine and the suite they belong in, that hold
 * and the arpeggiator release their notes, that key labels are built, that stepping moves through
 * factory and user sounds, and that sample names load only files inside the samples folder. make()
 * is called several times in some tests, each call building a controller over the same suites.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

#include "ControllerFixture.h"
#include "core/FactoryPatches.h"
#include "platform/Notifier.h"
#include "support/SampleFixture.h"
#include "support/SynthEngineProbe.h"
#include "unit/OwnStoredPatch.h"
#include "unit/SampleFiles.h"
#include "unit/SharedDefaults.h"

namespace q51
{
namespace
{
using test::ControllerTest;
using namespace std::chrono_literals;

// Groups the start-up tests under their own name; it adds nothing to ControllerTest.
class StartUp : public ControllerTest
{
};

TEST_F(StartUp, FirstStartWithEmptySuites)
{
    auto& c = make();
    EXPECT_EQ(c.patch(), Patch{});
    EXPECT_TRUE(c.userLibrary().empty());
    for (const auto& m : c.patternSlots())
        EXPECT_FALSE(m);
    EXPECT_EQ(c.masterVolume(), 1.0);
    EXPECT_EQ(c.keyRoot(), 0);
    EXPECT_FALSE(c.keyScaleName());
    EXPECT_FALSE(c.metronome());
    EXPECT_TRUE(c.patterns().patterns().empty());
    // An absent volume is not written at start, while speakerOut is written as false.
    EXPECT_FALSE(shared->contains("q51.volume"));
    ASSERT_TRUE(shared->get("q51.speakerOut"));
    EXPECT_EQ(*shared->get("q51.speakerOut"), SettingsValue(false));
    EXPECT_EQ(c.patDisplayStep(), -1);
    EXPECT_FALSE(c.patDisplayRunning());
    // Drains the workers first, since the tape is set up through them.
    workers.drain();
    EXPECT_GT(engine->tape().cap(), 0) << "the tape records once a controller's workers made it";
    EXPECT_EQ(engine->params.masterVol.load(), 1.0f);
}

TEST_F(StartUp, StoredVolumeIsClampedAndAnAbsentOneStaysUnwritten)
{
    const struct
    {
        double stored, expected;
    } cases[] = {{3.5, 2.0}, {-1.0, 0.0}, {0.7, 0.7}, {2.0, 2.0}};
    for (const auto& c : cases)
    {
        shared->set("q51.volume", c.stored);
        auto& ctl = make();
        EXPECT_EQ(ctl.masterVolume(), c.expected) << c.stored;
        EXPECT_EQ(engine->params.masterVol.load(), static_cast<float>(c.expected));
        EXPECT_EQ(shared->doubleValue("q51.volume"), c.expected) << "stored back";
    }
}

TEST_F(StartUp, AStoredVolumeThatIsNoNumberLeavesTheDefaultNotSilence)
{
    // A byte blob, a text that is no number, and a dictionary each leave the volume at 1.0 rather
    // than 0.
    const std::vector<SettingsValue> damaged = {Bytes{0x3f, 0xe0, 0x00}, SettingsValue("loud"),
                                                SettingsDictionary{{"volume", 0.5}}};
    for (const auto& stored : damaged)
    {
        SCOPED_TRACE(static_cast<int>(stored.kind()));
        shared->set("q51.volume", stored);
        auto& c = make();
        EXPECT_EQ(c.masterVolume(), 1.0);
        EXPECT_EQ(engine->params.masterVol.load(), 1.0f);
    }
    shared->set("q51.volume", "0.5"); // a number in text still reads
    EXPECT_EQ(make().masterVolume(), 0.5);
}

TEST_F(StartUp, KeyScaleAndMetronomeComeFromTheStandardSuite)
{
    standard->set("q51.keyRoot", std::int64_t{7});
    standard->set("q51.keyScale", "Dorian");
    standard->set("q51.metronome", true);
    auto& c = make();
    EXPECT_EQ(c.keyRoot(), 7);
    EXPECT_EQ(c.keyScaleName(), "Dorian");
    EXPECT_TRUE(c.metronome());
    EXPECT_EQ(SynthEngineProbe(*engine).metronome(), 1);

    standard->set("q51.keyRoot", "5");
    // The text "5" gives root 0, because only a stored integer is accepted.
    EXPECT_EQ(make().keyRoot(), 0) << "only an integer object counts";
}

TEST_F(StartUp, MemoryListsOfAnotherLengthOrShapeAreIgnored)
{
    // A memory list must hold exactly eight entries, each with steps, tempo and gate; seven or
    // nine nulls, a missing gate, an object or text that is not JSON all leave every slot empty.
    const std::string nulls7 = "[null,null,null,null,null,null,null]";
    const std::string nulls9 = "[null,null,null,null,null,null,null,null,null]";
    const std::string good = R"([{"steps":[60],"tempo":0.4,"gate":0.5},null,null,null,null,null,null,null])";
    const std::string badEntry = R"([{"steps":[60],"tempo":0.4},null,null,null,null,null,null,null])";
    for (const auto& stored : {nulls7, nulls9, badEntry, std::string("{}"), std::string("nope")})
    {
        storeText(*shared, "q51.patterns", stored);
        auto& c = make();
        for (const auto& m : c.patternSlots())
            EXPECT_FALSE(m) << stored;
    }
    storeText(*shared, "q51.patterns", good);
    EXPECT_TRUE(make().patternSlots()[0]);
}

TEST_F(StartUp, MemoriesSeedAnEmptyPatternStore)
{
    std::vector<std::int64_t> steps(16, -1);
    steps[0] = 60;
    steps[2] = 62;
    const std::string memory = SavedPattern{steps, 0.4, 0.5}.encode().value();
    const std::string rests = SavedPattern{std::vector<std::int64_t>(16, -1), 0.4, 0.5}.encode().value();
    // Slot 0 holds only rests and slot 2 holds notes 60 and 62 at steps 0 and 2; only slot 2
    // becomes a pattern, under the key "0_2", with one bar.
    storeText(*shared, "q51.patterns", "[" + rests + ",null," + memory + ",null,null,null,null,null]");
    auto& c = make();
    const auto& store = c.patterns();
    ASSERT_EQ(store.patterns().size(), 1u);
    const auto& events = store.patterns().at("0_2");
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0], (PatternEvent{0, 60, std::nullopt, std::nullopt}));
    EXPECT_EQ(events[1], (PatternEvent{2, 62, std::nullopt, std::nullopt}));
    EXPECT_EQ(store.patternBars().at("0_2"), 1);
    // Once the pending writes have landed, the seeded store exists as a file in the documents
    // folder.
    landed();
    EXPECT_TRUE(std::filesystem::exists(home.documents() / "q51-patterns.json"));

    // The store now holds a pattern, so a later start seeds nothing more.
    steps[5] = 65;
    // Slot 0 now holds a note, but the store already has a pattern, so this start seeds nothing.
    storeText(*shared, "q51.patterns",
              "[" + SavedPattern{steps, 0.4, 0.5}.encode().value() + ",null,null,null,null,null,null,null]");
    EXPECT_FALSE(make().patterns().patterns().contains("0_0"));
}

TEST_F(StartUp, StoredCurrentPatchIsAppliedAndAnUnreadableOneIsKept)
{
    Patch p;
    p.name = "MINE";
    p.vcfFreq = 0.25;
    storeText(*shared, "q51.current", *p.encode());
    EXPECT_EQ(make().patch(), p);
    EXPECT_FLOAT_EQ(engine->params.vcfFreq.load(), 0.25f);

    // An unreadable current patch gives the default patch at start, and the stored text is left
    // untouched.
    storeText(*shared, "q51.current", "[not a patch]");
    EXPECT_EQ(make().patch(), Patch{});
    EXPECT_EQ(storedText(*shared, "q51.current"), "[not a patch]");
}

TEST_F(StartUp, OlderSettingsAreCopiedIntoTheSharedSuiteOnce)
{
    Patch p;
    p.name = "FROM BEFORE";
    // These values exist only in the standard suite, yet the controller starts with them.
    storeText(*standard, "q51.current", *p.encode());
    standard->set("q51.volume", 0.5);
    auto& c = make();
    EXPECT_EQ(c.patch().name, "FROM BEFORE");
    EXPECT_EQ(c.masterVolume(), 0.5);
}

TEST_F(StartUp, PatternStoreChangesAreRelayedAsTheControllersOwn)
{
    auto& c = make();
    int changes = 0;
    auto s = c.changes.subscribe([&] { ++changes; });
    // A change made in the pattern store fires the controller's own changes signal.
    c.patterns().setCurrentSlot(3, 0);
    EXPECT_GE(changes, 1);
}

TEST_F(ControllerTest, PersistingStoresThePatchBeforeTellingOtherProcesses)
{
    auto& c = make();
    std::atomic<int> seen{0};
    std::atomic<bool> storedFirst{true};
    auto reader = SettingsSuite::openGroup();
    // The observer reads the group when the notification arrives; if the stored patch does not
    // already carry 0.7, storedFirst is cleared.
    auto observation = Notifier::observe(
        patchChangedNotificationName,
        [&]
        {
            const auto bytes = reader->data("q51.current");
            const auto patch =
                bytes ? Patch::decode(std::string(bytes->begin(), bytes->end())) : std::nullopt;
            if (!patch || patch->vcfFreq != 0.7) storedFirst = false;
            ++seen;
        });
    ASSERT_TRUE(observation.active());
    c.setParam("vcfFreq", 0.7);
    // Waits at most 200 × 10 ms, two seconds, for the notification.
    for (int i = 0; i < 200 && seen == 0; ++i)
        std::this_thread::sleep_for(10ms);
    EXPECT_GE(seen.load(), 1);
    EXPECT_TRUE(storedFirst.load());
}

TEST_F(ControllerTest, SetParamWritesAppliesMarksAndStores)
{
    auto& c = make();
    int changes = 0;
    auto s = c.changes.subscribe([&] { ++changes; });
    c.setParam("vcfFreq", 0.7);
    EXPECT_EQ(c.patch().vcfFreq, 0.7);
    EXPECT_FLOAT_EQ(engine->params.vcfFreq.load(), 0.7f);
    EXPECT_TRUE(c.isEdited());
    EXPECT_GT(changes, 0);
    EXPECT_EQ(Patch::decode(storedText(*shared, "q51.current")), c.patch());
    // Recalling the stored bytes through OwnStoredPatch gives the patch back without decoding it.
    const auto own = OwnStoredPatch::process().recall(shared->data("q51.current").value());
    ASSERT_TRUE(own) << "this process's mirrors take the stored patch without decoding it";
    EXPECT_EQ(own->patch, c.patch());

    c.setParam("dlyTime", 0.9); // an optional field becomes present
    EXPECT_EQ(c.patch().dlyTime, 0.9);
    // An unknown key leaves the patch as it was.
    c.setParam("noSuchKey", 0.5);
    EXPECT_EQ(c.patch().dlyTime, 0.9);
}

TEST_F(ControllerTest, PropertyWritesRunTheirOperations)
{
    auto& c = make();
    c.setMasterVolume(1.5);
    EXPECT_EQ(engine->params.masterVol.load(), 1.5f);
    EXPECT_EQ(shared->doubleValue("q51.volume"), 1.5);

    c.setMetronome(true);
    EXPECT_EQ(SynthEngineProbe(*engine).metronome(), 1);
    EXPECT_TRUE(standard->boolValue("q51.metronome"));

    c.setKeyRoot(4);
    EXPECT_EQ(standard->integerValue("q51.keyRoot"), 4);
    c.setKeyScaleName("Minor");
    EXPECT_EQ(standard->string("q51.keyScale"), "Minor");
    // Setting no scale removes the key from the standard suite instead of storing an empty value.
    c.setKeyScaleName(std::nullopt);
    EXPECT_FALSE(standard->contains("q51.keyScale"));

    c.setSpeakerOut(true);
    EXPECT_TRUE(shared->boolValue("q51.speakerOut"));
}

TEST_F(ControllerTest, HoldKeepsNotesAndLettingGoReleasesThem)
{
    auto& c = make();
    c.setHoldOn(true);
    EXPECT_EQ(engine->params.hold.load(), 1);
    c.noteOn(60, 1.0f);
    render(256);
    c.noteOff(60);
    render(256);
    // With hold on, a gate stays open after noteOff; the test checks the first four voices.
    EXPECT_TRUE(SynthEngineProbe(*engine).voice(0).gate || SynthEngineProbe(*engine).voice(1).gate ||
                SynthEngineProbe(*engine).voice(2).gate || SynthEngineProbe(*engine).voice(3).gate);

    c.noteOn(64, 1.0f);
    // Letting go of hold clears both lists of held notes and closes every voice's gate.
    c.setMidiHeldNotes({67});
    c.setHoldOn(false);
    EXPECT_EQ(engine->params.hold.load(), 0);
    EXPECT_TRUE(c.heldNotes().empty());
    EXPECT_TRUE(c.midiHeldNotes().empty());
    render(256);
    for (int v = 0; v < SynthEngine::voiceCount; ++v)
        EXPECT_FALSE(SynthEngineProbe(*engine).voice(v).gate) << v;
}

TEST_F(ControllerTest, TheArpeggiatorOffLetsGoOfItsNotesOnItsOwn)
{
    auto& c = make();
    c.setArp(true);
    EXPECT_EQ(c.patch().value("arpOn"), 1.0);
    c.noteOn(60, 1.0f);
    c.noteOn(64, 1.0f);
    render(512);
    ASSERT_FALSE(SynthEngineProbe(*engine).arpeggiator().held().empty());
    // Turning the arpeggiator off empties its held notes without any noteOff call.
    c.setArp(false);
    EXPECT_EQ(c.patch().value("arpOn"), 0.0);
    render(512);
    EXPECT_TRUE(SynthEngineProbe(*engine).arpeggiator().held().empty());
}

TEST_F(ControllerTest, KeyLabelAndCurrentScale)
{
    auto& c = make();
    EXPECT_EQ(c.keyLabel(), "KEY");
    EXPECT_FALSE(c.currentScale());
    const struct
    {
        int root;
        const char* scale;
        const char* label;
    } cases[] = {{6, "Minor Pentatonic", "F\u266F MIN PENT"},
                 {14, "Major", "D MAJ"},
                 {-1, "Dorian", "B DORIAN"},
                 {0, "Minor", "C MIN"},
                 {3, "Not A Scale", "D\u266F NOT A SCALE"}};
    for (const auto& k : cases)
    {
        c.setKeyRoot(k.root);
        c.setKeyScaleName(k.scale);
        EXPECT_EQ(c.keyLabel(), k.label);
    }
    EXPECT_FALSE(c.currentScale()) << "a name outside the list gives no scale";
    c.setKeyRoot(14);
    c.setKeyScaleName("Major");
    const auto scale = c.currentScale();
    ASSERT_TRUE(scale);
    EXPECT_EQ(scale->first, 14) << "the root as stored";
    EXPECT_EQ(scale->second.name, "Major");
}

TEST_F(ControllerTest, StepSoundWrapsThroughLibraryThenFactory)
{
    auto& c = make();
    const auto& factory = factoryPatches().patches;
    c.stepSound(+1); // "INIT STRINGS" is found nowhere: first entry
    EXPECT_EQ(c.patch().name, factory.front().name);
    c.stepSound(-1);
    EXPECT_EQ(c.patch().name, factory.back().name);
    c.stepSound(+1);
    EXPECT_EQ(c.patch().name, factory.front().name);

    // Saved as "MINE", upper-cased, which is the name stepping finds below.
    c.setSaveName("mine");
    c.saveCurrentPatch();
    c.loadPatch(factory.back());
    c.stepSound(+1);
    EXPECT_EQ(c.patch().name, "MINE") << "after the last factory patch comes the first user patch";
    c.stepSound(-1);
    EXPECT_EQ(c.patch().name, factory.back().name);
    // With one user patch the cycle is factory.size() + 1 sounds long, so that many steps from the
    // last factory patch lands on it again.
    c.stepSound(static_cast<int>(factory.size()) + 1);
    EXPECT_EQ(c.patch().name, factory.back().name) << "a full turn and back";
    // A sound reached by stepping counts as unedited and carries no time stamp.
    EXPECT_FALSE(c.isEdited());
    EXPECT_FALSE(c.patch().ts);
}

class SampleVoice : public ControllerTest
{
protected:
    // Writes 4800 samples of a constant 0.25 as the named sample file.
    void writeTone(const std::string& name) { test::writeSampleFile(name, std::vector<float>(4800, 0.25f)); }
    std::string live()
    {
        // Renders 64 frames so that the engine picks up a staged sample before its live sample is
        // read.
        render(64);
        const auto* s = SynthEngineProbe(*engine).liveSample();
        return s ? s->name : "<none>";
    }
};

TEST_F(SampleVoice, FollowsThePatchSampleNameAndLoadsOnlyOnChange)
{
    writeTone("TONE");
    auto& c = make();
    EXPECT_EQ(live(), "<none>");
    Patch p = c.patch();
    p.smpName = "TONE";
    c.setPatch(p);
    EXPECT_EQ(live(), "TONE");

    // Same name: nothing is staged, so the voice stays even once its file is gone.
    std::filesystem::remove(samplesFolderURL() / "TONE.wav");
    p.vcfRes = 0.5;
    c.setPatch(p);
    EXPECT_EQ(live(), "TONE");

    // Clearing the name and setting it again, after the file is written back, loads the sample
    // anew.
    p.smpName.reset();
    c.setPatch(p);
    EXPECT_EQ(live(), "<none>");
    writeTone("TONE");
    p.smpName = "TONE";
    c.setPatch(p);
    EXPECT_EQ(live(), "TONE");

    p.smpName = "MISSING";
    c.setPatch(p);
    EXPECT_EQ(live(), "<none>");
    // A missing file leaves no live sample, yet the controller still records the requested name.
    EXPECT_EQ(c.loadedSampleName(), "MISSING");
}

TEST_F(SampleVoice, ANameOutsideTheSamplesFolderLoadsNothing)
{
    // A readable WAV one folder up must not be reached through the name.
    writeTone("OUTSIDE");
    // Moves the file one folder above the samples folder, where "../OUTSIDE" would point.
    std::filesystem::rename(samplesFolderURL() / "OUTSIDE.wav",
                            samplesFolderURL().parent_path() / "OUTSIDE.wav");
    auto& c = make();
    Patch p = c.patch();
    p.smpName = "../OUTSIDE";
    c.setPatch(p);
    EXPECT_EQ(live(), "<none>");
}

} // namespace
} // namespace q51
