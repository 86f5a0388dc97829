// Two instances on one home: two controllers in one process, and two processes. Neither may write
// over what the other stored, in the recorded patterns or the library.
#include <gtest/gtest.h>

#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "ControllerFixture.h"
#include "app/LayPattern.h"
#include "app/RecordMerge.h"
#include "core/LenientDecoding.h"
#include "support/MidiBytes.h"

extern char** environ;

namespace q51::test
{
namespace
{
using namespace midi;
namespace fs = std::filesystem;

std::vector<PatternEvent> eventsAt(int step, int key)
{
    return {{step, key, std::nullopt, std::nullopt}};
}

class TwoWriters : public ControllerTest
{
protected:
    std::shared_ptr<SynthEngine> otherEngine = std::make_shared<SynthEngine>();
    std::unique_ptr<SynthController> other;

    ~TwoWriters() override
    {
        other.reset();
        workers.drain();
    }

    SynthController& makeOther()
    {
        other = std::make_unique<SynthController>(otherEngine, true, services());
        return *other;
    }

    void landBoth()
    {
        landed();
        if (other) other->flushWrites();
    }

    // The patterns as a fresh start reads them.
    PatternMap storedPatterns()
    {
        landBoth();
        return PatternStore(*standard, home.documents()).patterns();
    }

    std::vector<std::string> storedLibrary()
    {
        landBoth();
        std::vector<std::string> names;
        for (const auto& p : decodePatchList(storedText(*shared, "q51.lib")).value_or(std::vector<Patch>{}))
            names.push_back(p.name);
        return names;
    }

    static void set(SynthController& c, int slot, std::vector<PatternEvent> events)
    {
        c.patterns().setSlot(0, slot, std::move(events));
        c.patterns().save();
    }

