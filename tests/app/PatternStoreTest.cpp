/*
 * Exercises PatternStore over real files in a per-test folder. Slots of events, keyed by part and
 * slot number, are saved as JSON documents, read back, moved from bare part keys to slot keys, and
 * kept aside when damaged. The current slot and the link flags come from a settings suite. The
 * fixture points Q51_HOME at a fresh folder and builds stores on demand, so a test can write
 * documents or settings first and then construct a store to see how loading reacts.
 */
#include "app/PatternStore.h"

#include "core/JSONText.h"
#include "platform/SettingsSuite.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace q51
{
namespace
{
namespace fs = std::filesystem;

std::string slurp(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void spit(const fs::path& file, const std::string& text)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
}

// Compares documents by structure so key order and spacing don't matter; text that fails to parse
// becomes a null json value.
nlohmann::json parsed(const std::string& text)
{
    return jsontext::parse(text).value_or(nlohmann::json());
}

// A fresh home for each test: documents folder and standard suite inside the build tree.
class PatternStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process id and a counter shared by all tests keep folders apart when several test
        // processes run at once.
        static std::atomic<int> counter{0};
        const char* base = std::getenv("Q51_TEST_TMP");
        home = fs::path(base ? base : fs::temp_directory_path().string()) /
               ("pattern-store-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        // Clears anything left under the same name by an earlier run that stopped midway.
        fs::remove_all(home);
        fs::create_directories(home);
        ::setenv("Q51_HOME", home.c_str(), 1);
        documents = home / "documents";
        // The standard suite lives under home, so settings written in one test never reach
        // another.
        standard = std::make_unique<SettingsSuite>(home / "config" / "standard.sqlite");
    }

    void TearDown() override
    {
        // Destroys the settings suite before its folder is removed from under it.
        standard.reset();
        fs::remove_all(home);
    }

    // A store reads its files and settings when it is built, so tests write documents or settings
    // first and call this afterwards.
    std::unique_ptr<PatternStore> makeStore() { return std::make_unique<PatternStore>(*standard, documents); }

    void writeDocument(const char* name, const std::string& text)
    {
        fs::create_directories(documents);
        spit(documents / name, text);
    }

    std::vector<fs::path> documentFiles() const
    {
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(documents))
            files.push_back(entry.path().filename());
        // Sorted by name, so tests can pick the kept copy of a damaged file by its position.
        std::sort(files.begin(), files.end());
        return files;
    }

    fs::path home;
    fs::path documents;
    std::unique_ptr<SettingsSuite> standard;
};

TEST_F(PatternStoreTest, StartsEmptyWithoutFilesOrSettings)
{
    auto store = makeStore();
    EXPECT_TRUE(store->patterns().empty());
    EXPECT_TRUE(store->patternBars().empty());
    EXPECT_TRUE(store->filledSlots(0).empty());
    EXPECT_EQ(store->currentSlot(0), 0);
    EXPECT_EQ(store->barCount(0), 1);
    EXPECT_FALSE(store->isLinked(0));
    EXPECT_EQ(store->nextFilledSlot(0, 0), std::nullopt);
    // Building a store creates no folder; only a save does.
    EXPECT_FALSE(fs::exists(documents)); // nothing written until a save
    EXPECT_EQ(store->patternsURL(), documents / "q51-patterns.json");
    EXPECT_EQ(store->barsURL(), documents / "q51-patternBars.json");
}

TEST_F(PatternStoreTest, SlotKeys)
{
    EXPECT_EQ(PatternStore::partKey(0), "0");
    EXPECT_EQ(PatternStore::slotKey(0, 3), "0_3");
    EXPECT_EQ(PatternStore::slotKey(12, 7), "12_7");
}

