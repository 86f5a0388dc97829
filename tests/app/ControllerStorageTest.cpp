// What the player is told when a store does not reach the disk, and what stays meanwhile.
#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>

#include <sched.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ControllerFixture.h"
#include "FullDiskVfs.h"
#include "app/CloudFiles.h"
#include "app/Notices.h"
#include "app/PresetFiles.h"
#include "app/StorageNotices.h"
#include "platform/Folders.h"

extern char** environ;

namespace q51::test
{
namespace
{
namespace fs = std::filesystem;

class Storage : public ControllerTest
{
protected:
    // The notice the panel would show now, once the writes and their reports are through.
    std::optional<std::string> notice()
    {
        landed();
        main.runPending();
        return controller->storageNotice();
    }

    void record(int slot, int key)
    {
        controller->patterns().setSlot(0, slot, {{0, key, std::nullopt, std::nullopt}});
        controller->patterns().save();
    }
};

TEST_F(Storage, AFailedPatternWriteIsToldAndTheNextSaveBringsItAllIn)
{
    const struct
    {
        int error;
        std::string_view told;
    } cases[] = {
        {ENOSPC, noticeText(Notice::diskFull)}, {EDQUOT, noticeText(Notice::diskFull)},
        {EROFS, noticeText(Notice::readOnly)},  {EACCES, noticeText(Notice::readOnly)},
        {EIO, noticeText(Notice::notSaved)},
    };
    for (const auto& c : cases)
    {
        TestHome caseHome; // a fresh home each
        shared = SettingsSuite::openGroup();
        standard = SettingsSuite::openStandard();
        auto& synth = make();
        writeFaults.failWith(c.error);
        record(0, 60);
        EXPECT_EQ(notice(), std::string(c.told)) << c.error;
        writeFaults.clear();
        EXPECT_TRUE(synth.patterns().hasEvents(0, 0)) << "memory keeps the pattern";
        EXPECT_EQ(synth.takeStorageNotice(), std::string(c.told));
        EXPECT_FALSE(synth.storageNotice()) << "told once";

        record(1, 62);
        EXPECT_FALSE(notice());
        const PatternStore reread(*standard, caseHome.documents());
        EXPECT_TRUE(reread.hasEvents(0, 0)) << "the failed change lands with the next save";
        EXPECT_TRUE(reread.hasEvents(0, 1));
        controller.reset();
    }
}

TEST_F(Storage, ASaveOnAFullDiskIsToldAndTheLibraryKeepsTheSound)
{
    auto& c = make();
    writeFaults.failWith(ENOSPC);
    c.setSaveName("FULL");
    c.saveCurrentPatch();
    EXPECT_EQ(notice(), std::string(noticeText(Notice::diskFull)));
    writeFaults.clear();
    ASSERT_FALSE(c.userLibrary().empty());
    EXPECT_EQ(c.userLibrary().front().name, "FULL");
    EXPECT_FALSE(fs::exists(home.patches() / "FULL.q51patch"));
}

// A controller's faults fail its own writes alone: another controller on the same home, in the
// same process and writing at the same time, lands its patterns and preset files.
TEST_F(Storage, WriteFaultsReachOnlyTheControllerTheyWereGivenTo)
{
    auto& failing = make();
    WorkerPool otherWorkers{1};
    SynthController other(engine, true, {main, otherWorkers, *shared, *standard});
    writeFaults.failWith(ENOSPC);

    failing.patterns().setSlot(0, 0, {{0, 60, std::nullopt, std::nullopt}});
    failing.patterns().save();
    other.patterns().setSlot(0, 1, {{0, 62, std::nullopt, std::nullopt}});
    other.patterns().save();
    failing.setSaveName("FAILS");
    failing.saveCurrentPatch();
    other.setSaveName("LANDS");
    other.saveCurrentPatch();
    other.flushWrites();
    landed();
    main.runPending();

    EXPECT_EQ(failing.storageNotice(), std::string(noticeText(Notice::diskFull)));
    EXPECT_FALSE(other.storageNotice()) << "the other controller's writes landed";
    EXPECT_FALSE(fs::exists(home.patches() / "FAILS.q51patch"));
    EXPECT_TRUE(fs::exists(home.patches() / "LANDS.q51patch"));
    const PatternStore reread(*standard, home.documents());
    EXPECT_FALSE(reread.hasEvents(0, 0));
    EXPECT_TRUE(reread.hasEvents(0, 1));
}

TEST_F(Storage, ALibraryTheSettingsCantTakeIsToldAndKeptInMemory)
{
    auto& c = make();
    // The database goes and a folder takes its place: nothing can be stored there any more.
    const auto file = SettingsSuite::groupFile();
    for (const char* suffix : {"", "-wal", "-shm"})
        fs::remove(fs::path(file.string() + suffix));
    fs::create_directories(file);
    c.setSaveName("KEPT");
    c.saveCurrentPatch();
    const auto told = notice();
    ASSERT_TRUE(told);
    EXPECT_EQ(told->rfind("COULD NOT SAVE", 0), 0u) << *told;
    EXPECT_EQ(c.userLibrary().front().name, "KEPT");
}

TEST_F(Storage, DamagedSettingsSetAsideAreToldAtStart)
{
    shared.reset();
    standard.reset();
    const auto file = SettingsSuite::groupFile();
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << std::string(8192, 'x');
    shared = SettingsSuite::openGroup();
    standard = SettingsSuite::openStandard();
    auto& c = make();
    EXPECT_EQ(c.storageNotice(), std::string(noticeText(Notice::settingsSetAside)));
    bool keptAside = false;
    for (const auto& entry : fs::directory_iterator(file.parent_path()))
        keptAside = keptAside || entry.path().filename().string().starts_with("group.sqlite.damaged-");
    EXPECT_TRUE(keptAside);
}

TEST_F(Storage, SettingsThatCantBeOpenedAreToldAtStart)
{
    shared.reset();
    standard.reset();
    fs::remove_all(folders::config());
    fs::create_directories(folders::config().parent_path());
    std::ofstream(folders::config()) << "a file where the settings folder should be";
    shared = SettingsSuite::openGroup();
    standard = SettingsSuite::openStandard();
    auto& c = make();
    EXPECT_EQ(c.storageNotice(), std::string(noticeText(Notice::settingsUnavailable)));
    EXPECT_FALSE(make().storageNotice() == std::nullopt) << "every start tells it";
}

// A fader moved on a full disk: the sound's own store fails on the settings' writer thread. Told
// once for the drag, as what it is (no save was asked for), and again once it failed anew after
// landing.
TEST_F(Storage, TheSoundsBackgroundStoreOnAFullDiskIsToldOncePerRun)
{
    auto& disk = FullDiskVfs::installed();
    shared = SettingsSuite::openGroup(); // opened on the switchable file system
    auto& c = make();
    const auto soundNotice = [&]
    {
        shared->waitForWrites();
        main.runPending();
        return c.takeStorageNotice();
    };
    disk.full = true;
    c.setParam("vcfFreq", 0.2);
    EXPECT_EQ(soundNotice(), std::string(noticeText(Notice::soundDiskFull)));
    for (int i = 0; i < 5; ++i)
        c.setParam("vcfFreq", 0.3 + 0.1 * i);
    EXPECT_EQ(soundNotice(), std::nullopt) << "a drag on a full disk is told once";
    disk.full = false;
    c.setParam("vcfFreq", 0.5);
    EXPECT_EQ(soundNotice(), std::nullopt);
    disk.full = true;
    c.setParam("vcfFreq", 0.6);
    EXPECT_EQ(soundNotice(), std::string(noticeText(Notice::soundDiskFull))) << "failing again is told again";
    disk.full = false;
    EXPECT_NEAR(c.patch().vcfFreq, 0.6, 1e-9) << "the panel keeps the sound";
}

// A cloud file whose patch name is longer than a file name can be: its local copy gets a shortened
// file name, and nothing tells of a save the player never made.
TEST_F(Storage, AnImportedNameTooLongForAFileIsKeptWithoutANotice)
{
    Patch patch;
    patch.name = std::string(300, 'L');
    ASSERT_EQ(cloud::writeICloudPatch(cloud::containerFolder(home.cloud.string()), "long.q51patch",
                                      *patch.encode()),
              noticeText(Notice::filed));
    auto& c = make();
    c.importFromICloudAsync();
    settle();
    EXPECT_EQ(notice(), std::nullopt);
    ASSERT_EQ(c.userLibrary().size(), 1u);
    const auto file = presets::presetFile(presets::patchesFolderURL(), patch.name);
    EXPECT_LE(file.filename().string().size(), 255u);
    EXPECT_TRUE(fs::exists(file));
    Patch other = patch;
    other.name.back() = 'M';
    EXPECT_NE(presets::presetFile(presets::patchesFolderURL(), other.name), file)
        << "names alike, files apart";
}

// In a process of its own (this program again, run by the test below): `folder` mounted
// read-only, then the start of a controller over settings stored there. Exits 77 when this system
// can't make such a mount (no mount namespace for this user).
TEST(ReadOnlySettingsChild, DISABLED_Start)
{
    const auto folder = folders::config();
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
        ::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
        ::_exit(77);
    auto group = SettingsSuite::openGroup();
    auto own = SettingsSuite::openStandard();
    ASSERT_TRUE(group->isAvailable());
    EXPECT_TRUE(group->isReadOnly());
    ManualMainThread thread;
    WorkerPool pool{1};
    {
        SynthController c(std::make_shared<SynthEngine>(), true, {thread, pool, *group, *own});
        pool.drain();
        c.flushWrites();
        thread.runPending();
        EXPECT_EQ(c.patch().name, "STORED SOUND") << "the stored sound shows";
        EXPECT_EQ(c.takeStorageNotice(), std::string(noticeText(Notice::settingsReadOnly)));
        c.setSaveName("LATER");
        c.saveCurrentPatch();
        c.flushWrites();
        group->waitForWrites();
        thread.runPending();
        EXPECT_EQ(c.takeStorageNotice(), std::string(noticeText(Notice::settingsReadOnly)))
            << "a later save says it again";
    }
    pool.drain();
}

// Settings in a folder that can't be written: the stored sound still shows, the start says the
// settings can't be written (not that something could not be saved), and so does every later save.
TEST_F(Storage, ReadOnlySettingsShowTheStoredSoundAndEverySaveSaysTheyCantBeWritten)
{
    Patch stored;
    stored.name = "STORED SOUND";
    storeText(*shared, SynthController::currentKey, *stored.encode());
    shared->waitForWrites();
    shared.reset();
    standard.reset();
    char filter[] = "--gtest_filter=ReadOnlySettingsChild.DISABLED_Start";
    char disabled[] = "--gtest_also_run_disabled_tests";
    char self[] = "/proc/self/exe";
    char* argv[] = {self, filter, disabled, nullptr};
    pid_t pid = 0;
    ASSERT_EQ(::posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv, environ), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no read-only mount on this system";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the start over read-only settings failed (its output is above)";
    shared = SettingsSuite::openGroup();
    standard = SettingsSuite::openStandard();
}

TEST_F(Storage, AStartWithHealthySettingsTellsNothing)
{
    EXPECT_FALSE(make().storageNotice());
}
} // namespace
} // namespace q51::test