    static void save(SynthController& c, std::string name, double envA = 0.5)
    {
        c.setParam("envA", envA);
        c.setSaveName(std::move(name));
        c.saveCurrentPatch();
    }
};

TEST_F(TwoWriters, PatternsImportedOnEachSideBothStay)
{
    auto& a = make();
    auto& b = makeOther();
    const auto first = oneNoteFile(60), second = oneNoteFile(72);
    EXPECT_EQ(layPattern(a, first, 0).slotName(), "P1");
    a.flushWrites();
    EXPECT_EQ(layPattern(b, second, 0).slotName(), "P2") << "P1 holds the other's pattern now";
    const auto stored = storedPatterns();
    ASSERT_TRUE(stored.contains("0_0") && stored.contains("0_1"));
    EXPECT_EQ(stored.at("0_0").front().key, 60);
    EXPECT_EQ(stored.at("0_1").front().key, 72);
}

TEST_F(TwoWriters, SlotsEachSideChangedAllLandWhateverTheOrder)
{
    auto& a = make();
    auto& b = makeOther();
    set(a, 2, eventsAt(0, 40));
    set(b, 3, eventsAt(1, 41));
    set(a, 4, eventsAt(2, 42));
    b.flushWrites(); // b lands first although a changed first
    set(b, 5, eventsAt(3, 43));
    const auto stored = storedPatterns();
    EXPECT_EQ(stored.at("0_2"), eventsAt(0, 40));
    EXPECT_EQ(stored.at("0_3"), eventsAt(1, 41));
    EXPECT_EQ(stored.at("0_4"), eventsAt(2, 42));
    EXPECT_EQ(stored.at("0_5"), eventsAt(3, 43));

    // A slot one side empties stays empty; the other side's later writes don't bring it back.
    b.patterns().removeSlot(0, 3);
    b.patterns().save();
    b.flushWrites();
    set(a, 6, eventsAt(4, 44));
    EXPECT_FALSE(storedPatterns().contains("0_3"));
}

TEST_F(TwoWriters, ASlotBothChangedKeepsTheLaterChange)
{
    auto& a = make();
    auto& b = makeOther();
    set(a, 1, eventsAt(0, 50));
    set(b, 1, eventsAt(0, 51)); // later, though it lands before a's write
    b.flushWrites();
    a.flushWrites();
    EXPECT_EQ(storedPatterns().at("0_1"), eventsAt(0, 51));
    set(a, 1, eventsAt(0, 52));
    EXPECT_EQ(storedPatterns().at("0_1"), eventsAt(0, 52));
}

TEST_F(TwoWriters, LibrarySavesAndDeletesOnEachSideAllLand)
{
    auto& a = make();
    auto& b = makeOther();
    save(a, "ONE");
    save(b, "TWO");
    auto stored = storedLibrary();
    std::sort(stored.begin(), stored.end());
    EXPECT_EQ(stored, (std::vector<std::string>{"ONE", "TWO"}));

    a.deletePatch("ONE");
    a.flushWrites();
    save(b, "THREE");
    stored = storedLibrary();
    std::sort(stored.begin(), stored.end());
    EXPECT_EQ(stored, (std::vector<std::string>{"THREE", "TWO"})) << "the delete holds";
    EXPECT_TRUE(a.userLibrary().empty()) << "memory is left as it is";
}

TEST_F(TwoWriters, ANameBothSavedKeepsTheLaterSave)
{
    auto& a = make();
    auto& b = makeOther();
    save(a, "SAME", 0.1);
    save(b, "SAME", 0.9);
    b.flushWrites();
    a.flushWrites();
    const auto list = decodePatchList(storedText(*shared, "q51.lib")).value_or(std::vector<Patch>{});
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list.front().envA, 0.9);
}

// The other side deleted a name this side still shows and then saves again: the merge once threw
// on the name the store no longer held, the writer swallowed it, and no later library write of
// this side ever landed.
TEST_F(TwoWriters, ANameDeletedElsewhereAndSavedHereKeepsEveryLaterWriteAndTellsNothing)
{
    auto& first = make();
    for (const char* name : {"XRAY", "YANK", "ZULU"})
        save(first, name);
    landed();
    controller.reset();
    auto& a = make();
    auto& b = makeOther();
    a.deletePatch("XRAY");
    a.flushWrites();
    save(b, "XRAY", 0.7); // b's list still shows it
    b.flushWrites();
    b.deletePatch("YANK");
    save(b, "NEWB");
    auto stored = storedLibrary();
    std::sort(stored.begin(), stored.end());
    EXPECT_EQ(stored, (std::vector<std::string>{"NEWB", "XRAY", "ZULU"}));
    main.runPending();
    EXPECT_FALSE(b.storageNotice()) << "nothing failed";
}

TEST_F(TwoWriters, PatternMemoriesStoredOnEachSideAllLandAndOneBothStoredKeepsTheLater)
{
    auto& a = make();
    auto& b = makeOther();
    const auto store = [](SynthController& c, int index, int note)
    {
        c.setStep(0, note);
        c.storePatternSlot(index);
    };
    store(a, 0, 60);
    store(b, 1, 62);
    store(a, 2, 64);
    store(b, 2, 65); // later, though a lands after it
    b.flushWrites();
    a.flushWrites();
    controller.reset();
    other.reset();
    const auto memories = make().patternSlots();
    ASSERT_TRUE(memories[0] && memories[1] && memories[2]);
    EXPECT_EQ(memories[0]->steps.front(), 60);
    EXPECT_EQ(memories[1]->steps.front(), 62);
    EXPECT_EQ(memories[2]->steps.front(), 65);
}

// A delete is remembered: the cloud copy every save leaves behind brings the name back only when
// it was saved after the delete, on whichever instance the delete was made.
TEST_F(TwoWriters, ADeletedNameStaysDeletedWhateverTheCloudStillHolds)
{
    auto& early = make(); // started before the name was saved: its list never shows it
    auto& a = makeOther();
    save(a, "GONE");
    save(a, "STAYS");
    a.flushWrites();
    settle(); // the silent cloud copies
    ASSERT_TRUE(fs::exists(home.cloudPatches() / "Q-51 GONE PATCH.q51patch"));
    a.deletePatch("GONE");
    a.flushWrites();
    early.importFromICloudAsync(); // knows nothing of the delete
    settle();
    EXPECT_EQ(storedLibrary(), (std::vector<std::string>{"STAYS"}));
    EXPECT_TRUE(fs::exists(home.cloudPatches() / "Q-51 GONE PATCH.q51patch")) << "the cloud copy stays";

    controller.reset();
    other.reset();
    auto& fresh = make(); // reads the preset folder, which the early import wrote GONE into
    settle();
    fresh.importFromICloudAsync();
    settle();
    std::vector<std::string> names;
    for (const auto& p : fresh.userLibrary())
        names.push_back(p.name);
    EXPECT_EQ(names, (std::vector<std::string>{"STAYS"}));

    // A copy saved after the delete (on another device) comes in.
    Patch newer;
    newer.name = "GONE";
    newer.ts = secondsSince1970() + 60;
    fs::create_directories(home.cloudPatches());
    std::ofstream(home.cloudPatches() / "Q-51 GONE PATCH.q51patch") << *newer.encode();
    fresh.importFromICloudAsync();
    settle();
    EXPECT_EQ(fresh.userLibrary().back().name, "GONE");
    auto stored = storedLibrary();
    std::sort(stored.begin(), stored.end());
    EXPECT_EQ(stored, (std::vector<std::string>{"GONE", "STAYS"}));
}

// ---- Two processes ------------------------------------------------------------------------------

constexpr int roundsPerWriter = 12;

// Run by the parent test in two child processes over its home: saves sounds and fills its own
// pattern slot round after round, each round landed at once so the two interleave on disk.
TEST(TwoWriterProcesses, DISABLED_Writer)
{
    const char* role = std::getenv("Q51_WRITER_ROLE");
    ASSERT_TRUE(role && (*role == 'A' || *role == 'B'));
    const int slot = *role == 'A' ? 0 : 1;
    ManualMainThread main;
    WorkerPool workers{1};
    auto shared = SettingsSuite::openGroup();
    auto standard = SettingsSuite::openStandard();
    {
        SynthController c(std::make_shared<SynthEngine>(), true, {main, workers, *shared, *standard});
        for (int round = 0; round < roundsPerWriter; ++round)
        {
            c.setSaveName(std::string(role) + std::to_string(round));
            c.saveCurrentPatch();
            c.patterns().setSlot(0, slot, eventsAt(round, 60 + slot));
            c.patterns().save();
            c.flushWrites();
        }
        workers.drain();
    }
}

TEST(TwoWriterProcesses, NeitherLosesWhatTheOtherStored)
{
    TestHome home;
    std::vector<pid_t> children;
    for (const char* role : {"A", "B"})
    {
        ::setenv("Q51_WRITER_ROLE", role, 1);
        char filter[] = "--gtest_filter=TwoWriterProcesses.DISABLED_Writer";
        char disabled[] = "--gtest_also_run_disabled_tests";
        char self[] = "/proc/self/exe";
        char* argv[] = {self, filter, disabled, nullptr};
        pid_t pid = 0;
        ASSERT_EQ(::posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv, environ), 0);
        children.push_back(pid);
    }
    ::unsetenv("Q51_WRITER_ROLE");
    for (const pid_t pid : children)
    {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a writer failed";
    }