TEST_F(PatternStoreTest, SaveAndLoadRoundTrip)
{
    {
        auto store = makeStore();
        // Events without a velocity or length leave those keys out of the JSON, as the expected
        // text below shows.
        store->setSlot(0, 0, {{0, 36, 0.5f, 2}, {8, 43, std::nullopt, std::nullopt}});
        store->setSlot(0, 2, {{4, 60, 0.1f, 4}}, 2);
        // An empty list is written as [] but does not count as a filled slot, so filledSlots later
        // lists only 0 and 2.
        store->setSlot(0, 5, {});
        store->save();
    }
    EXPECT_EQ(parsed(slurp(documents / "q51-patterns.json")),
              parsed(R"({"0_0":[{"step":0,"pad":36,"velocity":0.5,"len":2},{"step":8,"pad":43}],)"
                     R"("0_2":[{"step":4,"pad":60,"velocity":0.1,"len":4}],"0_5":[]})"));
    // Only slots given an explicit bar count appear in the bars file.
    EXPECT_EQ(slurp(documents / "q51-patternBars.json"), R"({"0_2":2})");
    // A float level is written in its shortest form, not as the double next to it.
    EXPECT_NE(slurp(documents / "q51-patterns.json").find("\"velocity\":0.1}"), std::string::npos);

    auto reloaded = makeStore();
    EXPECT_EQ(reloaded->patterns().at("0_0"),
              (std::vector<PatternEvent>{{0, 36, 0.5f, 2}, {8, 43, std::nullopt, std::nullopt}}));
    EXPECT_EQ(reloaded->patterns().at("0_2"), (std::vector<PatternEvent>{{4, 60, 0.1f, 4}}));
    EXPECT_EQ(reloaded->patterns().at("0_5"), std::vector<PatternEvent>{});
    EXPECT_EQ(reloaded->patternBars(), (PatternBarMap{{"0_2", 2}}));
    EXPECT_EQ(reloaded->filledSlots(0), (std::vector<int>{0, 2}));
}

TEST_F(PatternStoreTest, SavesLeaveNoTemporaryFiles)
{
    auto store = makeStore();
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_TRUE(store->addEvent(0, 0, {i, 60 + i, std::nullopt, std::nullopt}));
        store->save();
    }
    // Exactly three files after five saves means no save left anything behind; the slots' times
    // file sits beside the two maps.
    EXPECT_EQ(documentFiles(),
              (std::vector<fs::path>{"q51-patternBars.json", "q51-patternTimes.json", "q51-patterns.json"}));
    EXPECT_EQ(makeStore()->patterns().at("0_0").size(), 5u);
}

TEST_F(PatternStoreTest, NullAndIntegralNumbersRead)
{
    // A step of 2.0 passes as an integer, null reads as absent, and unknown keys are dropped.
    writeDocument("q51-patterns.json",
                  R"({"0_1":[{"step":2.0,"pad":40,"velocity":null,"len":null,"extra":"ignored"}]})");
    auto store = makeStore();
    EXPECT_EQ(store->patterns().at("0_1"), (std::vector<PatternEvent>{{2, 40, std::nullopt, std::nullopt}}));
    store->save();
    // Written compact with keys sorted, so pad comes before step.
    EXPECT_EQ(slurp(documents / "q51-patterns.json"), R"({"0_1":[{"pad":40,"step":2}]})");
}

TEST_F(PatternStoreTest, OlderKeysBecomeSlotZero)
{
    // A bare part key is the older form and loads as slot 0 of that part, in both files.
    writeDocument("q51-patterns.json", R"({"0":[{"step":2,"pad":40}],"1":[{"step":3,"pad":41}]})");
    writeDocument("q51-patternBars.json", R"({"0":3,"1_4":2})");
    auto store = makeStore();
    EXPECT_EQ(store->patterns(), (PatternMap{{"0_0", {{2, 40, std::nullopt, std::nullopt}}},
                                             {"1_0", {{3, 41, std::nullopt, std::nullopt}}}}));
    EXPECT_EQ(store->patternBars(), (PatternBarMap{{"0_0", 3}, {"1_4", 2}}));
    store->save();
    EXPECT_EQ(parsed(slurp(documents / "q51-patterns.json")),
              parsed(R"({"0_0":[{"step":2,"pad":40}],"1_0":[{"step":3,"pad":41}]})"));
}

TEST_F(PatternStoreTest, SlotFormWinsOverAnOlderKeyForTheSameSlot)
{
    // Both keys name slot 0 of part 0, and the slot form wins whatever its place in the file.
    writeDocument("q51-patterns.json", R"({"0_0":[{"step":1,"pad":50}],"0":[{"step":2,"pad":40}]})");
    writeDocument("q51-patternBars.json", R"({"0":3,"0_0":2})");
    auto store = makeStore();
    EXPECT_EQ(store->patterns().at("0_0"), (std::vector<PatternEvent>{{1, 50, std::nullopt, std::nullopt}}));
    EXPECT_EQ(store->patternBars().at("0_0"), 2);
}

