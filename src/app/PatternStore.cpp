#include "app/PatternStore.h"

#include "app/FileIO.h"
#include "app/RecordMerge.h"
#include "platform/DeferredWriter.h"
#include "platform/SettingsSuite.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <system_error>

namespace q51
{
namespace
{
namespace fs = std::filesystem;

// Far above any real pattern file; a bigger file is treated as unreadable (and kept).
constexpr std::size_t maxFileBytes = std::size_t{64} << 20;

// Older files kept one pattern per part under the bare part key: that is slot 0 of the part.
// When both forms name one slot, the one already in slot form wins.
template <class Map> Map withSlotKeys(Map stored)
{
    Map result;
    for (auto& [key, value] : stored)
        if (key.find('_') == std::string::npos) result[key + "_0"] = std::move(value);
    for (auto& [key, value] : stored)
        if (key.find('_') != std::string::npos) result[key] = std::move(value);
    return result;
}

// Reads one store file. A missing file leaves `into` as it is; so does one that is there but
// can't be read or decoded, which is flagged as damaged.
template <class Map, class Decode>
bool loadFile(const fs::path& file, Decode decode, Map& into, bool& damaged)
{
    std::error_code ec;
    const bool present = fs::exists(fs::symlink_status(file, ec));
    if (!present)
    {
        damaged = false;
        return false;
    }
    const auto text = readWholeFile(file, maxFileBytes);
    std::optional<Map> decoded = text ? decode(*text) : std::nullopt;
    if (!decoded)
    {
        damaged = true;
        return false;
    }
    damaged = false;
    into = withSlotKeys(std::move(*decoded));
    return true;
}

// Renames a damaged file to "<file>.damaged-<seconds>[-n]" so the next write can't destroy it.
bool moveAside(const fs::path& file)
{
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(file, ec))) return true;
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    const std::string stem = file.string() + ".damaged-" + std::to_string(seconds);
    for (int n = 0; n < 100; ++n)
    {
        const fs::path aside = n == 0 ? fs::path(stem) : fs::path(stem + "-" + std::to_string(n));
        if (fs::exists(fs::symlink_status(aside, ec))) continue;
        return std::rename(file.c_str(), aside.c_str()) == 0;
    }
    return false;
}

// When the file was last replaced, in seconds since 1970; 0 when it isn't there.
double modifiedAt(const fs::path& file)
{
    struct stat info
    {
    };
    if (::stat(file.c_str(), &info) != 0) return 0.0;
    return static_cast<double>(info.st_mtim.tv_sec) + static_cast<double>(info.st_mtim.tv_nsec) * 1e-9;
}

// The file's time becomes that of the newest change it holds (not of the write, which comes a
// moment later): another instance's merge compares its own changes with it.
void stampChangeTime(const fs::path& file, double changedAt)
{
    const double whole = std::floor(changedAt);
    const timespec at{static_cast<time_t>(whole), static_cast<long>((changedAt - whole) * 1e9)};
    const timespec times[2] = {at, at};
    ::utimensat(AT_FDCWD, file.c_str(), times, 0);
}

// When each slot last changed, by whichever instance: "q51-patternTimes.json" beside the two
// files, slot key → seconds since 1970. A slot both sides changed keeps the later change; without
// a time of its own a slot counts as changed when its file was last written.
using SlotTimes = std::map<std::string, double>;

SlotTimes readSlotTimes(const fs::path& file)
{
    SlotTimes times;
    const auto text = readWholeFile(file, maxFileBytes);
    const auto json = text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json();
    if (!json.is_object()) return times;
    for (const auto& [key, at] : json.items())
        if (at.is_number() && std::isfinite(at.get<double>())) times[key] = at.get<double>();
    return times;
}

