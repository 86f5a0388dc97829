/*
 * Tests the shared settings suite and the copying of settings from the standard suite into it. The
 * name test checks that the patch-changed notification name starts with the app group identifier
 * and that the shared suite opens under the test home. The reading test gives
 * readSharedCurrentPatch missing, malformed, non-byte, partial and full values. Each migration
 * test gets its own pair of suites in a fresh folder, so migrateDefaults starts from empty state.
 * The last test runs the migration between the process-wide suites.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "TestHome.h"
#include "unit/SharedDefaults.h"

using namespace q51;

namespace
{
Bytes bytesOf(std::string_view s)
{
    return Bytes(s.begin(), s.end());
}

// A standard and a shared suite of their own, in a fresh folder per test.
class MigrationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Numbers each SetUp's folder, so a test never opens suites an earlier test wrote: the
        // first run uses migration-0, the next migration-1.
        static std::atomic<int> counter{0};
        const auto folder = test::testHome() / ("migration-" + std::to_string(counter++));
        standard = std::make_unique<SettingsSuite>(folder / "standard.sqlite");
        shared = std::make_unique<SettingsSuite>(folder / "group.sqlite");
    }

    std::unique_ptr<SettingsSuite> standard, shared;
};
} // namespace

TEST(SharedDefaults, NamesTheGroupAndTheNotification)
{
    EXPECT_TRUE(std::string_view(patchChangedNotificationName).ends_with(".q51.patch.changed"));
    EXPECT_TRUE(std::string_view(patchChangedNotificationName).starts_with(appGroupIdentifier));
    EXPECT_EQ(sharedDefaults().file(), SettingsSuite::groupFile());
    EXPECT_EQ(&sharedDefaults(), &sharedDefaults());
    EXPECT_NE(&sharedDefaults(), &standardDefaults());
    // The process-wide suites land under the test home because TestHome.h sets Q51_HOME before any
    // test runs.
    EXPECT_TRUE(sharedDefaults().file().string().starts_with(test::testHome().string()));
}

TEST(SharedDefaults, ReadsTheCurrentPatchLeniently)
{
    auto& suite = sharedDefaults();
    // Starts with the key absent, so the first check covers the nothing-stored case.
    suite.remove(sharedKeys::current);
    EXPECT_FALSE(readSharedCurrentPatch());

    suite.set(sharedKeys::current, SettingsValue(bytesOf("not json")));
    EXPECT_FALSE(readSharedCurrentPatch());
    suite.set(sharedKeys::current, SettingsValue(bytesOf("[1,2]")));
    EXPECT_FALSE(readSharedCurrentPatch());
    // Valid JSON, but stored as a string rather than bytes, so it is still rejected.
    suite.set(sharedKeys::current, SettingsValue(std::string(R"({"name":"TEXT"})"))); // a string, not bytes
    EXPECT_FALSE(readSharedCurrentPatch());

    suite.set(sharedKeys::current, SettingsValue(bytesOf(R"({"name":"PART","vcfRes":0.9,"envA":"slow"})")));
    auto partial = readSharedCurrentPatch();
    ASSERT_TRUE(partial);
    EXPECT_EQ(partial->name, "PART");
    EXPECT_DOUBLE_EQ(partial->vcfRes, 0.9);
    // Keys that are present override the defaults, and every missing key keeps its Patch{} value.
    EXPECT_DOUBLE_EQ(partial->envA, Patch{}.envA);

    Patch full;
    full.name = "FULL";
    full.dlyOn = 1;
    const auto json = full.encode().value();
    suite.set(sharedKeys::current, SettingsValue(Bytes(json.begin(), json.end())));
    // An encoded Patch reads back equal to the whole original, not just its name.
    EXPECT_EQ(readSharedCurrentPatch(), full);
    // Removed again because this suite is process-wide and later tests share it.
    suite.remove(sharedKeys::current);
}

TEST_F(MigrationTest, CopiesCurrentPatchAndVolumeOnlyWhatIsThere)
{
    standard->set(sharedKeys::current, SettingsValue(bytesOf("{\"name\":\"A\"}")));
    // Stored as an integer, but it must come back as a double 1.0 in the shared suite.
    standard->set(sharedKeys::volume, SettingsValue(std::int64_t(1)));
    migrateDefaults(*standard, *shared);
    EXPECT_EQ(shared->data(sharedKeys::current), bytesOf("{\"name\":\"A\"}"));
    const auto volume = shared->get(sharedKeys::volume);
    ASSERT_TRUE(volume);
    ASSERT_NE(volume->as<double>(), nullptr);
    EXPECT_EQ(*volume->as<double>(), 1.0);
    // Keys absent from the standard suite are not created in the shared one.
    EXPECT_FALSE(shared->contains(sharedKeys::library));
    EXPECT_FALSE(shared->contains(sharedKeys::patterns));

    // The shared suite now has a current patch: later calls copy nothing.
    standard->set(sharedKeys::current, SettingsValue(bytesOf("{\"name\":\"B\"}")));
    standard->set(sharedKeys::library, SettingsValue(bytesOf("[]")));
    // Skipped entirely because the shared suite now has a current patch, so neither B nor the new
    // library is copied.
    migrateDefaults(*standard, *shared);
    EXPECT_EQ(shared->data(sharedKeys::current), bytesOf("{\"name\":\"A\"}"));
    EXPECT_FALSE(shared->contains(sharedKeys::library));
}

TEST_F(MigrationTest, AVolumeThatIsNoNumberIsNotCopied)
{
    standard->set(sharedKeys::current, SettingsValue(bytesOf("{\"name\":\"A\"}")));
    standard->set(sharedKeys::volume, SettingsValue(bytesOf("0.5")));
    migrateDefaults(*standard, *shared);
    EXPECT_TRUE(shared->data(sharedKeys::current));
    // A byte value "0.5" is not a number, so volume is left out rather than written as zero.
    EXPECT_FALSE(shared->contains(sharedKeys::volume)) << "no silent 0 in its place";
}

TEST_F(MigrationTest, CopiesNothingWhenTheSharedSuiteHasALibrary)
{
    shared->set(sharedKeys::library, SettingsValue(bytesOf("[]")));
    standard->set(sharedKeys::current, SettingsValue(bytesOf("{}")));
    standard->set(sharedKeys::patterns, SettingsValue(bytesOf("[]")));
    standard->set(sharedKeys::volume, SettingsValue(0.5));
    // A library already in the shared suite blocks every key, not only the library key.
    migrateDefaults(*standard, *shared);
    EXPECT_FALSE(shared->contains(sharedKeys::current));
    EXPECT_FALSE(shared->contains(sharedKeys::patterns));
    EXPECT_FALSE(shared->contains(sharedKeys::volume));
}

TEST_F(MigrationTest, CopiesOnlyByteValuesAndCopiesAgainWhileNothingLands)
{
    standard->set(sharedKeys::patterns, SettingsValue(bytesOf("[1]")));
    standard->set(sharedKeys::current, SettingsValue(std::string("text, not bytes")));
    // The text value for current is skipped, while the byte value for patterns is still copied.
    migrateDefaults(*standard, *shared);
    EXPECT_FALSE(shared->contains(sharedKeys::current));
    EXPECT_EQ(shared->data(sharedKeys::patterns), bytesOf("[1]"));

    // Neither current nor library landed, so the next call copies again.
    standard->set(sharedKeys::patterns, SettingsValue(bytesOf("[2]")));
    standard->set(sharedKeys::library, SettingsValue(bytesOf("[]")));
    // Runs again because the first call landed neither current nor library, and it overwrites
    // patterns with [2].
    migrateDefaults(*standard, *shared);
    EXPECT_EQ(shared->data(sharedKeys::patterns), bytesOf("[2]"));
    EXPECT_EQ(shared->data(sharedKeys::library), bytesOf("[]"));
}

TEST(SharedDefaults, MigratesBetweenTheProcessSuites)
{
    standardDefaults().set(sharedKeys::library, SettingsValue(bytesOf("[]")));
    sharedDefaults().remove(sharedKeys::current);
    sharedDefaults().remove(sharedKeys::library);
    // Current and library are cleared first, since either one left in the shared suite by an
    // earlier test would block this copy.
    migrateDefaultsToAppGroup();
    EXPECT_EQ(sharedDefaults().data(sharedKeys::library), bytesOf("[]"));
}
