/*
 * Tests SettingsSuite, the settings store kept as a database file in Q51_HOME's config folder:
 * every value kind round-trips and survives reopening, strict readers refuse other kinds,
 * converting readers follow the stored value, values nested too deep are refused, and connections
 * and processes see each other's writes. The recovery tests check that a file that is no database
 * or has damaged pages is moved aside under a ".damaged-" name, that a blocked folder or a folder
 * in the file's place is left alone, and that a file renamed by another process is followed. Each
 * test runs in an empty home from TempHome; childMain is what a respawned copy of this program
 * runs for the cross-process tests.
 */
#include "platform/SettingsSuite.h"

#include "PlatformTestSupport.h"

#include <csignal>
#include <fstream>

using namespace q51;
using q51::test::TempHome;

namespace
{
// Covers each kind plus edge cases: empty bytes and string, a string with an embedded NUL (the
// length 3 keeps the "b" that a plain C string would drop), the lowest int64, dictionaries nested
// two deep, the empty key and a key holding SQL-like text, which must be stored as just a key.
std::vector<std::pair<std::string, SettingsValue>> sampleEntries()
{
    return {
        {"q51.current", Bytes{'{', '"', 'n', '"', '}'}},
        {"q51.empty", Bytes{}},
        {"q51.volume", 0.75},
        {"q51.negative", -1e-9},
        {"q51.speakerOut", true},
        {"q51.off", false},
        {"q51.keyRoot", 7},
        {"q51.big", std::numeric_limits<std::int64_t>::min()},
        {"q51.keyScale", "Dorian"},
        {"q51.blank", ""},
        {"q51.nul", std::string("a\0b", 3)},
        {"q51.dict", SettingsDictionary{{"q51.patch", Bytes{1, 2}},
                                        {"nested", SettingsDictionary{{"x", 1.5}, {"y", "z"}, {"t", true}}}}},
        {"", 1},
        {"key with 'quotes'; DROP TABLE settings; --", "still a key"},
    };
}

// Child roles: "write" stores 200 keys of its own and rewrites one shared key; "crash" stores 100
// keys and kills itself without closing anything.
int childMain(const std::string& role, const std::string& arg)
{
    // "write": arg names the writer; each of 200 rounds stores arg.i = i and replaces shared with
    // {writer, i}, so whichever child writes last, shared's i ends at 199; exit code 2 or 3 tells
    // which write failed, and 1 an unknown role.
    if (role == "write")
    {
        SettingsSuite suite(SettingsSuite::groupFile());
        for (int i = 0; i < 200; ++i)
        {
            if (!suite.set(arg + "." + std::to_string(i), i)) return 2;
            if (!suite.set("shared", SettingsDictionary{{"writer", arg}, {"i", i}})) return 3;
        }
        return 0;
    }
    if (role == "crash")
    {
        // "crash": SIGKILL skips every destructor, so the suite is never closed; what was stored
        // must already be in the files.
        SettingsSuite suite(SettingsSuite::groupFile());
        for (int i = 0; i < 100; ++i)
            if (!suite.set("kept." + std::to_string(i), Bytes(100, static_cast<std::uint8_t>(i)))) return 2;
        ::kill(::getpid(), SIGKILL);
    }
    return 1;
}
// A namespace-scope initialiser runs before main, so a child started with Q51_TEST_CHILD runs
// childMain and exits before any test; in the test run it just returns 0.
const int childEntry = q51::test::runChildIfAsked(childMain);

class SettingsSuiteTest : public TempHome
{
};

std::vector<std::filesystem::path> damagedFiles(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> found;
    // Any name containing ".damaged-" counts as a file moved aside.
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().find(".damaged-") != std::string::npos)
            found.push_back(entry.path());
    return found;
}
} // namespace