// Merges `ours` (each slot changed at `ourTimes`, else at `changedAt`) with the file as it is now
// and replaces it. A file that is there but can't be read is moved aside first. Run under a
// RecordsLock.
template <class Map, class Decode, class Encode>
WriteFailure writeMerged(const fs::path& file, const Map& ours, const SlotTimes& ourTimes, double changedAt,
                         const SlotTimes& theirTimes, RecordMemory<Map>& memory, Decode decode, Encode encode,
                         const WriteFaults* faults)
{
    bool damaged = false;
    return writeMergedRecord(
        memory, ours,
        [&]() -> std::optional<Map>
        {
            Map stored;
            if (!loadFile(file, decode, stored, damaged) && damaged) return std::nullopt;
            return stored;
        },
        [&](const Map& mine, const Map& mineBefore, const Map& stored, const Map& storedBefore)
        {
            const double fileTime = modifiedAt(file);
            const auto at = [](const SlotTimes& times, const std::string& key, double otherwise)
            {
                const auto it = times.find(key);
                return it == times.end() ? otherwise : it->second;
            };
            // A slot of theirs with no time of its own is as old as the file when they changed it
            // since our last write, else older than any change of ours.
            const auto theyChanged = [&](const std::string& key)
            {
                const auto now = stored.find(key), before = storedBefore.find(key);
                if (now == stored.end() || before == storedBefore.end())
                    return (now == stored.end()) != (before == storedBefore.end());
                return !(now->second == before->second);
            };
            return mergeRecord(mine, mineBefore, stored,
                               [&](const std::string& key)
                               {
                                   const double theirs =
                                       at(theirTimes, key, theyChanged(key) ? fileTime : 0.0);
                                   return theirs > at(ourTimes, key, changedAt);
                               });
        },
        [&](const Map& result)
        {
            if (damaged && !moveAside(file))
                return WriteFailure::other; // never overwrite what could not be kept
            const auto failure = replaceFile(file, encode(result), true, faults);
            // A failed write is tried again, whole, with the next save.
            if (failure == WriteFailure::none) stampChangeTime(file, changedAt);
            return failure;
        });
}

// The slot times once ours are in: each slot's latest change.
WriteFailure writeSlotTimes(const fs::path& file, SlotTimes times, const SlotTimes& ours,
                            const WriteFaults* faults)
{
    for (const auto& [key, at] : ours)
        times[key] = std::max(times[key], at);
    auto json = nlohmann::json::object();
    for (const auto& [key, at] : times)
        json[key] = at;
    return replaceFile(file, json.dump(), true, faults);
}

// Takes the entries of the file that another instance changed and this store did not.
template <class Map, class Decode>
bool adoptChanges(const fs::path& file, Decode decode, Map& ours, RecordMemory<Map>& record)
{
    Map stored;
    bool damaged = false;
    if (!loadFile(file, decode, stored, damaged)) return false; // missing or unreadable: nothing to take
    const auto find = [](Map& map, const std::string& key) -> typename Map::mapped_type*
    {
        const auto it = map.find(key);
        return it == map.end() ? nullptr : &it->second;
    };
    const auto same = [](const auto* a, const auto* b) { return a == b || (a && b && *a == *b); };
    std::vector<std::string> keys;
    for (const auto& entry : stored)
        keys.push_back(entry.first);
    for (const auto& entry : record.storedBefore)
        keys.push_back(entry.first);
    bool any = false;
    for (const auto& key : keys)
    {
        auto* theirs = find(stored, key);
        if (same(theirs, find(record.storedBefore, key))) continue;
        if (!same(find(ours, key), find(record.oursBefore, key))) continue; // ours is on its way
        for (Map* map : {&ours, &record.oursBefore, &record.storedBefore})
            if (theirs)
                (*map)[key] = *theirs;
            else
                map->erase(key);
        any = true;
    }
    return any;
}
} // namespace

struct PatternStore::Files
{
    std::mutex lock;
    Failed failed;
    const WriteFaults* faults = nullptr;
    RecordMemory<PatternMap> patterns;
    RecordMemory<PatternBarMap> bars;
};

