#pragma once

#include "app/Observable.h"
#include "app/PatternEvent.h"
#include "app/PatternStoreJSON.h"
#include "platform/WriteFailure.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace q51
{
class DeferredWriter;
class SettingsSuite;
class WriteFaults;

// The recorded patterns the engine's pattern player loops: per part eight slots of events, an
// optional bar count per slot, the part's current slot and its link flag. Events and bar counts
// live in "q51-patterns.json" and "q51-patternBars.json" in the documents folder; current slots
// and link flags in the standard suite. A file that exists but can't be read is moved aside
// before the next save replaces it, so its contents are never lost.
//
// Saving hands a copy of the maps to the writer, when there is one (else it writes at once). The
// write merges with the files as they are, under the records' lock that every instance takes: a
// slot this store changed since its last write takes its events, one another instance changed
// keeps theirs, and one both changed keeps the later change (each slot's change time is kept in
// "q51-patternTimes.json" beside the files). The maps in memory stay as they are.
// A write that fails is reported through `failed` (on the writer's thread) and tried again with
// the next save; memory keeps the patterns.
// Main thread only, but the file work runs where the writer runs it. `standard` and the writer
// must outlive the store; a write still waiting needs neither the store nor its maps.
class PatternStore
{
public:
    using Failed = std::function<void(WriteFailure)>;

    static constexpr const char* patternsFileName = "q51-patterns.json";
    static constexpr const char* barsFileName = "q51-patternBars.json";
    // When each slot last changed, so that instances keep each slot's later change.
    static constexpr const char* slotTimesFileName = "q51-patternTimes.json";
    static constexpr const char* slotsDefaultsKey = "q51.patternSlots.v1";
    static constexpr const char* linkDefaultsKey = "q51.patternLink.v1";
    static constexpr bool linkDefault = false;
    static constexpr int slotCount = 8;
    static constexpr int maxBars = 8;

    // Reads the stored current slots and link flags and loads both files. `faults`, when given (a
    // test's), makes the writes fail; it must outlive them.
    PatternStore(SettingsSuite& standard, const std::filesystem::path& documentsFolder,
                 DeferredWriter* writer = nullptr, Failed failed = {}, const WriteFaults* faults = nullptr);
    ~PatternStore();
    PatternStore(const PatternStore&) = delete;
    PatternStore& operator=(const PatternStore&) = delete;

    // "0" and "0_3".
    static std::string partKey(int part);
    static std::string slotKey(int part, int slot);

    // Every slot's events and the slots' stored bar counts, by slotKey.
    const PatternMap& patterns() const { return patterns_; }
    const PatternBarMap& patternBars() const { return patternBars_; }

    // Told after every change of the events, bar counts, current slots or link flags.
    Observable changes;

    // Changes in memory, each told once; save() stores them.
    // The slot's events become `events` and its stored bar count `bars` (none: the count follows
    // the events).
    void setSlot(int part, int slot, std::vector<PatternEvent> events,
                 std::optional<std::int64_t> bars = std::nullopt);
    // Removes the slot's events; its bar count stays.
    void removeSlot(int part, int slot);
    // Adds `event` to the slot unless an event of its step and key is there; says whether it did.
    bool addEvent(int part, int slot, PatternEvent event);
    // Gives the slot's event at `step` and `key` its length; false when there is none.
    bool setEventLength(int part, int slot, std::int64_t step, std::int64_t key, std::int64_t length);

    void load();
    void save();
    // Takes in what other instances stored since this store last read or wrote the files, slot by
    // slot, where this store changed nothing since, and notes which slots the file fills: a slot
    // chosen afterwards as free (hasEvents and takenElsewhere both false) is free on disk too.
    // Never waits on a write or a lock; it reads the file, so it is for a player's choice (an
    // import), never for a played note.
    void refresh();
    // The slot was filled in the file at the last refresh (by anyone).
    bool takenElsewhere(int part, int slot) const;

    int currentSlot(int part) const;
    void setCurrentSlot(int slot, int part);
    bool hasEvents(int part, int slot) const;
    int barCount(int part) const;
    std::vector<int> filledSlots(int part) const;
    bool isLinked(int part) const;
    std::optional<int> nextFilledSlot(int part, int after) const;

    const std::map<std::string, std::int64_t>& currentSlots() const { return currentSlots_; }
    const std::map<std::string, bool>& linkOn() const { return linkOn_; }

    const std::filesystem::path& patternsURL() const { return patternsURL_; }
    const std::filesystem::path& barsURL() const { return barsURL_; }

    struct Files; // what the writes remember between them; behind its own mutex

private:
    void changed() const { changes.sendChange(); }

    SettingsSuite& standard_;
    std::filesystem::path patternsURL_;
    std::filesystem::path barsURL_;
    DeferredWriter* writer_;
    PatternMap patterns_;
    PatternBarMap patternBars_;
    std::map<std::string, std::int64_t> currentSlots_;
    std::map<std::string, bool> linkOn_;
    std::set<std::string> filledOnDisk_;          // slot keys, as of the last refresh
    std::map<std::string, double> slotChangedAt_; // this store's changes, by slot key
    std::shared_ptr<Files> files_;
};

} // namespace q51
