#pragma once

#include <chrono>
#include <map>
#include <set>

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
//   storedBefore  what it held when this instance last wrote (or read) it
// An entry only this instance changed takes its value; one that only another changed, or nobody,
// keeps the stored value; one both changed keeps the newer: `theirsNewer(key)` says whether the
// stored change came after ours. An absent entry is a value too (a removal).
// Pure; any thread.
template <class Map, class TheirsNewer>
Map mergeRecord(const Map& ours, const Map& oursBefore, const Map& stored, const Map& storedBefore,
                TheirsNewer theirsNewer)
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
        const bool theyChanged = !same(theirs, find(storedBefore, key));
        const Value* chosen = weChanged && !(theyChanged && theirsNewer(key)) ? mine : theirs;
        if (chosen) merged.emplace(key, *chosen);
    }
    return merged;
}
} // namespace q51