PatternStore::PatternStore(SettingsSuite& standard, const fs::path& documentsFolder, DeferredWriter* writer,
                           Failed failed, const WriteFaults* faults)
    : standard_(standard), patternsURL_(documentsFolder / patternsFileName),
      barsURL_(documentsFolder / barsFileName), writer_(writer), files_(std::make_shared<Files>())
{
    files_->failed = std::move(failed);
    files_->faults = faults;
    // One value of another kind discards the whole stored dictionary.
    if (const auto stored = standard_.dictionary(slotsDefaultsKey))
    {
        std::map<std::string, std::int64_t> slots;
        bool allIntegers = true;
        for (const auto& [key, value] : *stored)
        {
            const auto* slot = value.as<std::int64_t>();
            allIntegers = allIntegers && slot;
            if (slot) slots[key] = *slot;
        }
        if (allIntegers) currentSlots_ = std::move(slots);
    }
    if (const auto stored = standard_.dictionary(linkDefaultsKey))
    {
        std::map<std::string, bool> links;
        bool allBools = true;
        for (const auto& [key, value] : *stored)
        {
            const auto* on = value.as<bool>();
            allBools = allBools && on;
            if (on) links[key] = *on;
        }
        if (allBools) linkOn_ = std::move(links);
    }
    load();
}

std::string PatternStore::partKey(int part)
{
    return std::to_string(part);
}

std::string PatternStore::slotKey(int part, int slot)
{
    return std::to_string(part) + "_" + std::to_string(slot);
}

PatternStore::~PatternStore() = default;

void PatternStore::load()
{
    bool loaded = false;
    {
        std::lock_guard lock(files_->lock);
        bool damaged = false; // a damaged file is moved aside by the write that replaces it
        loaded = loadFile(patternsURL_, decodePatternMap, patterns_, damaged);
        loaded = loadFile(barsURL_, decodePatternBarMap, patternBars_, damaged) || loaded;
        files_->patterns.oursBefore = files_->patterns.storedBefore = patterns_;
        files_->bars.oursBefore = files_->bars.storedBefore = patternBars_;
    }
    if (loaded) changed();
}

void PatternStore::refresh()
{
    // Never waits: a write of this store's own may be waiting on another process's lock. The
    // slots filled on disk are known from the file alone. Their events are taken in only while no
    // write of ours waits or runs: a waiting write holds the maps as they were when it was handed
    // over, and taking theirs into what the writes remember meanwhile would have it write them
    // out. Saves come from this thread only, so an idle writer stays idle until this returns.
    filledOnDisk_.clear();
    PatternMap onDisk;
    bool damaged = false;
    if (loadFile(patternsURL_, decodePatternMap, onDisk, damaged))
        for (const auto& [key, events] : onDisk)
            if (!events.empty()) filledOnDisk_.insert(key);
    if (writer_ && !writer_->idle()) return;
    std::unique_lock lock(files_->lock, std::try_to_lock);
    if (!lock.owns_lock()) return;
    bool adopted = adoptChanges(patternsURL_, decodePatternMap, patterns_, files_->patterns);
    adopted = adoptChanges(barsURL_, decodePatternBarMap, patternBars_, files_->bars) || adopted;
    lock.unlock();
    if (adopted) changed();
}

bool PatternStore::takenElsewhere(int part, int slot) const
{
    return filledOnDisk_.contains(slotKey(part, slot));
}

void PatternStore::save()
{
    auto write = [files = files_, patternsURL = patternsURL_, barsURL = barsURL_, patterns = patterns_,
                  bars = patternBars_, ourTimes = slotChangedAt_, changedAt = secondsSince1970()]
    {
        RecordsLock lock(files->lock);
        if (lock.timedOut())
        {
            if (files->failed) files->failed(WriteFailure::other);
            return;
        }
        makeFolder(patternsURL.parent_path());
        const auto timesURL = patternsURL.parent_path() / slotTimesFileName;
        const auto theirTimes = readSlotTimes(timesURL);
        auto failure = writeMerged(patternsURL, patterns, ourTimes, changedAt, theirTimes, files->patterns,
                                   decodePatternMap, encodePatternMap, files->faults);
        const auto barsFailure = writeMerged(barsURL, bars, ourTimes, changedAt, theirTimes, files->bars,
                                             decodePatternBarMap, encodePatternBarMap, files->faults);
        const auto timesFailure = writeSlotTimes(timesURL, theirTimes, ourTimes, files->faults);
        if (failure == WriteFailure::none) failure = barsFailure;
        if (failure == WriteFailure::none) failure = timesFailure;
        if (failure != WriteFailure::none && files->failed) files->failed(failure);
    };
    if (writer_)
        writer_->submit(patternsURL_.string(), std::move(write));
    else
        write();
}