TEST_F(SettingsSuiteTest, SuitesLiveInTheConfigFolderAndAreSeparate)
{
    auto group = SettingsSuite::openGroup();
    auto standard = SettingsSuite::openStandard();
    EXPECT_EQ(group->file(), home / "config" / "group.sqlite");
    EXPECT_EQ(standard->file(), home / "config" / "standard.sqlite");
    ASSERT_TRUE(group->isAvailable());
    ASSERT_TRUE(group->set("q51.volume", 0.5));
    // The two suites use separate files, so a key set in group is absent from standard.
    EXPECT_FALSE(standard->contains("q51.volume"));
    EXPECT_TRUE(std::filesystem::exists(group->file()));
}

TEST_F(SettingsSuiteTest, EveryKindRoundTripsAndSurvivesReopening)
{
    const auto entries = sampleEntries();
    {
        SettingsSuite suite(SettingsSuite::groupFile());
        for (const auto& [key, value] : entries)
            ASSERT_TRUE(suite.set(key, value)) << key;
        for (const auto& [key, value] : entries)
            EXPECT_EQ(suite.get(key), value) << key;
    }
    SettingsSuite reopened(SettingsSuite::groupFile());
    for (const auto& [key, value] : entries)
        EXPECT_EQ(reopened.get(key), value) << key;
    // Fourteen entries with distinct keys, so keys() must list each exactly once, in sorted order.
    const auto keys = reopened.keys();
    EXPECT_EQ(keys.size(), entries.size());
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
}

TEST_F(SettingsSuiteTest, StrictReadersWantTheirKind)
{
    SettingsSuite suite(SettingsSuite::standardFile());
    suite.set("bytes", Bytes{1});
    suite.set("text", "Dorian");
    suite.set("dict", SettingsDictionary{{"a", 1}});
    suite.set("number", 3);
    EXPECT_EQ(suite.data("bytes"), Bytes{1});
    EXPECT_EQ(suite.string("text"), "Dorian");
    EXPECT_EQ(suite.dictionary("dict"), (SettingsDictionary{{"a", 1}}));
    // data() gives bytes only: text, a dictionary, a number and a missing key all read as empty.
    for (const char* key : {"text", "dict", "number", "absent"})
        EXPECT_FALSE(suite.data(key)) << key;
    EXPECT_FALSE(suite.string("number"));
    EXPECT_FALSE(suite.dictionary("bytes"));
}

TEST_F(SettingsSuiteTest, ConvertingReadersFollowTheStoredValue)
{
    SettingsSuite suite(SettingsSuite::standardFile());
    suite.set("int", 5);
    suite.set("double", 0.9);
    suite.set("bool", true);
    suite.set("string", "yes");
    EXPECT_DOUBLE_EQ(suite.doubleValue("int"), 5.0);
    // 0.9 read as an integer gives 0, yet read as a bool gives true, so boolValue does not go
    // through the integer reading.
    EXPECT_EQ(suite.integerValue("double"), 0);
    EXPECT_TRUE(suite.boolValue("double"));
    EXPECT_DOUBLE_EQ(suite.doubleValue("bool"), 1.0);
    EXPECT_TRUE(suite.boolValue("string"));
    EXPECT_DOUBLE_EQ(suite.doubleValue("absent"), 0.0);
    EXPECT_EQ(suite.integerValue("absent"), 0);
    EXPECT_FALSE(suite.boolValue("absent"));
}

TEST_F(SettingsSuiteTest, OverwriteRemoveAndContains)
{
    SettingsSuite suite(SettingsSuite::standardFile());
    EXPECT_FALSE(suite.contains("q51.keyScale"));
    EXPECT_TRUE(suite.set("q51.keyScale", "Major"));
    EXPECT_TRUE(suite.set("q51.keyScale", 4)); // a new kind replaces the old value whole
    EXPECT_EQ(suite.get("q51.keyScale"), SettingsValue(4));
    EXPECT_TRUE(suite.contains("q51.keyScale"));
    EXPECT_TRUE(suite.remove("q51.keyScale"));
    EXPECT_FALSE(suite.contains("q51.keyScale"));
    EXPECT_FALSE(suite.get("q51.keyScale"));
    EXPECT_TRUE(suite.remove("q51.keyScale")); // removing what isn't there is fine
}

