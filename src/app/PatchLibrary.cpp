/*
 * Keeps the player's saved-patch list, merges it with the copy stored in shared settings, and
 * carries out saves, loads, deletes, stepping and imports. Each edit changes patches_, records in
 * touched_ when and how each name changed, adds deletes to deletions_, tells listeners and queues
 * a write, with a delay or at once. The write runs under the Stored mutex: it first stores the
 * grow-only delete record, then reads the stored list, drops refused imports and outdated entries,
 * and merges through writeMergedRecord and mergeLibrary against the remembered last-seen copies.
 * Folder and cloud imports are gathered elsewhere and added here under names not yet taken.
 */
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
// True only when the pattern exists and holds a step of 0 or more.
bool hasNote(const std::optional<std::vector<std::int64_t>>& pattern)
{
    return pattern && std::any_of(pattern->begin(), pattern->end(), [](std::int64_t s) { return s >= 0; });
}
} // namespace

std::vector<Patch> mergeLibrary(const std::vector<Patch>& ours, const std::vector<Patch>& oursBefore,
                                const std::vector<Patch>& stored, const LibraryChanges& ourChanges,
                                const LibraryDeletions& storedDeletions)
{
    // Maps by name; with duplicate names the first entry in list order is kept, as emplace does
    // not overwrite.
    const auto byName = [](const std::vector<Patch>& list)
    {
        std::map<std::string, Patch> map;
        for (const auto& patch : list)
            map.emplace(patch.name, patch);
        return map;
    };
    const auto storedByName = byName(stored);
    // Whether the stored side beats ours for a name. For a name we imported, any stored entry
    // wins, as does a stored delete that outdates the import; otherwise the stored entry's ts, or
    // the stored delete time when no entry is stored, missing values counting as 0, must be later
    // than our change.
    const auto theirsNewer = [&](const std::string& name)
    {
        const auto entry = storedByName.find(name);
        const auto change = ourChanges.find(name);
        const LibraryChange ours = change == ourChanges.end() ? LibraryChange{} : change->second;
        if (ours.how == LibraryChange::How::imported)
            return entry != storedByName.end() || storedDeletions.outdates(name, ours.at);
        const double theirs = entry != storedByName.end() ? entry->second.ts.value_or(0.0)
                                                          : storedDeletions.of(name).value_or(0.0);
        return theirs > ours.at;
    };
    auto merged = mergeRecord(byName(ours), byName(oursBefore), storedByName, theirsNewer);
    // Our own deletes then remove merged entries saved before them: a delete at 100 drops an entry
    // with ts 90 or with none, but keeps one with ts 120.
    for (const auto& [name, change] : ourChanges)
        if (const auto it = merged.find(name); change.how == LibraryChange::How::deleted &&
                                               it != merged.end() && it->second.ts.value_or(0.0) < change.at)
            merged.erase(it);
    // Our names come first in our order as middle; names only stored go before the first stored
    // name shared with ours (front) or after it (back). Ours B, A and stored X, A, Y give X, B, A,
    // Y.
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
            // Checked against ours, not placed, so a repeated stored-only name does not count as
            // shared.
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

namespace
{
// Ours without the entries it imported since its last write that the record has no room for: a
// name stored already (an import never replaces an entry), or one deleted at or after the copy
// was saved.
std::vector<Patch> withoutRefusedImports(std::vector<Patch> ours, const std::vector<Patch>& oursBefore,
                                         const LibraryChanges& changes, const std::vector<Patch>& stored,
                                         const LibraryDeletions& deletions)
{
    const auto holds = [](const std::vector<Patch>& list, const std::string& name)
    { return std::any_of(list.begin(), list.end(), [&](const Patch& p) { return p.name == name; }); };
    // Only entries marked imported and missing from oursBefore, so imported since the last write,
    // can be refused.
    std::erase_if(ours,
                  [&](const Patch& patch)
                  {
                      const auto change = changes.find(patch.name);
                      if (change == changes.end() || change->second.how != LibraryChange::How::imported ||
                          holds(oursBefore, patch.name))
                          return false;
                      return holds(stored, patch.name) || deletions.outdates(patch.name, patch.ts);
                  });
    return ours;
}

// The list without the entries a later delete of their name outdates.
std::vector<Patch> withoutDeleted(std::vector<Patch> list, const LibraryDeletions& deletions)
{
    std::erase_if(list, [&](const Patch& patch) { return deletions.outdates(patch.name, patch.ts); });
    return list;
}

// A missing record is an empty set of deletes; a present one gives what decode gives, so none
// means it could not be read.
std::optional<LibraryDeletions> storedDeletions(const SettingsSuite& shared)
{
    const auto text = storedText(shared, LibraryDeletions::key);
    if (!text) return LibraryDeletions{};
    return LibraryDeletions::decode(*text);
}
} // namespace

// Shared with each queued write, so a write keeps it alive after the library is gone; the mutex
// lets one write at a time use the remembered copies.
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

// An unreadable list or delete record leaves what is held untouched; both remembered copies then
// start as the loaded list, so the first write merges against it.
void PatchLibrary::loadStored()
{
    if (const auto library = storedText(shared_, libraryKey))
        if (auto list = decodePatchList(*library)) publish(changes_, patches_, std::move(*list));
    if (auto deletions = storedDeletions(shared_)) deletions_ = std::move(*deletions);
    std::lock_guard lock(stored_->lock);
    stored_->memory.oursBefore = stored_->memory.storedBefore = patches_;
}

void PatchLibrary::persist()
{
    persist(DeferredWriter::When::afterDelay);
}

// The write captures copies of the list, changes and deletes as they are now; later edits reach
// disk only through a later persist.
void PatchLibrary::persist(DeferredWriter::When when)
{
    writers_.records.submitChecked(
        std::string(libraryKey),
        [stored = stored_, &shared = shared_, ours = patches_, changes = touched_, deleted = deletions_]
        {
            RecordsLock lock(stored->lock);
            // A lock not taken in time fails the write instead of waiting.
            if (lock.timedOut()) return WriteFailure::other;
            // The deletes first: grow-only, so what this side knows is added whatever else fails.
            // An unreadable record tells nothing and is rewritten with what is known here.
            const auto theirDeletions = storedDeletions(shared);
            auto allDeletions = theirDeletions.value_or(LibraryDeletions{});
            allDeletions.merge(deleted);
            WriteFailure failure = WriteFailure::none;
            if (!theirDeletions || allDeletions != *theirDeletions)
                failure = shared.storeNow(LibraryDeletions::key, textBytes(allDeletions.encode()));

            const auto text = storedText(shared, libraryKey);
            // No stored list reads as an empty one; an unreadable one stays none, and the refusal
            // check then falls back to the last stored copy remembered.
            const auto onDisk = text ? decodePatchList(*text) : std::vector<Patch>();
            // A delete sticks against every entry of its name saved before it, whichever side
            // holds the entry (one side may have saved and deleted a name between two writes).
            const auto mine = withoutDeleted(
                withoutRefusedImports(ours, stored->memory.oursBefore, changes,
                                      onDisk.value_or(stored->memory.storedBefore), allDeletions),
                allDeletions);
            // The merge runs inside writeMergedRecord with the memory, the list read above and our
            // filtered list, and the deletes are applied again to its result.
            const auto libraryFailure = writeMergedRecord(
                stored->memory, mine, [&] { return onDisk; },
                [&](const auto& ourList, const auto& ourListBefore, const auto& theirs, const auto&) {
                    return withoutDeleted(mergeLibrary(ourList, ourListBefore, theirs, changes, allDeletions),
                                          allDeletions);
                },
                [&](const std::vector<Patch>& result)
                {
                    const auto data = encodePatchList(result); // none for a value that is no number
                    return data ? shared.storeNow(libraryKey, textBytes(*data)) : WriteFailure::other;
                });
            // A failed delete write is reported ahead of the list's own result.
            return failure != WriteFailure::none ? failure : libraryFailure;
        },
        when);
}

void PatchLibrary::saveCurrentPatch()
{
    // An empty typed name saves as UNTITLED before savedName shapes it.
    const std::string typed = overlays_.saveName().empty() ? std::string("UNTITLED") : overlays_.saveName();
    const std::string name = savedName(typed);

    Patch entry = sound_.patch();
    entry.name = name;
    entry.ts = secondsSince1970();

    // A save replaces any entry of the same name and puts it at the top; the list is changed in
    // place, so listeners are told directly.
    std::erase_if(patches_, [&](const Patch& p) { return p.name == name; });
    patches_.insert(patches_.begin(), entry);
    touched(name, *entry.ts, LibraryChange::How::saved);
    changes_.sendChange();

    // The current sound takes the saved name, from a fresh copy of the sound, so it carries no ts.
    Patch renamed = sound_.patch();
    renamed.name = name;
    sound_.setPatch(std::move(renamed));
    overlays_.setShowSave(false);
    sound_.setEdited(false);

    // A save the player asked for lands at once, not after the delay that gathers played notes:
    // its entry, its preset file and the current sound's new name together.
    persist(DeferredWriter::When::now);
    sound_.persistCurrentPatch();
    // The preset file write gets its own copy of the entry.
    writers_.presetFiles.submitChecked(
        "preset:" + name,
        [entry, faults = writers_.faults]
        { return presets::writePresetFiles(std::span(&entry, 1), true, faults); },
        DeferredWriter::When::now);
    cloud_.fileSilently(entry);
}

void PatchLibrary::loadPatch(const Patch& patch)
{
    // The loaded sound carries no save time; a patch without a note keeps the current sound's
    // pattern, seqTempo and seqGate.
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
    // While the folder is being read, the name is kept so the folder's copy is not added back when
    // it arrives.
    if (readingFolder_) deletedWhileReading_.insert(name);
    std::erase_if(patches_, [&](const Patch& p) { return p.name == name; });
    const double now = secondsSince1970();
    // The delete is recorded with its time, so copies saved before it are dropped when writing and
    // importing.
    deletions_.add(name, now);
    touched(name, now, LibraryChange::How::deleted);
    changes_.sendChange();
    persist(DeferredWriter::When::now);
    writers_.presetFiles.submitChecked(
        "preset:" + name,
        [name, faults = writers_.faults] { return presets::removePresetFilesOf(name, faults); },
        DeferredWriter::When::now);
}

void PatchLibrary::stepSound(int delta)
{
    // Steps through the player's patches, then the factory ones, finding the current sound by its
    // name, first match.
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
        // Wraps both ways: with 5 patches, index 0 and delta -1 give (-1 % 5 + 5) % 5 = 4. A name
        // not in the list goes to the first for a positive delta, else to the last.
        index = ((i + delta) % length + length) % length;
    }
    else
        index = delta > 0 ? 0 : length - 1;
    loadPatch(list[static_cast<std::size_t>(index)]);
}