int PatternStore::currentSlot(int part) const
{
    const auto it = currentSlots_.find(partKey(part));
    if (it == currentSlots_.end()) return 0;
    return static_cast<int>(std::clamp<std::int64_t>(it->second, 0, slotCount - 1));
}

void PatternStore::setCurrentSlot(int slot, int part)
{
    currentSlots_[partKey(part)] = std::clamp(slot, 0, slotCount - 1);
    changed();
    SettingsDictionary stored;
    for (const auto& [key, value] : currentSlots_)
        stored[key] = SettingsValue(value);
    standard_.set(slotsDefaultsKey, SettingsValue(std::move(stored)));
}

void PatternStore::setSlot(int part, int slot, std::vector<PatternEvent> events,
                           std::optional<std::int64_t> bars)
{
    const auto key = slotKey(part, slot);
    slotChangedAt_[key] = secondsSince1970();
    patterns_[key] = std::move(events);
    if (bars)
        patternBars_[key] = *bars;
    else
        patternBars_.erase(key);
    changed();
}

void PatternStore::removeSlot(int part, int slot)
{
    patterns_.erase(slotKey(part, slot));
    slotChangedAt_[slotKey(part, slot)] = secondsSince1970();
    changed();
}

bool PatternStore::addEvent(int part, int slot, PatternEvent event)
{
    auto& events = patterns_[slotKey(part, slot)];
    const bool present =
        std::any_of(events.begin(), events.end(),
                    [&](const PatternEvent& e) { return e.step == event.step && e.key == event.key; });
    if (present) return false;
    events.push_back(event);
    slotChangedAt_[slotKey(part, slot)] = secondsSince1970();
    changed();
    return true;
}

bool PatternStore::setEventLength(int part, int slot, std::int64_t step, std::int64_t key,
                                  std::int64_t length)
{
    const auto events = patterns_.find(slotKey(part, slot));
    if (events == patterns_.end()) return false;
    const auto event = std::find_if(events->second.begin(), events->second.end(),
                                    [&](const PatternEvent& e) { return e.step == step && e.key == key; });
    if (event == events->second.end()) return false;
    event->duration = length;
    slotChangedAt_[slotKey(part, slot)] = secondsSince1970();
    changed();
    return true;
}

bool PatternStore::hasEvents(int part, int slot) const
{
    const auto it = patterns_.find(slotKey(part, slot));
    return it != patterns_.end() && !it->second.empty();
}

int PatternStore::barCount(int part) const
{
    const auto key = slotKey(part, currentSlot(part));
    if (const auto it = patternBars_.find(key); it != patternBars_.end())
        return static_cast<int>(std::clamp<std::int64_t>(it->second, 1, maxBars));
    const auto it = patterns_.find(key);
    if (it == patterns_.end() || it->second.empty()) return 1;
    const auto highest = std::max_element(it->second.begin(), it->second.end(),
                                          [](const auto& a, const auto& b) { return a.step < b.step; })
                             ->step;
    if (highest >= std::int64_t{maxBars} * 16 - 16) return maxBars;
    return static_cast<int>(std::max<std::int64_t>(1, highest / 16 + 1));
}

std::vector<int> PatternStore::filledSlots(int part) const
{
    std::vector<int> slots;
    for (int slot = 0; slot < slotCount; ++slot)
        if (hasEvents(part, slot)) slots.push_back(slot);
    return slots;
}

bool PatternStore::isLinked(int part) const
{
    const auto it = linkOn_.find(partKey(part));
    return it == linkOn_.end() ? linkDefault : it->second;
}

std::optional<int> PatternStore::nextFilledSlot(int part, int after) const
{
    const auto filled = filledSlots(part);
    if (filled.empty()) return std::nullopt;
    for (int slot : filled)
        if (slot > after) return slot;
    return filled.front();
}

} // namespace q51
