#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <set>

#include "platform/FileLock.h"
#include "platform/WriteFailure.h"

namespace q51
{
// When a change to a merged record was made: wall-clock seconds since 1970, comparable across
// processes.
inline double secondsSince1970()
{
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

// Merges what this instance changed into a record that other instances write too (the recorded
// patterns, the library), entry by entry:
//   ours          this instance's entries now
//   oursBefore    its entries when it last wrote (or read) the record
//   stored        what the record holds now
// An entry only another changed, or nobody, keeps the stored value; one this instance changed
// takes its value unless the stored one is newer: `theirsNewer(key)` says whether the stored
// change came after ours. That holds for a stored value this instance saw at its last write too:
// a change made here before another's landed, and written only after it, is the older one. An
// absent entry is a value too (a removal).
// Pure; any thread.
template <class Map, class TheirsNewer>
Map mergeRecord(const Map& ours, const Map& oursBefore, const Map& stored, TheirsNewer theirsNewer)
{
    using Value = typename Map::mapped_type;
    const auto find = [](const Map& map, const auto& key) -> const Value*
    {
        const auto it = map.find(key);
        return it == map.end() ? nullptr : &it->second;
    };
    const auto same = [](const Value* a, const Value* b) { return a == b || (a && b && *a == *b); };

    std::set<typename Map::key_type> keys;
    for (const auto& entry : stored)
        keys.insert(entry.first);
    for (const auto& entry : ours)
        keys.insert(entry.first);
    Map merged;
    for (const auto& key : keys)
    {
        const Value* mine = find(ours, key);
        const Value* theirs = find(stored, key);
        const bool weChanged = !same(mine, find(oursBefore, key));
        const Value* chosen = weChanged && !theirsNewer(key) ? mine : theirs;
        if (chosen) merged.emplace(key, *chosen);
    }
    return merged;
}

// The lock file every instance takes around reading, merging and writing shared records:
// folders::config() / "q51-records.lock".
std::filesystem::path recordsLockFile();

// Held around writeMergedRecord: `memory` guards what this instance remembers of its records,
// and the records' lock keeps every other instance out meanwhile. A writer thread waits at most
// `wait` for another process's hold rather than hold up the quit for as long as a stuck process
// keeps the lock; it then writes nothing (a write without the lock could undo the other's change)
// and fails, so the failure is told and the next write brings the whole change again.
class RecordsLock
{
public:
    static constexpr auto wait = std::chrono::seconds(10);

    explicit RecordsLock(std::mutex& memory) : memory_(memory), records_(recordsLockFile(), wait) {}

    // Another process held the lock past `wait`: the caller must not write.
    bool timedOut() const { return records_.timedOut(); }

private:
    std::lock_guard<std::mutex> memory_;
    FileLock records_;
};

// What one instance remembers of a merged record between its writes: its own value when it last
// wrote (or read) the record, and what the record held then.
template <class Value> struct RecordMemory
{
    Value oursBefore;
    Value storedBefore;
};

// Writes `ours`, this instance's whole record now, over a record that other instances write too:
//   read()    what the record holds now; none when it can't be read, which tells nothing new
//   merge(ours, oursBefore, stored, storedBefore)    mergeRecord or a merge built on it; skipped
//             while nobody else changed the record since this instance's last write
//   write(result)    stores the result and says why it failed
// A write that landed is remembered; one that failed leaves `memory` as it was, so the next
// write brings the whole change again. Run under a RecordsLock; on the writer's thread.
template <class Value, class Read, class Merge, class Write>
WriteFailure writeMergedRecord(RecordMemory<Value>& memory, const Value& ours, Read read, Merge merge,
                               Write write)
{
    std::optional<Value> stored = read();
    if (!stored) stored = memory.storedBefore;
    const bool nobodyElse = *stored == memory.storedBefore && memory.oursBefore == memory.storedBefore;
    Value result = nobodyElse ? ours : merge(ours, memory.oursBefore, *stored, memory.storedBefore);
    const WriteFailure failure = write(result);
    if (failure == WriteFailure::none)
    {
        memory.oursBefore = ours;
        memory.storedBefore = std::move(result);
    }
    return failure;
}
} // namespace q51