// Files that can't be used leave their map empty and are kept aside before the next save
// replaces them, so what they held is never lost.
TEST_F(PatternStoreTest, DamagedFilesLoadNothingAndAreKept)
{
    // Each row breaks one rule, and a single bad event empties the whole map rather than dropping
    // just that event.
    const struct
    {
        const char* what;
        std::string patterns;
    } cases[] = {
        {"one event lacks pad", R"({"0_0":[{"step":1,"pad":50}],"0_1":[{"step":2}]})"},
        {"step not an integer", R"({"0_0":[{"step":1.5,"pad":50}]})"},
        {"velocity a string", R"({"0_0":[{"step":1,"pad":50,"velocity":"loud"}]})"},
        {"velocity beyond a float", R"({"0_0":[{"step":1,"pad":50,"velocity":1e300}]})"},
        {"len not an integer", R"({"0_0":[{"step":1,"pad":50,"len":true}]})"},
        {"step beyond 64 bits", R"({"0_0":[{"step":18446744073709551615,"pad":50}]})"},
        {"list is an object", R"({"0_0":{"step":1,"pad":50}})"},
        {"event is a number", R"({"0_0":[3]})"},
        {"top level is a list", R"([{"step":1,"pad":50}])"},
        {"cut short", R"({"0_0":[{"step":1,"pad":)"},
        {"not JSON", std::string("\x00\xFF garbage", 11)},
        {"deeply nested", std::string(100000, '[')},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Cleared for each row so kept copies from earlier rows don't change the file count.
        fs::remove_all(documents);
        writeDocument("q51-patterns.json", c.patterns);
        writeDocument("q51-patternBars.json", R"({"0_0":4})");
        auto store = makeStore();
        EXPECT_TRUE(store->patterns().empty());
        EXPECT_EQ(store->patternBars(), (PatternBarMap{{"0_0", 4}}));  // the other file still loads
        EXPECT_EQ(slurp(documents / "q51-patterns.json"), c.patterns); // loading never writes

        store->setSlot(0, 3, {{0, 60, std::nullopt, std::nullopt}});
        store->save();
        const auto files = documentFiles();
        ASSERT_EQ(files.size(), 4u); // the bars, the slots' times, the patterns and the one kept
        // Sorted by name, the bars file (capital B) comes before the times file (capital T), then
        // the patterns file, then its longer-named kept copy at index 3.
        EXPECT_EQ(files[3].string().rfind("q51-patterns.json.damaged-", 0), 0u) << files[3];
        EXPECT_EQ(slurp(documents / files[3]), c.patterns);
        // The new save holds only slot 3.
        EXPECT_EQ(makeStore()->patterns().size(), 1u);

        store->save(); // the next save only replaces the new file
        EXPECT_EQ(documentFiles().size(), 4u);
    }
}

TEST_F(PatternStoreTest, DamagedBarsFileIsKeptToo)
{
    writeDocument("q51-patterns.json", R"({"0_0":[{"step":1,"pad":50}]})");
    writeDocument("q51-patternBars.json", R"({"0_0":"two"})");
    auto store = makeStore();
    EXPECT_EQ(store->patterns().size(), 1u);
    EXPECT_TRUE(store->patternBars().empty());
    store->save();
    const auto files = documentFiles();
    ASSERT_EQ(files.size(), 4u);
    // Here the kept copy sorts right after the bars file it came from, at index 1, and the bars
    // file itself is rewritten as an empty object.
    EXPECT_EQ(slurp(documents / files[1]), R"({"0_0":"two"})");
    EXPECT_EQ(slurp(documents / "q51-patternBars.json"), "{}");
}

TEST_F(PatternStoreTest, FolderInPlaceOfAFileIsKept)
{
    // A folder with content stands where the patterns file goes: loading finds nothing, and the
    // save still writes the file, leaving the folder as the fourth entry.
    fs::create_directories(documents / "q51-patterns.json" / "inside");
    auto store = makeStore();
    EXPECT_TRUE(store->patterns().empty());
    store->setSlot(0, 0, {{0, 60, std::nullopt, std::nullopt}});
    store->save();
    EXPECT_EQ(makeStore()->patterns().size(), 1u);
    EXPECT_EQ(documentFiles().size(), 4u);
}

TEST_F(PatternStoreTest, UnwritableFolderKeepsTheMapsInMemory)
{
    fs::create_directories(home);
    // A plain file stands where the documents folder must be, so the save cannot create the
    // folder.
    spit(documents, "a file where the folder should be");
    auto store = makeStore();
    store->setSlot(0, 1, {{0, 60, 0.25f, std::nullopt}}, 1);
    store->save(); // fails quietly
    EXPECT_EQ(store->patterns().at("0_1").size(), 1u);
    EXPECT_EQ(store->patternBars().at("0_1"), 1);
    EXPECT_TRUE(store->hasEvents(0, 1));
    EXPECT_EQ(slurp(documents), "a file where the folder should be");

    // Once the path is clear, the next save writes what memory held all along.
    fs::remove(documents);
    store->save();
    EXPECT_EQ(makeStore()->patterns().at("0_1"), (std::vector<PatternEvent>{{0, 60, 0.25f, std::nullopt}}));
}

