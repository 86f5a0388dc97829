// The panel never waits on another process: a lock another program holds holds up only the writer
// threads, and a pattern import still lands in a slot free on disk.
#include <gtest/gtest.h>

#include <chrono>

#include "ControllerFixture.h"
#include "app/OstrelPatternFile.h"
#include "app/PatternStore.h"
#include "app/RecordMerge.h"
#include "platform/DeferredWriter.h"
#include "platform/FileLock.h"

namespace q51::test
{
namespace
{
std::vector<PatternEvent> oneNote(int key)
{
    return {{0, key, std::nullopt, std::nullopt}};
}

TEST(PanelNeverWaits, ARefreshTakesNoTurnBehindAWriteHeldUpByAnotherProcess)
{
    TestHome home;
    SettingsSuite standard(SettingsSuite::standardFile());
    DeferredWriter writer(std::chrono::milliseconds(0), "test.records");
    PatternStore ours(standard, home.documents(), &writer);
    PatternStore theirs(standard, home.documents()); // another instance, writing at once
    theirs.setSlot(0, 1, oneNote(50));
    theirs.save();

    {
        FileLock elsewhere(recordsLockFile()); // another process's hold, for as long as it likes
        ASSERT_TRUE(elsewhere.locked());
        ours.setSlot(0, 0, oneNote(60));
        ours.save(); // its write now waits for the lock on the writer's thread
        ours.refresh();
        EXPECT_FALSE(writer.idle()) << "the refresh waited for a write that waits on another process";
        EXPECT_TRUE(ours.takenElsewhere(0, 1)) << "what the file holds is known all the same";
        EXPECT_FALSE(ours.takenElsewhere(0, 2));
    }
    writer.flush();
    const PatternStore reread(standard, home.documents());
    EXPECT_TRUE(reread.hasEvents(0, 0));
    EXPECT_TRUE(reread.hasEvents(0, 1));
}

class ImportWhileHeld : public ControllerTest
{
};

TEST_F(ImportWhileHeld, APatternImportLandsInASlotFreeOnDiskWhileAnotherProcessHoldsTheLock)
{
    auto& c = make();
    {
        PatternStore theirs(*standard, home.documents());
        theirs.setSlot(0, 0, oneNote(40));
        theirs.setSlot(0, 1, oneNote(41));
        theirs.save();
    }
    OstrelPatternFile::Pattern pattern;
    pattern.bars = 1;
    pattern.notes.push_back({0, 64, 100, 2});
    FileLock elsewhere(recordsLockFile());
    ASSERT_TRUE(elsewhere.locked());
    c.patterns().setSlot(0, 5, oneNote(70));
    c.patterns().save(); // waiting behind the lock by the time the import comes
    const auto laying = c.layPattern(pattern, 0);
    EXPECT_EQ(laying.slotName(), std::optional<std::string>("P3"));
    EXPECT_EQ(c.patterns().currentSlot(0), 2);
}
} // namespace
} // namespace q51::test
