#include "app/PatternStore.h"

#include "app/FileIO.h"
#include "platform/SettingsSuite.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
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

void writeFile(const fs::path& file, const std::string& text, bool& damaged)
{
    if (damaged)
    {
        if (!moveAside(file)) return; // never overwrite what could not be kept
        damaged = false;
    }
    writeFileAtomically(file, text); // a failure leaves the old file; the maps stay in memory
}
} // namespace

PatternStore::PatternStore(SettingsSuite& standard, const fs::path& documentsFolder)
    : standard_(standard), patternsURL_(documentsFolder / patternsFileName),
      barsURL_(documentsFolder / barsFileName)
{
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

void PatternStore::load()
{
    if (loadFile(patternsURL_, decodePatternMap, patterns, patternsFileDamaged_)) changed();
    if (loadFile(barsURL_, decodePatternBarMap, patternBars, barsFileDamaged_)) changed();
}

void PatternStore::save()
{
    makeFolder(patternsURL_.parent_path());
    writeFile(patternsURL_, encodePatternMap(patterns), patternsFileDamaged_);
    writeFile(barsURL_, encodePatternBarMap(patternBars), barsFileDamaged_);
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

bool PatternStore::hasEvents(int part, int slot) const
{
    const auto it = patterns.find(slotKey(part, slot));
    return it != patterns.end() && !it->second.empty();
}

int PatternStore::barCount(int part) const
{
    const auto key = slotKey(part, currentSlot(part));
    if (const auto it = patternBars.find(key); it != patternBars.end())
        return static_cast<int>(std::clamp<std::int64_t>(it->second, 1, maxBars));
    const auto it = patterns.find(key);
    if (it == patterns.end() || it->second.empty()) return 1;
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