TEST_F(SettingsSuiteTest, AValueNestedTooDeepIsRefusedWhole)
{
    SettingsValue deep = 1;
    // Runs maxSettingsNesting + 1 times, wrapping the 1 in one dictionary more than the limit
    // allows.
    for (int i = 0; i <= maxSettingsNesting; ++i)
        deep = SettingsDictionary{{"d", deep}};
    SettingsSuite suite(SettingsSuite::standardFile());
    suite.set("deep", 1);
    EXPECT_FALSE(suite.set("deep", deep));
    // The refused write leaves the earlier value untouched.
    EXPECT_EQ(suite.get("deep"), SettingsValue(1));
}

TEST_F(SettingsSuiteTest, TwoConnectionsSeeEachOthersWritesAtOnce)
{
    SettingsSuite a(SettingsSuite::groupFile());
    SettingsSuite b(SettingsSuite::groupFile());
    for (int i = 0; i < 20; ++i)
    {
        ASSERT_TRUE(a.set("q51.current", Bytes{static_cast<std::uint8_t>(i)}));
        // Read through the other connection right after the write, with neither connection closed
        // in between.
        EXPECT_EQ(b.data("q51.current"), Bytes{static_cast<std::uint8_t>(i)});
    }
    b.remove("q51.current");
    EXPECT_FALSE(a.contains("q51.current"));
}

TEST_F(SettingsSuiteTest, ProcessesWritingAtOnceLoseNothing)
{
    SettingsSuite suite(SettingsSuite::groupFile());
    ASSERT_TRUE(suite.isAvailable());
    std::vector<pid_t> children;
    for (const char* name : {"one", "two", "three"})
        children.push_back(q51::test::spawnChild("write", name));
    // Read while they write: the shared value is always one whole dictionary.
    for (int i = 0; i < 200; ++i)
    {
        auto shared = suite.get("shared");
        ASSERT_TRUE(!shared || shared->as<SettingsDictionary>());
    }
    for (auto pid : children)
        EXPECT_EQ(q51::test::waitChild(pid), 0);
    for (const char* name : {"one", "two", "three"})
        for (int i = 0; i < 200; ++i)
            EXPECT_EQ(suite.get(std::string(name) + "." + std::to_string(i)), SettingsValue(i)) << name << i;
    const auto shared = suite.dictionary("shared");
    ASSERT_TRUE(shared);
    // Each child ends on i = 199, so this holds whichever child wrote last.
    EXPECT_EQ(shared->at("i"), SettingsValue(199));
}

TEST_F(SettingsSuiteTest, AKilledWriterLosesNothingItStored)
{
    // waitChild gives -1 for a child that died of a signal rather than exiting.
    EXPECT_EQ(q51::test::waitChild(q51::test::spawnChild("crash")), -1); // died of its signal
    SettingsSuite suite(SettingsSuite::groupFile());
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(suite.data("kept." + std::to_string(i)), Bytes(100, static_cast<std::uint8_t>(i))) << i;
}

TEST_F(SettingsSuiteTest, AFileThatIsNoDatabaseIsMovedAsideAndTheSuiteStartsEmpty)
{
    const auto file = SettingsSuite::groupFile();
    std::filesystem::create_directories(file.parent_path());
    // 8192 'x' bytes, which cannot pass as a database file.
    const std::string garbage(8192, 'x');
    q51::test::writeFile(file, garbage);
    SettingsSuite suite(file);
    EXPECT_TRUE(suite.isAvailable());
    EXPECT_TRUE(suite.keys().empty());
    EXPECT_TRUE(suite.set("q51.volume", 1.0));
    EXPECT_EQ(suite.get("q51.volume"), SettingsValue(1.0));
    const auto moved = damagedFiles(file.parent_path());
    ASSERT_EQ(moved.size(), 1u);
    // Exactly one file moved aside, holding the garbage unchanged.
    EXPECT_EQ(q51::test::readFile(moved[0]), garbage); // kept as it was, for whoever wants it
}

