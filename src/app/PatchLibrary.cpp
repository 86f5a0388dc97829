#include "app/PatchLibrary.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <mutex>
#include <set>
#include <unordered_set>
#include <utility>

#include "app/CloudExchange.h"
#include "app/CurrentSound.h"
#include "app/MainThread.h"
#include "app/PanelOverlays.h"
#include "app/PatchNames.h"
#include "app/PresetFiles.h"
#include "app/RecordMerge.h"
#include "app/StoredText.h"
#include "core/FactoryPatches.h"
#include "core/LenientDecoding.h"
#include "platform/DeferredWriter.h"
#include "platform/SettingsSuite.h"
#include "platform/WorkerPool.h"

namespace q51
{
namespace
{
bool hasNote(const std::optional<std::vector<std::int64_t>>& pattern)
{
    return pattern && std::any_of(pattern->begin(), pattern->end(), [](std::int64_t s) { return s >= 0; });
}
} // namespace

std::vector<Patch> mergeLibrary(const std::vector<Patch>& ours, const std::vector<Patch>& oursBefore,
                                const std::vector<Patch>& stored, const std::vector<Patch>& storedBefore,
                                double changedAt)
{
    const auto byName = [](const std::vector<Patch>& list)
    {
        std::map<std::string, Patch> map;
        for (const auto& patch : list)
            map.emplace(patch.name, patch);
        return map;
    };
    const auto storedByName = byName(stored);
    const auto merged = mergeRecord(byName(ours), byName(oursBefore), storedByName, byName(storedBefore),
                                    [&](const std::string& name)
                                    {
                                        const auto& ts = storedByName.at(name).ts;
                                        return ts && *ts > changedAt;
                                    });
    std::vector<Patch> front, middle, back;
    std::set<std::string> placed;
    for (const auto& patch : ours)
        if (const auto it = merged.find(patch.name); it != merged.end() && placed.insert(patch.name).second)
            middle.push_back(it->second);
    bool pastShared = false;
    for (const auto& patch : stored)
    {
        if (placed.contains(patch.name))
        {
            pastShared = pastShared || std::any_of(ours.begin(), ours.end(),
                                                   [&](const Patch& p) { return p.name == patch.name; });
            continue;
        }
        const auto it = merged.find(patch.name);
        if (it == merged.end()) continue;
        placed.insert(patch.name);
        (pastShared ? back : front).push_back(it->second);
    }
    front.insert(front.end(), middle.begin(), middle.end());
    front.insert(front.end(), back.begin(), back.end());
    return front;
}

struct PatchLibrary::Stored
{
    std::mutex lock;
    RecordMemory<std::vector<Patch>> memory;
};

PatchLibrary::PatchLibrary(CurrentSound& sound, PanelOverlays& overlays, CloudExchange& cloud,
                           SettingsSuite& shared, const Observable& changes, Writers writers)
    : sound_(sound), overlays_(overlays), cloud_(cloud), shared_(shared), changes_(changes),
      writers_(std::move(writers)), stored_(std::make_shared<Stored>())
{
}

PatchLibrary::~PatchLibrary() = default;

void PatchLibrary::loadStored()
{
    if (const auto library = storedText(shared_, libraryKey))
        if (auto list = decodePatchList(*library)) publish(changes_, patches_, std::move(*list));
    std::lock_guard lock(stored_->lock);
    stored_->memory.oursBefore = stored_->memory.storedBefore = patches_;
}

void PatchLibrary::persist()
{
    writers_.records.submit(
        std::string(libraryKey),
        [stored = stored_, &shared = shared_, ours = patches_, changedAt = secondsSince1970(),
         failed = writers_.failed]
        {
            RecordsLock lock(stored->lock);
            const auto failure = writeMergedRecord(
                stored->memory, ours,
                [&]() -> std::optional<std::vector<Patch>>
                {
                    const auto text = storedText(shared, libraryKey);
                    if (!text) return std::vector<Patch>();
                    return decodePatchList(*text);
                },
                [&](const auto& mine, const auto& mineBefore, const auto& onDisk, const auto& onDiskBefore)
                { return mergeLibrary(mine, mineBefore, onDisk, onDiskBefore, changedAt); },
                [&](const std::vector<Patch>& result)
                {
                    const auto data = encodePatchList(result); // none for a value that is no number
                    return data ? shared.storeNow(libraryKey, textBytes(*data)) : WriteFailure::other;
                });
            if (failure != WriteFailure::none && failed) failed(failure);
        });
}

void PatchLibrary::saveCurrentPatch()
{
    const std::string typed = overlays_.saveName().empty() ? std::string("UNTITLED") : overlays_.saveName();
    const std::string name = savedName(typed);

    Patch entry = sound_.patch();
    entry.name = name;
    entry.ts = secondsSince1970();

    std::erase_if(patches_, [&](const Patch& p) { return p.name == name; });
    patches_.insert(patches_.begin(), entry);
    changes_.sendChange();

    Patch renamed = sound_.patch();
    renamed.name = name;
    sound_.setPatch(std::move(renamed));
    overlays_.setShowSave(false);
    sound_.setEdited(false);

    persist();
    sound_.persistCurrentPatch();
    writers_.presetFiles.submit("preset:" + name,
                                [entry, failed = writers_.failed]
                                {
                                    const auto failure = presets::writePresetFiles(std::span(&entry, 1));
                                    if (failure != WriteFailure::none && failed) failed(failure);
                                });
    cloud_.fileSilently(entry);
}

void PatchLibrary::loadPatch(const Patch& patch)
{
    Patch copy = patch;
    copy.ts.reset();
    if (!hasNote(patch.pattern))
    {
        const Patch& current = sound_.patch();
        copy.pattern = current.pattern;
        copy.seqTempo = current.seqTempo;
        copy.seqGate = current.seqGate;
    }
    sound_.setPatch(std::move(copy));
    overlays_.setShowLibrary(false);
    sound_.setEdited(false);
    sound_.persistCurrentPatch();
}

void PatchLibrary::deletePatch(const std::string& name)
{
    if (readingFolder_) deletedWhileReading_.insert(name);
    std::erase_if(patches_, [&](const Patch& p) { return p.name == name; });
    changes_.sendChange();
    persist();
    writers_.presetFiles.submit("preset:" + name,
                                [name, failed = writers_.failed]
                                {
                                    const auto failure = presets::removePresetFilesOf(name);
                                    if (failure != WriteFailure::none && failed) failed(failure);
                                });
}

void PatchLibrary::stepSound(int delta)
{
    std::vector<Patch> list = patches_;
    const auto& factory = factoryPatches().patches;
    list.insert(list.end(), factory.begin(), factory.end());
    if (list.empty()) return;
    const auto length = static_cast<long long>(list.size());
    const auto found =
        std::find_if(list.begin(), list.end(), [&](const Patch& p) { return p.name == sound_.patch().name; });
    long long index;
    if (found != list.end())
    {
        const long long i = found - list.begin();
        index = ((i + delta) % length + length) % length;
    }
    else
        index = delta > 0 ? 0 : length - 1;
    loadPatch(list[static_cast<std::size_t>(index)]);
}

void PatchLibrary::importPresetFolder(MainThread& main, WorkerPool& workers)
{
    readingFolder_ = true;
    // Only the folder's own files are read there; the merge with what the library holds by then
    // happens back here.
    workers.async(
        [this, &main, alive = std::weak_ptr<int>(alive_)]
        {
            if (alive.expired()) return;
            main.post(
                [this, alive, found = presets::readPresetFolder()]() mutable
                {
                    if (!alive.expired()) addFolderPatches(std::move(found));
                });
        });
}

void PatchLibrary::addFolderPatches(std::vector<Patch> found)
{
    std::erase_if(found, [&](const Patch& p) { return deletedWhileReading_.contains(p.name); });
    readingFolder_ = false;
    deletedWhileReading_.clear();
    addWithFreeNames(std::move(found), false);
    for (auto& patches : std::exchange(cloudWhileReading_, {}))
        mergeImportedPatches(patches);
}

void PatchLibrary::importFromCloud()
{
    // The exchange drops what comes back after it is gone, and it goes with this library.
    cloud_.fetchAll(
        [this](const std::vector<Patch>& patches)
        {
            if (readingFolder_)
                cloudWhileReading_.push_back(patches);
            else
                mergeImportedPatches(patches);
        });
}

void PatchLibrary::mergeImportedPatches(const std::vector<Patch>& patches)
{
    addWithFreeNames(patches, true);
}

void PatchLibrary::addWithFreeNames(std::vector<Patch> patches, bool asPresetFiles)
{
    // A set of the names taken: a cloud folder may bring thousands at once.
    std::unordered_set<std::string> taken;
    for (const auto& p : patches_)
        taken.insert(p.name);
    for (const auto& p : factoryPatches().patches)
        taken.insert(p.name);
    std::vector<Patch> added;
    std::size_t count = 0;
    for (auto& patch : patches)
    {
        if (!taken.insert(patch.name).second) continue;
        patches_.push_back(std::move(patch));
        ++count;
        if (asPresetFiles) added.push_back(patches_.back());
    }
    if (count == 0) return;
    changes_.sendChange();
    persist();
    if (added.empty()) return;
    // One write for the whole batch, flushed once: thousands of files never hold the panel up.
    writers_.presetFiles.submit("imported:" + std::to_string(++importBatches_),
                                [added = std::move(added), failed = writers_.failed]
                                {
                                    const auto failure = presets::writePresetFiles(added, false);
                                    if (failure != WriteFailure::none && failed) failed(failure);
                                });
}

} // namespace q51
