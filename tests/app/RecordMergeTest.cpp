/*
 * Tests the merge rules that combine this instance's records with what another instance stored.
 * mergeRecord merges three maps per key: ours now, ours as of our last write, and the stored
 * record, with a predicate that decides for each key whether their change is the later one.
 * mergeLibrary does the same for patch lists, using a log of how and when each name was saved,
 * deleted or imported by this side, and the deletions made by the other side. writeMergedRecord
 * reads the stored record, merges only when it differs from what was remembered at the last write,
 * writes, and updates RecordMemory only when the write succeeds.
 */
#include "app/RecordMerge.h"
#include "app/PatchLibrary.h"
#include "app/PatternMemories.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace q51
{
namespace
{
using Map = std::map<std::string, int>;

// One row of the table: ours now, ours as at our last write, what the record now holds, the
// predicate's answer for every key, and the expected result.
struct MergeCase
{
    const char* what;
    Map ours, oursBefore, stored;
    bool theirsNewer;
    Map merged;
};

TEST(RecordMerge, EachEntryKeepsTheChangeThatWasMade)
{
    // Worked row "both changed": a goes from 1 to 2 here and from 1 to 3 there, so the predicate
    // alone picks 2 or 3.
    const std::vector<MergeCase> cases = {
        {"nobody changed anything", {{"a", 1}}, {{"a", 1}}, {{"a", 1}}, false, {{"a", 1}}},
        {"we changed one, they another",
         {{"a", 2}, {"b", 1}},
         {{"a", 1}, {"b", 1}},
         {{"a", 1}, {"b", 5}},
         false,
         {{"a", 2}, {"b", 5}}},
        {"they added one we never saw",
         {{"a", 2}},
         {{"a", 1}},
         {{"a", 1}, {"c", 3}},
         false,
         {{"a", 2}, {"c", 3}}},
        {"we removed one", {}, {{"a", 1}}, {{"a", 1}}, false, {}},
        {"they removed one we kept unchanged", {{"a", 1}}, {{"a", 1}}, {}, false, {}},
        {"both changed, ours later", {{"a", 2}}, {{"a", 1}}, {{"a", 3}}, false, {{"a", 2}}},
        {"both changed, theirs later", {{"a", 2}}, {{"a", 1}}, {{"a", 3}}, true, {{"a", 3}}},
        {"we removed what they changed later", {}, {{"a", 1}}, {{"a", 3}}, true, {{"a", 3}}},
        // Their change landed after ours was made but before we wrote an earlier change of ours,
        // which took it in: it is still the later one.
        {"they changed later, seen at our last write", {{"a", 1}}, {{"a", 9}}, {{"a", 3}}, true, {{"a", 3}}},
        {"they changed earlier, seen at our last write",
         {{"a", 1}},
         {{"a", 9}},
         {{"a", 3}},
         false,
         {{"a", 1}}},
    };
    // The predicate ignores the key and returns the row's flag for each one.
    for (const auto& c : cases)
        EXPECT_EQ(
            mergeRecord(c.ours, c.oursBefore, c.stored, [&](const std::string&) { return c.theirsNewer; }),
            c.merged)
            << c.what;
}

// envA defaults to 0.5 and lets a test tell which of two entries with the same name survived the
// merge.
Patch entry(std::string name, double ts, double envA = 0.5)
{
    Patch p;
    p.name = std::move(name);
    p.ts = ts;
    p.envA = envA;
    return p;
}

std::vector<std::string> namesOf(const std::vector<Patch>& list)
{
    std::vector<std::string> names;
    for (const auto& p : list)
        names.push_back(p.name);
    return names;
}

// Marks each given name as saved by this side at the given time.
LibraryChanges savedAt(std::initializer_list<std::pair<const char*, double>> names)
{
    LibraryChanges changes;
    for (const auto& [name, at] : names)
        changes[name] = {at, LibraryChange::How::saved};
    return changes;
}

TEST(LibraryMerge, AnotherInstancesSavesGoFirstAndItsImportsLast)
{
    const std::vector<Patch> before = {entry("OLD", 10)};
    const std::vector<Patch> ours = {entry("MINE", 20), entry("OLD", 10)};
    const std::vector<Patch> stored = {entry("THEIRS", 15), entry("OLD", 10), entry("IMPORTED", 0)};
    // Expected order: the entry found only in the stored list comes first, then our list in its
    // own order, then the stored entry stamped 0.
    EXPECT_EQ(namesOf(mergeLibrary(ours, before, stored, savedAt({{"MINE", 20}}), {})),
              (std::vector<std::string>{"THEIRS", "MINE", "OLD", "IMPORTED"}));
}

TEST(LibraryMerge, ANameBothChangedKeepsTheLaterChange)
{
    // The other side deleted SAME at time 150; the cases compare our save or import time against
    // it, so 200 keeps our entry and 100 loses it.
    LibraryDeletions deletedAt150;
    deletedAt150.add("SAME", 150);
    const struct
    {
        const char* what;
        std::vector<Patch> ours, oursBefore, stored;
        LibraryChanges changes;
        LibraryDeletions deletions;
        std::vector<double> merged; // envA of the one entry left, none when the name is gone
    } cases[] = {
        {"saved there after our save",
         {entry("SAME", 100, 0.1)},
         {},
         {entry("SAME", 101, 0.9)},
         savedAt({{"SAME", 100}}),
         {},
         {0.9}},
        {"saved there before our save",
         {entry("SAME", 100, 0.1)},
         {},
         {entry("SAME", 99, 0.9)},
         savedAt({{"SAME", 100}}),
         {},
         {0.1}},
        // The case that threw: the other side deleted the name this side saves again.
        {"deleted there before our save",
         {entry("SAME", 200, 0.1)},
         {entry("SAME", 90, 0.5)},
         {},
         savedAt({{"SAME", 200}}),
         deletedAt150,
         {0.1}},
        {"deleted there after our save",
         {entry("SAME", 100, 0.1)},
         {entry("SAME", 90, 0.5)},
         {},
         savedAt({{"SAME", 100}}),
         deletedAt150,
         {}},
        {"deleted there, when unknown: our save holds",
         {entry("SAME", 100, 0.1)},
         {entry("SAME", 90, 0.5)},
         {},
         savedAt({{"SAME", 100}}),
         {},
         {0.1}},
        {"we deleted what they saved earlier",
         {},
         {entry("SAME", 90, 0.5)},
         {entry("SAME", 120, 0.9)},
         {{"SAME", {130, LibraryChange::How::deleted}}},
         {},
         {}},
        {"we deleted what they saved later",
         {},
         {entry("SAME", 90, 0.5)},
         {entry("SAME", 140, 0.9)},
         {{"SAME", {130, LibraryChange::How::deleted}}},
         {},
         {0.9}},
        // Saved and deleted again before this side wrote: nothing of ours changed, yet the delete
        // goes with the older entry the other side stored.
        {"we saved and deleted what they saved earlier",
         {},
         {},
         {entry("SAME", 110, 0.9)},
         {{"SAME", {130, LibraryChange::How::deleted}}},
         {},
         {}},
        {"we saved and deleted what they saved later",
         {},
         {},
         {entry("SAME", 140, 0.9)},
         {{"SAME", {130, LibraryChange::How::deleted}}},
         {},
         {0.9}},
        {"both deleted", {}, {entry("SAME", 90, 0.5)}, {}, savedAt({{"SAME", 100}}), deletedAt150, {}},
        {"our import yields to their save, older or not",
         {entry("SAME", 300, 0.1)},
         {},
         {entry("SAME", 50, 0.9)},
         {{"SAME", {300, LibraryChange::How::imported}}},
         {},
         {0.9}},
        {"our import of a copy saved before their delete",
         {entry("SAME", 120, 0.1)},
         {},
         {},
         {{"SAME", {120, LibraryChange::How::imported}}},
         deletedAt150,
         {}},
        {"our import of a copy saved after their delete",
         {entry("SAME", 160, 0.1)},
         {},
         {},
         {{"SAME", {160, LibraryChange::How::imported}}},
         deletedAt150,
         {0.1}},
    };
    for (const auto& c : cases)
    {
        // Each result is reduced to its envA values; an empty vector means the name is gone from
        // the merged list.
        const auto merged = mergeLibrary(c.ours, c.oursBefore, c.stored, c.changes, c.deletions);
        std::vector<double> values;
        for (const auto& p : merged)
            values.push_back(p.envA);
        EXPECT_EQ(values, c.merged) << c.what;
    }
}

// A record kept in memory, as the store or the suite holds it, for writeMergedRecord.
struct FakeRecord
{
    std::optional<Map> stored; // none: there but unreadable
    WriteFailure failure = WriteFailure::none;
    // Counts the calls to the merge function, showing whether a write had to merge.
    int merges = 0;

    // Reads stored, merges with mergeRecord where theirs is never the later change, and writes
    // through a writer that updates stored only on success.
    WriteFailure write(RecordMemory<Map>& memory, const Map& ours)
    {
        return writeMergedRecord(
            memory, ours, [&] { return stored; },
            [&](const Map& mine, const Map& mineBefore, const Map& theirs, const Map&)
            {
                ++merges;
                return mergeRecord(mine, mineBefore, theirs, [](const auto&) { return false; });
            },
            [&](const Map& result)
            {
                // On a failed write the stored record is left as it was, as a disk that is full
                // leaves it.
                if (failure == WriteFailure::none) stored = result;
                return failure;
            });
    }
};

TEST(RecordMerge, AWriteMergesOnlyWhenAnotherChangedTheRecordAndRemembersOnlyWhatLanded)
{
    // Both remembered maps start at {a:1}, matching the record, so the first write finds nothing
    // changed by another and writes ours as it is.
    RecordMemory<Map> memory{{{"a", 1}}, {{"a", 1}}};
    FakeRecord record{Map{{"a", 1}}};
    EXPECT_EQ(record.write(memory, {{"a", 2}}), WriteFailure::none);
    EXPECT_EQ(record.stored, (Map{{"a", 2}}));
    EXPECT_EQ(record.merges, 0) << "nobody else wrote: ours as it is";
    EXPECT_EQ(memory.oursBefore, (Map{{"a", 2}}));
    EXPECT_EQ(memory.storedBefore, (Map{{"a", 2}}));

    // The record now differs from the remembered {a:2}, so the next write has to merge.
    record.stored = Map{{"a", 2}, {"b", 5}}; // another instance adds an entry
    record.failure = WriteFailure::diskFull;
    EXPECT_EQ(record.write(memory, {{"a", 3}}), WriteFailure::diskFull);
    EXPECT_EQ(record.merges, 1);
    // Because memory keeps {a:2} after the failure, the retry merges {a:3} against {a:2} again and
    // keeps b from the other instance.
    EXPECT_EQ(memory.oursBefore, (Map{{"a", 2}})) << "a failed write is not remembered";

    record.failure = WriteFailure::none;
    EXPECT_EQ(record.write(memory, {{"a", 3}}), WriteFailure::none);
    EXPECT_EQ(record.stored, (Map{{"a", 3}, {"b", 5}})) << "the retry brings the whole change";

    // An unreadable record is merged as if it still held {a:3, b:5} from the last write, so b
    // survives as the result shows.
    record.stored.reset(); // unreadable now: it counts as what it held at the last write
    EXPECT_EQ(record.write(memory, {{"a", 4}}), WriteFailure::none);
    EXPECT_EQ(record.stored, (Map{{"a", 4}, {"b", 5}}));
}
// The interleaving two instances' writer threads made: A stores memory 2, B stores it later and
// lands first, then A writes an earlier change of its own (which takes B's in), then the one
// holding memory 2. B's later store must stay.
TEST(RecordMerge, AChangeWrittenAfterALaterOneOfAnotherLandedStaysTheOlder)
{
    // Builds one memory holding a single note with the given time stamp.
    const auto memory = [](std::int64_t note, double at) { return memories::Stamped{{{note}}, at}; };
    std::optional<memories::Record> stored = memories::Record{};
    const auto write = [&](RecordMemory<memories::Record>& side, const memories::Record& ours)
    {
        return writeMergedRecord(
            side, ours, [&] { return stored; },
            [](const auto& mine, const auto& mineBefore, const auto& theirs, const auto&)
            { return memories::merge(mine, mineBefore, theirs); },
            [&](const memories::Record& result)
            {
                stored = result;
                return WriteFailure::none;
            });
    };
    RecordMemory<memories::Record> a, b;
    // B writes slots 1 and 2, with slot 2 holding note 65 at time 13.
    ASSERT_EQ(write(b, {{1, memory(62, 11)}, {2, memory(65, 13)}}), WriteFailure::none);
    // A's earlier change touches only slot 0; its write takes in B's stored slots and remembers
    // the result.
    ASSERT_EQ(write(a, {{0, memory(60, 10)}}), WriteFailure::none); // captured before A's store
    // A's slot 2 holds note 64 at time 12, older than B's 13, so the merge keeps B's slot 2.
    ASSERT_EQ(write(a, {{0, memory(60, 10)}, {2, memory(64, 12)}}), WriteFailure::none);
    EXPECT_EQ(*stored, (memories::Record{{0, memory(60, 10)}, {1, memory(62, 11)}, {2, memory(65, 13)}}));
}
} // namespace
} // namespace q51
