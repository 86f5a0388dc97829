#pragma once

#include "app/Observable.h"
#include "app/PatternEvent.h"
#include "app/PatternStoreJSON.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace q51
{
class SettingsSuite;

// The recorded patterns the engine's pattern player loops: per part eight slots of events, an
// optional bar count per slot, the part's current slot and its link flag. Events and bar counts
// live in "q51-patterns.json" and "q51-patternBars.json" in the documents folder; current slots
// and link flags in the standard suite. A file that exists but can't be read is moved aside
// before the next save replaces it, so its contents are never lost.
// Main thread only; holds no lock. `standard` must outlive the store.
class PatternStore
{
public:
    static constexpr const char* patternsFileName = "q51-patterns.json";
    static constexpr const char* barsFileName = "q51-patternBars.json";
    static constexpr const char* slotsDefaultsKey = "q51.patternSlots.v1";
    static constexpr const char* linkDefaultsKey = "q51.patternLink.v1";
    static constexpr bool linkDefault = false;
    static constexpr int slotCount = 8;
    static constexpr int maxBars = 8;

    // Reads the stored current slots and link flags and loads both files.
    PatternStore(SettingsSuite& standard, const std::filesystem::path& documentsFolder);
    PatternStore(const PatternStore&) = delete;
    PatternStore& operator=(const PatternStore&) = delete;

    // "0" and "0_3".
    static std::string partKey(int part);
    static std::string slotKey(int part, int slot);

    // Written directly by their users, who then call changed() and save().
    PatternMap patterns;
    PatternBarMap patternBars;

    // Told after every change of the four maps.
    Observable changes;
    void changed() const { changes.sendChange(); }

    void load();
    void save();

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

private:
    SettingsSuite& standard_;
    std::filesystem::path patternsURL_;
    std::filesystem::path barsURL_;
    std::map<std::string, std::int64_t> currentSlots_;
    std::map<std::string, bool> linkOn_;
    // The file was there but could not be read or decoded: keep it before overwriting it.
    bool patternsFileDamaged_ = false;
    bool barsFileDamaged_ = false;
};

} // namespace q51
