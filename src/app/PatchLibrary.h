#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "app/Observable.h"
#include "core/Patch.h"
#include "platform/WriteFailure.h"

namespace q51
{
class CloudExchange;
class CurrentSound;
class DeferredWriter;
class MainThread;
class PanelOverlays;
class SettingsSuite;
class WorkerPool;

// The user's patch library, stored as "q51.lib" and mirrored as preset files: saving the current
// sound under the typed name, loading and deleting entries, stepping through library and factory
// sounds, the preset folder's import and the merge of patches brought in from the cloud.
//
// Its writes go to writer threads: "q51.lib" to `records`, preset files to `presetFiles`. Storing
// "q51.lib" merges with what is stored, under the records' lock that every instance takes: a name
// this library changed (saved, deleted, imported) since its last write takes its entry, a name
// another instance changed keeps theirs, and one both changed keeps the newer (the stored entry's
// save time against the time of this change). The list in memory stays as it is. A write that
// fails is reported through `failed` (on the writer's thread) and tried again with the next one.
// Main thread only; the writers and `shared` must outlive it, and a write still waiting needs
// nothing of the library.
class PatchLibrary
{
public:
    static constexpr std::string_view libraryKey = "q51.lib";
    using Failed = std::function<void(WriteFailure)>;

    struct Writers
    {
        DeferredWriter& records;
        DeferredWriter& presetFiles;
        Failed failed;
    };

    PatchLibrary(CurrentSound& sound, PanelOverlays& overlays, CloudExchange& cloud, SettingsSuite& shared,
                 const Observable& changes, Writers writers);
    ~PatchLibrary();

    const std::vector<Patch>& patches() const { return patches_; }

    void loadStored();
    void persist(); // "q51.lib"

    void saveCurrentPatch();
    void loadPatch(const Patch& patch);
    // Removes the entries of `name` and every preset file that holds one.
    void deletePatch(const std::string& name);
    // Loads the next (`delta` > 0) or previous sound of the library followed by the factory's.
    void stepSound(int delta);
    // Reads the preset folder on `workers` and, back on `main`, adds the patches whose names are
    // free then; a name deleted in between stays deleted. What the cloud brings back before that
    // waits for it, so the folder's patches come first. Nothing is read or added once the library
    // is gone.
    void importPresetFolder(MainThread& main, WorkerPool& workers);
    void importFromCloud();
    // Adds the patches whose names are free, as preset files too.
    void mergeImportedPatches(const std::vector<Patch>& patches);

private:
    // The preset folder's patches, read: those not deleted meanwhile join, then the cloud's.
    void addFolderPatches(std::vector<Patch> found);
    // Appends the patches whose names are free; tells and stores the library once if any was.
    void addWithFreeNames(std::vector<Patch> patches, bool asPresetFiles);

    CurrentSound& sound_;
    PanelOverlays& overlays_;
    CloudExchange& cloud_;
    SettingsSuite& shared_;
    const Observable& changes_;
    Writers writers_;
    std::vector<Patch> patches_;
    int importBatches_ = 0;

    // While the preset folder is being read: the names deleted and the cloud's patches meanwhile.
    bool readingFolder_ = false;
    std::unordered_set<std::string> deletedWhileReading_;
    std::vector<std::vector<Patch>> cloudWhileReading_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0); // held weakly by the folder's read

    struct Stored; // what the writes of "q51.lib" remember between them; behind its own mutex
    std::shared_ptr<Stored> stored_;
};

// "q51.lib" merged: `ours` over `stored` as mergeRecord does, by name (the first entry of a name
// counts). The order is ours, then the stored entries this list lacks: those stored ahead of
// every entry the two share go first (another's saves), the rest last (another's imports).
// `changedAt`: when ours changed, in seconds since 1970. Pure; any thread.
std::vector<Patch> mergeLibrary(const std::vector<Patch>& ours, const std::vector<Patch>& oursBefore,
                                const std::vector<Patch>& stored, const std::vector<Patch>& storedBefore,
                                double changedAt);

} // namespace q51
