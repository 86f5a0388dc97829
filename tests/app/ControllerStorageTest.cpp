// What the player is told when a store does not reach the disk, and what stays meanwhile.
#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>

#include "ControllerFixture.h"
#include "app/FileIO.h"
#include "app/Notices.h"
#include "platform/Folders.h"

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
        {
            FileWriteFault fault(c.error);
            record(0, 60);
            EXPECT_EQ(notice(), std::string(c.told)) << c.error;
        }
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
    {
        FileWriteFault fault(ENOSPC);
        c.setSaveName("FULL");
        c.saveCurrentPatch();
        EXPECT_EQ(notice(), std::string(noticeText(Notice::diskFull)));
    }
    ASSERT_FALSE(c.userLibrary().empty());
    EXPECT_EQ(c.userLibrary().front().name, "FULL");
    EXPECT_FALSE(fs::exists(home.patches() / "FULL.q51patch"));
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

TEST_F(Storage, AStartWithHealthySettingsTellsNothing)
{
    EXPECT_FALSE(make().storageNotice());
}
} // namespace
} // namespace q51::test