void PatchLibrary::importPresetFolder(MainThread& main, WorkerPool& workers)
{
    // Set before the read starts, so deletes and cloud batches that arrive meanwhile are held
    // back.
    readingFolder_ = true;
    // Only the folder's own files are read there; the merge with what the library holds by then
    // happens back here.
    workers.async(
        [this, &main, alive = std::weak_ptr<int>(alive_)]
        {
            // alive_ is checked on the worker and again on the main thread, so nothing runs for a
            // library destroyed meanwhile; the folder itself is read on the worker while the
            // posted task is built.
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
    // Folder patches deleted during the read are dropped; the rest go in as files already, and
    // cloud batches held back meanwhile follow in arrival order, so folder patches claim names
    // first.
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
            // Cloud results arriving during a folder read wait for it.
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
    // Names held by the library or the factory are taken; inserting each added name also drops
    // later duplicates within the batch.
    for (const auto& p : patches_)
        taken.insert(p.name);
    for (const auto& p : factoryPatches().patches)
        taken.insert(p.name);
    // The preset folder's copy of the default sound is no sound of the player's.
    if (!asPresetFiles) taken.insert(Patch{}.name);
    std::vector<Patch> added;
    std::size_t count = 0;
    for (auto& patch : patches)
    {
        // A patch is skipped when a delete outdates it or its name is taken.
        if (deletions_.outdates(patch.name, patch.ts) || !taken.insert(patch.name).second) continue;
        // Marked imported at its ts, or 0 when it has none.
        touched(patch.name, patch.ts.value_or(0.0), LibraryChange::How::imported);
        patches_.push_back(std::move(patch));
        ++count;
        if (asPresetFiles) added.push_back(patches_.back());
    }
    // Nothing added means no notice and no write.
    if (count == 0) return;
    changes_.sendChange();
    persist();
    // Only cloud imports are written as preset files, each batch under its own key from the
    // counter.
    if (added.empty()) return;
    // One write for the whole batch, flushed once: thousands of files never hold the panel up.
    writers_.presetFiles.submitChecked("imported:" + std::to_string(++importBatches_),
                                       [added = std::move(added), faults = writers_.faults]
                                       { return presets::writePresetFiles(added, false, faults); });
}

void PatchLibrary::touched(const std::string& name, double at, LibraryChange::How how)
{
    // Only the latest change per name is kept.
    touched_[name] = {at, how};
}

} // namespace q51