TEST_F(PatternStoreTest, LoadAgainLeavesMapsWhenFilesAreGone)
{
    auto store = makeStore();
    store->setSlot(0, 0, {{0, 60, std::nullopt, std::nullopt}});
    store->load(); // no files: nothing changes
    EXPECT_EQ(store->patterns().size(), 1u);
}

TEST_F(PatternStoreTest, CurrentSlotIsClampedAndStored)
{
    // Stored per part in a dictionary keyed by part number. Values clamp to 0..7, so 12 gives 7
    // and -3 gives 0, while a double, a string or an absent part yields 0.
    const struct
    {
        SettingsDictionary stored;
        int slot;
    } cases[] = {
        {{{"0", SettingsValue(12)}}, 7},
        {{{"0", SettingsValue(-3)}}, 0},
        {{{"0", SettingsValue(5)}, {"1", SettingsValue(2)}}, 5},
        {{{"0", SettingsValue(5)}, {"1", SettingsValue("2")}}, 0}, // one wrong kind drops them all
        {{{"0", SettingsValue(5.0)}}, 0},
        {{{"1", SettingsValue(4)}}, 0},
    };
    for (const auto& c : cases)
    {
        ASSERT_TRUE(standard->set(PatternStore::slotsDefaultsKey, SettingsValue(c.stored)));
        EXPECT_EQ(makeStore()->currentSlot(0), c.slot);
    }

    standard->set(PatternStore::slotsDefaultsKey, SettingsValue(SettingsDictionary{{"3", SettingsValue(1)}}));
    auto store = makeStore();
    // Arguments are slot, then part. The 9 clamps to 7 and is written back beside part 3's entry,
    // which stays.
    store->setCurrentSlot(9, 0);
    EXPECT_EQ(store->currentSlot(0), 7);
    EXPECT_EQ(standard->dictionary(PatternStore::slotsDefaultsKey),
              (SettingsDictionary{{"0", SettingsValue(7)}, {"3", SettingsValue(1)}}));
    store->setCurrentSlot(-1, 0);
    EXPECT_EQ(makeStore()->currentSlot(0), 0);
    // Part 3's stored 1 outlived the writes made for part 0.
    EXPECT_EQ(makeStore()->currentSlot(3), 1);
}

TEST_F(PatternStoreTest, LinkFlagsAreReadOnce)
{
    // As with slots, any entry that is not a boolean drops the whole dictionary, and a stored
    // value that is not a dictionary reads as unlinked.
    const struct
    {
        std::optional<SettingsValue> stored;
        bool linked;
    } cases[] = {
        {std::nullopt, false},
        {SettingsValue(SettingsDictionary{{"0", SettingsValue(true)}}), true},
        {SettingsValue(SettingsDictionary{{"0", SettingsValue(false)}}), false},
        {SettingsValue(SettingsDictionary{{"0", SettingsValue(true)}, {"1", SettingsValue(1)}}), false},
        {SettingsValue(SettingsDictionary{{"1", SettingsValue(true)}}), false},
        {SettingsValue(true), false},
    };
    for (const auto& c : cases)
    {
        if (c.stored)
            standard->set(PatternStore::linkDefaultsKey, *c.stored);
        else
            standard->remove(PatternStore::linkDefaultsKey);
        EXPECT_EQ(makeStore()->isLinked(0), c.linked);
    }
}

TEST_F(PatternStoreTest, BarCount)
{
    const auto at = [](std::int64_t step) { return PatternEvent{step, 60, std::nullopt, std::nullopt}; };
    // A stored count wins and clamps to 1..8, so 9 gives 8 and both 0 and -5 give 1. Without one,
    // the count is the highest step divided by 16, plus one, capped at 8 and raised to at least 1.
    // Step 111 gives 6 + 1 = 7, step 112 gives 8, step 500 stays at 8, and step -40 gives 1.
    const struct
    {
        std::vector<PatternEvent> events;
        std::optional<std::int64_t> stored;
        int bars;
    } cases[] = {
        {{}, std::nullopt, 1},
        {{at(3)}, 0, 1},
        {{at(3)}, 9, 8},
        {{at(3)}, -5, 1},
        {{}, 4, 4},
        {{at(15)}, std::nullopt, 1},
        {{at(16)}, std::nullopt, 2},
        {{at(111), at(2)}, std::nullopt, 7},
        {{at(0), at(112)}, std::nullopt, 8},
        {{at(500)}, std::nullopt, 8},
        {{at(-40)}, std::nullopt, 1},
        {{at(200)}, 2, 2},
    };
    for (const auto& c : cases)
    {
        auto store = makeStore();
        // barCount reads the part's current slot, so slot 3 is made current before it is filled.
        store->setCurrentSlot(3, 0);
        store->setSlot(0, 3, c.events, c.stored);
        EXPECT_EQ(store->barCount(0), c.bars) << c.events.size() << " " << c.stored.value_or(-99);
    }
}

