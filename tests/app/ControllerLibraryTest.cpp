/*
 * Exercises the controller's user library: saving, loading, deleting and merging patches, the
 * start-up read of the preset folder, and filing patches to the cloud folder named by
 * Q51_CLOUD_DIR. Each test builds a controller with make() over the fixture's test home. settle()
 * runs the worker pool and then the main-thread replies it posted, while landed() and storedText()
 * wait for the controller's writer threads before disk or the shared suite is read. Library
 * compares the in-memory list with the "q51.lib" list in the shared suite, and Cloud adds
 * status(), which checks that a request answers exactly once and only after the main thread has
 * run.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "ControllerFixture.h"
#include "app/CloudFiles.h"
#include "app/FileIO.h"
#include "core/FactoryPatches.h"
#include "core/LenientDecoding.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <thread>

namespace q51
{
namespace
{
using test::ControllerTest;
namespace fs = std::filesystem;

// A default patch with only its name changed, so that entries differ by name alone unless a test
// sets more.
Patch named(std::string name)
{
    Patch p;
    p.name = std::move(name);
    return p;
}

// Creates the parent folders first, so preset and cloud files can be placed before the controller
// has made those folders.
void writeText(const fs::path& file, std::string_view text)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

class Library : public ControllerTest
{
protected:
    void save(std::string typed)
    {
        controller->setSaveName(std::move(typed));
        controller->saveCurrentPatch();
    }
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (const auto& p : controller->userLibrary())
            out.push_back(p.name);
        return out;
    }
    std::vector<std::string> storedNames()
    {
        std::vector<std::string> out;
        // Goes through storedText, so it waits for pending writes; a list that fails to decode
        // counts as no names.
        const auto text = storedText(*shared, "q51.lib");
        for (const auto& p : decodePatchList(text).value_or(std::vector<Patch>{}))
            out.push_back(p.name);
        return out;
    }
};

TEST_F(Library, SavedNamesAreCapitalisedAndCut)
{
    make();
    // A blank name becomes "UNTITLED", letters are upper-cased, including accented ones such as
    // "è" to "È", and 25 typed letters are cut to the first 18; three spaces are not blank and are
    // kept as they are.
    const struct
    {
        std::string typed, stored;
    } cases[] = {{"", "UNTITLED"},
                 {"warm pad", "WARM PAD"},
                 {"abcdefghijklmnopqrstuvwxy", "ABCDEFGHIJKLMNOPQR"},
                 {"   ", "   "},
                 {"crème", "CRÈME"}};
    for (const auto& c : cases)
    {
        save(c.typed);
        // Each save puts its entry at the front of the library, so front() is always the patch
        // just saved.
        EXPECT_EQ(controller->userLibrary().front().name, c.stored) << c.typed;
        EXPECT_EQ(controller->patch().name, c.stored);
    }
}

TEST_F(Library, SavingStoresEverywhereAndClosesTheOverlay)
{
    auto& c = make();
    c.setParam("vcfFreq", 0.3);
    c.setShowSave(true);
    save("lead");
    EXPECT_EQ(c.patch().name, "LEAD");
    EXPECT_FALSE(c.patch().ts) << "the current patch keeps no saved time";
    EXPECT_TRUE(c.userLibrary().front().ts);
    EXPECT_FALSE(c.isEdited());
    EXPECT_FALSE(c.showSave());
    EXPECT_EQ(c.saveName(), "lead") << "the typed name stays";
    EXPECT_EQ(storedNames(), (std::vector<std::string>{"LEAD"}));
    EXPECT_EQ(Patch::decode(storedText(*shared, "q51.current"))->name, "LEAD");
    // The preset file is written on a writer thread, so it only exists once the writes have
    // landed.
    landed();
    const auto preset = readWholeFile(home.patches() / "LEAD.q51patch");
    ASSERT_TRUE(preset);
    EXPECT_EQ(Patch::decode(*preset), c.userLibrary().front());
    // The silent cloud copy is made on the worker pool, and its file name wraps the patch name as
    // "Q-51 <NAME> PATCH".
    settle();
    EXPECT_TRUE(fs::exists(home.cloudPatches() / "Q-51 LEAD PATCH.q51patch")) << "the silent cloud copy";
}

TEST_F(Library, SavingAgainReplacesTheEntryOfThatName)
{
    auto& c = make();
    save("ONE");
    save("two");
    // The library is newest first, so after saving "two" the earlier "ONE" sits at index 1.
    const double firstTime = *c.userLibrary()[1].ts;
    c.setParam("envA", 0.9);
    save("one");
    // Saving "one" is upper-cased to "ONE", which replaces that entry rather than adding a second,
    // and the replaced entry moves back to the front with the later time and the new envA.
    EXPECT_EQ(names(), (std::vector<std::string>{"ONE", "TWO"}));
    EXPECT_GE(*c.userLibrary().front().ts, firstTime);
    EXPECT_EQ(c.userLibrary().front().envA, 0.9);
}

TEST_F(Library, LoadingKeepsTheCurrentSequenceUnlessThePatchBringsNotes)
{
    auto& c = make();
    c.setStep(0, 48);
    c.setParam("seqTempo", 0.7);
    Patch rests = named("RESTS");
    // A pattern of 16 rests (-1) brings no notes, so loading keeps the current step 0 note (48)
    // and the current tempo rather than taking 0.1.
    rests.pattern = std::vector<std::int64_t>(16, -1);
    rests.seqTempo = 0.1;
    rests.ts = 12345.0;
    c.setShowLibrary(true);
    c.loadPatch(rests);
    EXPECT_EQ(c.patch().name, "RESTS");
    EXPECT_EQ(c.patch().pattern->at(0), 48);
    EXPECT_EQ(c.patch().seqTempo, 0.7);
    EXPECT_FALSE(c.patch().ts);
    EXPECT_FALSE(c.showLibrary());
    EXPECT_FALSE(c.isEdited());
    EXPECT_EQ(Patch::decode(storedText(*shared, "q51.current"))->name, "RESTS");

    Patch tune = named("TUNE");
    // A single note is enough for the loaded patch to replace both the sequence and the tempo.
    tune.pattern = std::vector<std::int64_t>{-1, 60};
    c.loadPatch(tune);
    EXPECT_EQ(c.patch().pattern, tune.pattern);
    EXPECT_FALSE(c.patch().seqTempo) << "brings its own tempo, absent included";
}

TEST_F(Library, DeletingRemovesEveryEntryOfTheNameAndItsFile)
{
    auto& c = make();
    writeText(home.patches() / "X.q51patch", *named("X").encode());
    c.mergeImportedPatches({named("Y")});
    save("x");
    landed();
    ASSERT_TRUE(fs::exists(home.patches() / "X.q51patch"));
    // The file X.q51patch existed before the save, and the delete removes it together with every
    // library entry named X, while Y's preset file from the merge stays.
    c.deletePatch("X");
    EXPECT_EQ(names(), (std::vector<std::string>{"Y"}));
    landed();
    EXPECT_FALSE(fs::exists(home.patches() / "X.q51patch"));
    EXPECT_TRUE(fs::exists(home.patches() / "Y.q51patch"));

    // Even when the name is not in the library, the delete rewrites "q51.lib" from the in-memory
    // list, replacing the "stale" text.
    storeText(*shared, "q51.lib", "stale");
    c.deletePatch("NOT THERE");
    EXPECT_EQ(storedNames(), (std::vector<std::string>{"Y"}));
}

TEST_F(Library, DeletingRemovesTheFileThatHoldsTheEntryWhateverItsName)
{
    writeText(home.patches() / "good.q51patch", *named("GOOD ONE").encode());
    // Both files hold an entry named "GOOD ONE", one of them with an upper-case extension; the
    // library keeps a single entry for the name, yet the delete finds and removes both files.
    writeText(home.patches() / "copy.Q51PATCH", *named("GOOD ONE").encode());
    writeText(home.patches() / "other.q51patch", *named("OTHER").encode());
    auto& c = make();
    settle();
    ASSERT_EQ(names(), (std::vector<std::string>{"GOOD ONE", "OTHER"}));
    c.deletePatch("GOOD ONE");
    landed();
    EXPECT_FALSE(fs::exists(home.patches() / "good.q51patch"));
    EXPECT_FALSE(fs::exists(home.patches() / "copy.Q51PATCH"));
    EXPECT_TRUE(fs::exists(home.patches() / "other.q51patch"));
    controller.reset();
    make();
    settle();
    EXPECT_EQ(controller->userLibrary().size(), 1u) << "it does not come back at the next start";
}

TEST_F(Library, StartUpImportsThePresetFolder)
{
    // The stored list holds KEPT, while the folder holds an upper-case extension, a dot-named
    // file, a .txt file, a duplicate of KEPT, a factory patch, the default patch, two files of one
    // name and undecodable bytes.
    storeText(*shared, "q51.lib", *encodePatchList({named("KEPT")}));
    writeText(home.patches() / "A.Q51PATCH", *named("A").encode());
    writeText(home.patches() / ".B.q51patch", *named("B").encode());
    writeText(home.patches() / "C.txt", *named("C").encode());
    writeText(home.patches() / "KEPT.q51patch", *named("KEPT").encode());
    writeText(home.patches() / "F.q51patch", *factoryPatches().patches.front().encode());
    writeText(home.patches() / "INIT STRINGS.q51patch", *Patch{}.encode()); // the default sound
    writeText(home.patches() / "DUP1.q51patch", *named("DUP").encode());
    writeText(home.patches() / "DUP2.q51patch", *named("DUP").encode());
    writeText(home.patches() / "BAD.q51patch", "garbage");
    make();
    EXPECT_EQ(names(), (std::vector<std::string>{"KEPT"})) << "the folder is read off the main thread";
    settle();
    auto got = names();
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.front(), "KEPT");
    std::sort(got.begin(), got.end());
    // Only A, B and one DUP are added: the .txt file, the factory and default patches, the second
    // DUP, the repeated KEPT and the garbage are all skipped, and the stored entry stays first.
    EXPECT_EQ(got, (std::vector<std::string>{"A", "B", "DUP", "KEPT"}));
    EXPECT_EQ(storedNames().size(), 4u);
}

// A save, a delete and a memory store are the player's own acts: they land without waiting for
// the delay that gathers played notes (an hour here), so a quit or a kill right after loses none.
TEST_F(Library, ThePlayersSavesDeletesAndStoresLandAtOnce)
{
    // Built with a one-hour delay, so anything that reaches disk during this test cannot have come
    // from the delay that gathers played notes.
    controller = std::make_unique<SynthController>(
        engine, true, ControllerServices{main, workers, *shared, *standard, std::chrono::hours(1)});
    // Reads the suite directly, because storedText calls landed(), which would flush the writes
    // this test expects to land by themselves.
    const auto libraryNames = [&]
    {
        std::vector<std::string> out;
        const auto bytes = shared->data("q51.lib");
        for (const auto& p : decodePatchList(bytes ? std::string(bytes->begin(), bytes->end()) : "")
                                 .value_or(std::vector<Patch>{}))
            out.push_back(p.name);
        return out;
    };
    // Waits without flushing; the bound only keeps a broken build from hanging the run.
    const auto eventually = [](auto done)
    {
        // 4000 waits of 5 ms give a bound of about 20 seconds.
        for (int i = 0; i < 4000 && !done(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return done();
    };
    save("NOW");
    EXPECT_TRUE(eventually([&] { return libraryNames() == std::vector<std::string>{"NOW"}; }));
    EXPECT_TRUE(eventually([&] { return fs::exists(home.patches() / "NOW.q51patch"); }));
    controller->deletePatch("NOW");
    EXPECT_TRUE(eventually([&] { return libraryNames().empty(); }));
    EXPECT_TRUE(eventually([&] { return !fs::exists(home.patches() / "NOW.q51patch"); }));
    controller->setStep(0, 60);
    controller->storePatternSlot(3);
    EXPECT_TRUE(eventually([&] { return shared->data("q51.patterns").has_value(); }));
}

// The folder is read on the worker pool and joins once read: what the player saved or deleted in
// the meantime stands, and cloud patches that came back first wait so the folder's come first.
TEST_F(Library, TheFolderReadAtStartLosesNothingDoneMeanwhile)
{
    // The folder holds A (vcfFreq 0.1), B and C (0.2), the cloud folder holds another C (0.9) and
    // D, and the stored list holds B.
    Patch oldA = named("A");
    oldA.vcfFreq = 0.1;
    writeText(home.patches() / "A.q51patch", *oldA.encode());
    writeText(home.patches() / "B.q51patch", *named("B").encode());
    Patch localC = named("C");
    localC.vcfFreq = 0.2;
    writeText(home.patches() / "C.q51patch", *localC.encode());
    Patch cloudC = named("C");
    cloudC.vcfFreq = 0.9;
    writeText(home.cloudPatches() / "Q-51 C PATCH.q51patch", *cloudC.encode());
    writeText(home.cloudPatches() / "Q-51 D PATCH.q51patch", *named("D").encode());
    storeText(*shared, "q51.lib", *encodePatchList({named("B")}));

    auto& c = make();
    c.importFromICloudAsync();
    c.setParam("vcfFreq", 0.7);
    save("a");          // the player's own A, before the folder's is in
    c.deletePatch("B"); // and B gone, whether or not the read saw its file
    settle();

    // A is the player's save with 0.7, C comes from the folder rather than the cloud, D comes from
    // the cloud, and B stays deleted; the saved entry is first, then the folder's, then the
    // cloud's.
    EXPECT_EQ(names(), (std::vector<std::string>{"A", "C", "D"}));
    EXPECT_DOUBLE_EQ(c.userLibrary()[0].vcfFreq, 0.7);
    EXPECT_DOUBLE_EQ(c.userLibrary()[1].vcfFreq, 0.2) << "the folder's C, not the cloud's";
    EXPECT_EQ(storedNames(), names());
    // A restart reads the folder and the stored list again, so this checks that the delete removed
    // B's file and that the save's A replaced the folder's A on disk.
    controller.reset();
    make();
    settle();
    EXPECT_EQ(names(), (std::vector<std::string>{"A", "C", "D"})) << "nor does B come back later";
    EXPECT_DOUBLE_EQ(controller->userLibrary()[0].vcfFreq, 0.7);
}

TEST_F(Library, AControllerGoneBeforeItsFolderIsReadTakesNothingIn)
{
    writeText(home.patches() / "A.q51patch", *named("A").encode());
    make();
    controller.reset();
    // The first controller's folder read finishes after that controller is gone, so A must come in
    // once, through the second controller's own read.
    settle(); // the read's result comes back to no library
    make();
    settle();
    EXPECT_EQ(names(), (std::vector<std::string>{"A"}));
}

TEST_F(Library, NamesNeverReachOutsideThePatchFolder)
{
    auto& c = make();
    writeText(home.documents() / "victim.q51patch", "keep");
    writeText(home.root / "VICTIM.q51patch", "keep");
    // Letters are upper-cased but the slashes are kept in the patch name; only the file name on
    // disk percent-encodes them.
    save("../../victim");
    EXPECT_EQ(c.patch().name, "../../VICTIM");
    landed();
    // The "/" characters become "%2F", so the preset file stays inside the patch folder, and
    // deleting that name leaves both outside files holding "keep".
    EXPECT_TRUE(fs::exists(home.patches() / "..%2F..%2FVICTIM.q51patch"));
    c.deletePatch("../../VICTIM");
    landed();
    EXPECT_EQ(readWholeFile(home.root / "VICTIM.q51patch"), "keep");
    EXPECT_EQ(readWholeFile(home.documents() / "victim.q51patch"), "keep");
    settle();
    EXPECT_TRUE(fs::exists(home.cloudPatches() / "Q-51 ..%2F..%2FVICTIM PATCH.q51patch"));

    // ".." may be encoded as "%2E%2E" or kept as dots, giving "...q51patch"; "/" becomes "%2F" and
    // an embedded NUL byte becomes "%00".
    c.mergeImportedPatches({named(".."), named("a/b"), named(std::string("n\0ul", 4))});
    landed();
    EXPECT_TRUE(fs::exists(home.patches() / "%2E%2E.q51patch") || fs::exists(home.patches() / "...q51patch"));
    EXPECT_TRUE(fs::exists(home.patches() / "a%2Fb.q51patch"));
    EXPECT_TRUE(fs::exists(home.patches() / "n%00ul.q51patch"));
}

TEST_F(Library, AnUnwritableFolderLosesNothingInTheLibrary)
{
    // Where the patch folder should be there is a file: no preset file can be written.
    writeText(home.patches(), "not a folder");
    auto& c = make();
    save("safe");
    EXPECT_EQ(names(), (std::vector<std::string>{"SAFE"}));
    // The shared suite still stores the list, so a restart brings the save back from "q51.lib".
    EXPECT_EQ(storedNames(), (std::vector<std::string>{"SAFE"}));
    controller.reset();
    EXPECT_EQ(make().userLibrary().front().name, "SAFE");
    (void)c;
}

TEST_F(Library, MergeAddsOnlyNewNamesWithTheirPresetFiles)
{
    auto& c = make();
    save("MINE");
    // The second NEW, the existing MINE and the factory patch are all skipped, and new names are
    // appended after the existing entries in the order given.
    c.mergeImportedPatches(
        {named("NEW"), named("MINE"), named("NEW"), factoryPatches().patches[3], named("OTHER")});
    EXPECT_EQ(names(), (std::vector<std::string>{"MINE", "NEW", "OTHER"}));
    landed();
    EXPECT_TRUE(fs::exists(home.patches() / "NEW.q51patch"));
    EXPECT_TRUE(fs::exists(home.patches() / "OTHER.q51patch"));
    EXPECT_EQ(storedNames(), names());
}

class Cloud : public Library
{
protected:
    // Runs a request and returns its one status, delivered on the main thread.
    template <class Request> std::string status(Request request)
    {
        // Collects every delivery, so a second answer for the same request is counted rather than
        // lost.
        std::vector<std::string> got;
        request([&](std::string s) { got.push_back(std::move(s)); });
        EXPECT_TRUE(got.empty()) << "delivered before the main thread ran";
        settle();
        EXPECT_EQ(got.size(), 1u);
        return got.empty() ? std::string() : got.front();
    }
    std::string fileIt(const Patch& p)
    {
        return status([&](auto done) { controller->fileToICloud(p, done); });
    }
    std::string sendAll()
    {
        return status([&](auto done) { controller->sendAllToICloud(done); });
    }
};

TEST_F(Cloud, FilingAPatch)
{
    auto& c = make();
    // Filing the same patch again, whose file already holds the same content, is reported as
    // already on the shelf.
    EXPECT_EQ(fileIt(named("bass")), "FILED IN THE CLOUD FOLDER");
    EXPECT_TRUE(fs::exists(home.cloudPatches() / "Q-51 BASS PATCH.q51patch"));
    EXPECT_EQ(fileIt(named("bass")), "ALREADY ON THE SHELF");
    save("pad");
    settle();
    // The save's silent cloud copy counts as already filed, so filing the saved entry writes
    // nothing new.
    EXPECT_EQ(fileIt(c.userLibrary().front()), "ALREADY ON THE SHELF") << "the save made its copy";
    EXPECT_EQ(names(), (std::vector<std::string>{"PAD"})) << "filing changes no library";
}

TEST_F(Cloud, FailuresFoundBeforeAnyFileWorkAreReportedAtOnce)
{
    auto& c = make();
    Patch bad = named("BAD");
    // A NaN envelope value makes the patch fail to encode, which is reported before any file is
    // touched.
    bad.envA = std::numeric_limits<double>::quiet_NaN();
    std::vector<std::string> got;
    c.fileToICloud(bad, [&](std::string s) { got.push_back(s); });
    ::unsetenv("Q51_CLOUD_DIR");
    c.sendAllToICloud([&](std::string s) { got.push_back(s); });
    // Both answers arrive synchronously, before the main thread runs, and settle() adds none.
    EXPECT_EQ(got, (std::vector<std::string>{"COULD NOT READ THAT PATCH", "NOTHING SAVED YET"}));
    settle();
    EXPECT_EQ(got.size(), 2u);
}

TEST_F(Cloud, WithoutAContainerNothingIsFiledAndTheStatusSaysWhy)
{
    ::unsetenv("Q51_CLOUD_DIR");
    auto& c = make();
    save("x");
    EXPECT_EQ(fileIt(named("bass")), "NO CLOUD FOLDER SET");
    EXPECT_EQ(sendAll(), "NO CLOUD FOLDER SET");
    // Without a folder the import reads nothing and the library keeps only the saved X.
    c.importFromICloudAsync();
    settle();
    EXPECT_EQ(names(), (std::vector<std::string>{"X"}));
    EXPECT_FALSE(fs::exists(home.cloud / "Documents")) << "no folder named, none touched";

    ::setenv("Q51_CLOUD_DIR", (home.root / "unmounted").c_str(), 1);
    EXPECT_EQ(fileIt(named("bass")), "CLOUD FOLDER NOT FOUND");
    EXPECT_EQ(sendAll(), "CLOUD FOLDER NOT FOUND");
    // A named folder that does not exist is reported as not found and is not created.
    EXPECT_FALSE(fs::exists(home.root / "unmounted"));
}

TEST_F(Cloud, OnlyTheVariableNamesTheContainer)
{
    // No control writes a setting for the folder, so a stored one (an older build read
    // "q51.cloudDir") names nothing.
    ::unsetenv("Q51_CLOUD_DIR");
    // A folder path stored under "q51.cloudDir" in the standard suite does not count; only the
    // environment variable names the container.
    standard->set("q51.cloudDir", home.cloud.string());
    make();
    EXPECT_EQ(fileIt(named("bass")), "NO CLOUD FOLDER SET");
    ::setenv("Q51_CLOUD_DIR", home.cloud.c_str(), 1);
    EXPECT_EQ(fileIt(named("bass")), "FILED IN THE CLOUD FOLDER");
}

TEST_F(Cloud, SendingTheWholeLibrary)
{
    auto& c = make();
    c.mergeImportedPatches({named("A"), named("B"), named("C")});
    // The status counts what was written and what was already there, joined by a middle dot
    // (U+00B7).
    EXPECT_EQ(sendAll(), "SENT 3 \u00B7 0 ALREADY THERE");
    EXPECT_EQ(sendAll(), "ALL 3 ALREADY ON THE SHELF");
    c.setParam("vcfRes", 0.99);
    c.setSaveName("B");
    c.saveCurrentPatch(); // replaces B; its silent copy is already filed
    settle();
    writeText(home.cloudPatches() / "Q-51 A PATCH.q51patch", "older bytes");
    // Re-saving B updated its cloud copy, while A's cloud file now holds other bytes and is
    // written again, giving 1 sent and 2 already there.
    EXPECT_EQ(sendAll(), "SENT 1 \u00B7 2 ALREADY THERE");
}

TEST_F(Cloud, ImportMergesNewNamesFromTheCloudFolder)
{
    writeText(home.cloudPatches() / "Q-51 FROM AFAR PATCH.q51patch", *named("FROM AFAR").encode());
    // Cloud files are taken whatever their names, upper-case extension included, but the dot-named
    // file, the undecodable one, the factory patch and the MINE already in the library are
    // skipped.
    writeText(home.cloudPatches() / "other.Q51PATCH", *named("OTHER").encode());
    writeText(home.cloudPatches() / ".hidden.q51patch", *named("HIDDEN").encode());
    writeText(home.cloudPatches() / "Q-51 MINE PATCH.q51patch", *named("MINE").encode());
    writeText(home.cloudPatches() / "broken.q51patch", "{");
    writeText(home.cloudPatches() / "factory.q51patch", *factoryPatches().patches[0].encode());
    storeText(*shared, "q51.lib", *encodePatchList({named("MINE")}));
    auto& c = make();
    c.importFromICloudAsync();
    settle();
    auto got = names();
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<std::string>{"FROM AFAR", "MINE", "OTHER"}));
    landed();
    // Imported patches also get preset files in the patch folder.
    EXPECT_TRUE(fs::exists(home.patches() / "FROM AFAR.q51patch"));
    EXPECT_EQ(storedNames().size(), 3u);
}

TEST_F(Cloud, AnImportFinishingAfterTheControllerIsGoneDoesNothing)
{
    writeText(home.cloudPatches() / "x.q51patch", *named("LATE").encode());
    make().importFromICloudAsync();
    controller.reset();
    settle();
    // The import's result reaches no library and writes no preset file.
    EXPECT_FALSE(fs::exists(home.patches() / "LATE.q51patch"));
}

} // namespace
} // namespace q51