    auto shared = SettingsSuite::openGroup();
    auto standard = SettingsSuite::openStandard();
    const auto bytes = shared->data("q51.lib").value_or(Bytes{});
    std::vector<std::string> names;
    for (const auto& p :
         decodePatchList(std::string(bytes.begin(), bytes.end())).value_or(std::vector<Patch>{}))
        names.push_back(p.name);
    std::sort(names.begin(), names.end());
    std::vector<std::string> expected;
    for (const char* role : {"A", "B"})
        for (int round = 0; round < roundsPerWriter; ++round)
            expected.push_back(std::string(role) + std::to_string(round));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);

    const auto patterns = PatternStore(*standard, home.documents()).patterns();
    EXPECT_EQ(patterns.at("0_0"), eventsAt(roundsPerWriter - 1, 60));
    EXPECT_EQ(patterns.at("0_1"), eventsAt(roundsPerWriter - 1, 61));
}
// Run by the test below in a child process: captures a pattern and saves a sound, then waits to
// be killed, never flushing or ending on its own.
TEST(KilledWriter, DISABLED_Writer)
{
    ManualMainThread main;
    WorkerPool workers{1};
    auto shared = SettingsSuite::openGroup();
    auto standard = SettingsSuite::openStandard();
    SynthController c(std::make_shared<SynthEngine>(), true, {main, workers, *shared, *standard});
    c.patterns().setSlot(0, 0, eventsAt(3, 64));
    c.patterns().save();
    c.setSaveName("BEFORE THE KILL");
    c.saveCurrentPatch();
    for (;;)
        ::pause();
}

TEST(KilledWriter, WhatWasStoredLandsWithoutAnEndAndSurvivesAKill)
{
    TestHome home;
    char filter[] = "--gtest_filter=KilledWriter.DISABLED_Writer";
    char disabled[] = "--gtest_also_run_disabled_tests";
    char self[] = "/proc/self/exe";
    char* argv[] = {self, filter, disabled, nullptr};
    pid_t pid = 0;
    ASSERT_EQ(::posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv, environ), 0);
    // The writer lands it a moment later by itself; the bound here only keeps a broken build
    // from hanging the run.
    const auto patternFile = home.documents() / PatternStore::patternsFileName;
    const auto presetFile = home.patches() / "BEFORE THE KILL.q51patch";
    // The library, the preset file and the patterns land on their own writers, in no set order.
    const auto libraryLanded = []
    {
        const auto bytes = SettingsSuite::openGroup()->data("q51.lib");
        return bytes && !bytes->empty();
    };
    for (int i = 0; i < 3000 && !(fs::exists(patternFile) && fs::exists(presetFile) && libraryLanded()); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ::kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status)) << "the writer ended on its own";

    auto standard = SettingsSuite::openStandard();
    EXPECT_EQ(PatternStore(*standard, home.documents()).patterns().at(PatternStore::slotKey(0, 0)),
              eventsAt(3, 64));
    auto shared = SettingsSuite::openGroup();
    const auto bytes = shared->data("q51.lib").value_or(Bytes{});
    const auto library =
        decodePatchList(std::string(bytes.begin(), bytes.end())).value_or(std::vector<Patch>{});
    ASSERT_EQ(library.size(), 1u);
    EXPECT_EQ(library.front().name, "BEFORE THE KILL");
    EXPECT_TRUE(fs::exists(presetFile));
}
} // namespace
} // namespace q51::test