TEST_F(SettingsSuiteTest, ADatabaseWithDamagedPagesIsMovedAside)
{
    const auto file = SettingsSuite::groupFile();
    {
        SettingsSuite suite(file);
        // 300 values of 200 bytes make a file past 16384 bytes, so the block scribbled on below
        // lies inside it.
        for (int i = 0; i < 300; ++i)
            suite.set("key." + std::to_string(i), Bytes(200, 7));
    } // the last connection checkpoints the log into the file
    const auto size = std::filesystem::file_size(file);
    ASSERT_GT(size, 16384u);
    {
        std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
        // Overwrites 4000 bytes with 0xa5, starting 8 bytes into the file's second 4096-byte block
        // and leaving the first block intact.
        f.seekp(4096 + 8);
        const std::string scribble(4000, '\xa5');
        f.write(scribble.data(), static_cast<std::streamsize>(scribble.size()));
    }
    SettingsSuite suite(file);
    EXPECT_TRUE(suite.isAvailable());
    EXPECT_TRUE(suite.set("after", 1));
    EXPECT_EQ(suite.get("after"), SettingsValue(1));
    // The damaged file was moved aside once, and the suite carried on with a fresh one.
    EXPECT_EQ(damagedFiles(file.parent_path()).size(), 1u);
}

TEST_F(SettingsSuiteTest, AnUnwritableFolderDropsWritesAndReadsNothingUntilItWorks)
{
    // The config folder's place is taken by a plain file, so nothing can be made inside it
    // (a permission test would pass as root).
    const auto blocker = home / "config";
    // writeFile makes "config.part" and renames it onto the config path, so a plain file takes the
    // folder's place.
    q51::test::writeFile(blocker, "not a folder");
    SettingsSuite suite(SettingsSuite::groupFile());
    EXPECT_FALSE(suite.isAvailable());
    EXPECT_FALSE(suite.set("q51.volume", 1.0));
    EXPECT_FALSE(suite.get("q51.volume"));
    EXPECT_FALSE(suite.contains("q51.volume"));
    EXPECT_TRUE(suite.keys().empty());
    EXPECT_FALSE(suite.remove("q51.volume"));
    // The blocking file is left as it was.
    EXPECT_EQ(q51::test::readFile(blocker), "not a folder");

    std::filesystem::remove(blocker);
    EXPECT_TRUE(suite.set("q51.volume", 1.0)); // the next call opens it
    EXPECT_EQ(suite.get("q51.volume"), SettingsValue(1.0));
}

TEST_F(SettingsSuiteTest, AFolderInPlaceOfTheFileIsLeftAlone)
{
    const auto file = SettingsSuite::groupFile();
    // Making "inside" turns the database path itself into a folder.
    std::filesystem::create_directories(file / "inside");
    SettingsSuite suite(file);
    EXPECT_FALSE(suite.isAvailable());
    EXPECT_FALSE(suite.set("a", 1));
    EXPECT_TRUE(std::filesystem::is_directory(file / "inside"));
    // A folder is not treated as a damaged file: nothing is renamed.
    EXPECT_TRUE(damagedFiles(file.parent_path()).empty());
}

TEST_F(SettingsSuiteTest, AFileMovedAsideByAnotherProcessIsFollowed)
{
    // Another process found the file damaged and renamed it while we had it open: our writes must
    // go to the new file, not to the renamed one.
    const auto file = SettingsSuite::groupFile();
    SettingsSuite ours(file);
    ASSERT_TRUE(ours.set("before", 1));
    // Renames the file and removes its "-wal" and "-shm" companions, leaving no file at the old
    // path for theirs to open.
    std::filesystem::rename(file, file.string() + ".damaged-x");
    std::filesystem::remove(file.string() + "-wal");
    std::filesystem::remove(file.string() + "-shm");
    SettingsSuite theirs(file);
    ASSERT_TRUE(theirs.set("fresh", 1));
    // ours must land this write in the new file, so theirs reads it back.
    EXPECT_TRUE(ours.set("after", 2));
    EXPECT_EQ(theirs.get("after"), SettingsValue(2));
}