TEST_F(PatternStoreTest, NextFilledSlotWraps)
{
    auto store = makeStore();
    const PatternEvent note{0, 60, std::nullopt, std::nullopt};
    store->setSlot(0, 1, {note});
    store->setSlot(0, 4, {note});
    store->setSlot(0, 6, {}); // an empty list is an empty slot
    store->setSlot(1, 2, {note});
    // Each pair is a start slot and the expected next filled slot. The search runs past the start
    // and wraps, so after 4 comes 1, and starting from the unfilled 6 or 7 also lands on 1. Part
    // 1's slot 2 is never reached.
    const std::pair<int, int> cases[] = {{1, 4}, {4, 1}, {6, 1}, {7, 1}, {0, 1}};
    for (const auto& [after, next] : cases)
        EXPECT_EQ(store->nextFilledSlot(0, after), next) << after;
    EXPECT_EQ(store->filledSlots(0), (std::vector<int>{1, 4}));
    EXPECT_FALSE(store->hasEvents(0, 6));

    store->removeSlot(0, 1);
    store->removeSlot(0, 4);
    store->setSlot(0, 3, {note});
    // With one filled slot, the search wraps all the way round to the start itself.
    EXPECT_EQ(store->nextFilledSlot(0, 3), 3);
    // A part with no filled slots gives nothing.
    EXPECT_EQ(store->nextFilledSlot(2, 0), std::nullopt);
}

TEST_F(PatternStoreTest, ObserversHearChanges)
{
    writeDocument("q51-patterns.json", R"({"0_0":[{"step":1,"pad":50}]})");
    auto store = makeStore();
    int heard = 0;
    // The returned handle keeps the observer subscribed, and resetting it stops further calls.
    auto subscription = store->changes.subscribe([&] { ++heard; });
    store->setCurrentSlot(2, 0);
    EXPECT_EQ(heard, 1);
    store->load(); // one file present: one change
    EXPECT_EQ(heard, 2);
    store->setSlot(0, 1, {});
    EXPECT_EQ(heard, 3);
    subscription.reset();
    store->setCurrentSlot(1, 0);
    EXPECT_EQ(heard, 3);
}

// Each write tells once; one that changes nothing tells nothing.
TEST_F(PatternStoreTest, EventsAreAddedOnceAndTakeTheirLength)
{
    auto store = makeStore();
    int heard = 0;
    auto subscription = store->changes.subscribe([&] { ++heard; });
    const PatternEvent note{4, 60, 0.5f, std::nullopt};

    // setEventLength finds the event by step and key and fails when either doesn't match.
    EXPECT_FALSE(store->setEventLength(0, 2, 4, 60, 3)) << "no slot yet";
    EXPECT_TRUE(store->patterns().empty()) << "a length for nothing leaves no empty slot behind";
    EXPECT_TRUE(store->addEvent(0, 2, note));
    EXPECT_FALSE(store->addEvent(0, 2, {4, 60, 1.0f, 2})) << "that step already holds that key";
    EXPECT_TRUE(store->addEvent(0, 2, {4, 62, std::nullopt, std::nullopt}));
    // Only the two successful adds were heard; the failed length and the duplicate add told
    // nothing.
    EXPECT_EQ(heard, 2);

    EXPECT_FALSE(store->setEventLength(0, 2, 5, 60, 3));
    EXPECT_TRUE(store->setEventLength(0, 2, 4, 60, 3));
    EXPECT_EQ(heard, 3);
    EXPECT_EQ(store->patterns().at("0_2"),
              (std::vector<PatternEvent>{{4, 60, 0.5f, 3}, {4, 62, std::nullopt, std::nullopt}}));

    // Each of these three calls tells once, which brings the count to 6. Setting the slot again
    // without a count drops the stored one.
    store->setSlot(0, 2, {note}, 4);
    store->setSlot(0, 2, {note});
    EXPECT_TRUE(store->patternBars().empty()) << "no count given: the count follows the events";
    store->removeSlot(0, 2);
    EXPECT_TRUE(store->patterns().empty());
    EXPECT_EQ(heard, 6);
}

} // namespace
} // namespace q51
