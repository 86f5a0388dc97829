#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "app/LibraryDeletions.h"
#include "app/Observable.h"
#include "core/Patch.h"
#include "platform/DeferredWriter.h"

namespace q51
{
class CloudExchange;
class CurrentSound;
class MainThread;
class PanelOverlays;
class SettingsSuite;
class WorkerPool;
class WriteFaults;

// How this instance last changed a name of the library, and when (seconds since 1970; for an
// import, the imported copy's save time, 0 without one).
struct LibraryChange
{
    enum class How
    {
        saved,
        deleted,
        imported,
    };
    double at = 0.0;
    How how = How::saved;
};
using LibraryChanges = std::map<std::string, LibraryChange>;

// The user's patch library, stored as "q51.lib" and mirrored as preset files: saving the current
// sound under the typed name, loading and deleting entries, stepping through library and factory
// sounds, the preset folder's import and the merge of patches brought in from the cloud.
//
// Its writes go to writer threads: "q51.lib" to `records`, preset files to `presetFiles`; a save
// or a delete starts them at once, imports a moment later. Storing "q51.lib" merges with what is
// stored, under the records' lock that every instance takes: a name this library changed (saved,
// deleted) since its last write takes its entry, a name another instance changed keeps theirs,
// and one both changed keeps the later change (a stored entry's save time, a stored delete's
// time, against the time of this change). An imported name never replaces a stored entry. The
// player's deletes are kept as "q51.lib.deleted", so an import brings a deleted name back only
// with a copy saved after the delete. The list in memory stays as it is. A write that fails goes
// to the writers' failure report and is tried again with the next one.
// Main thread only; the writers and `shared` must outlive it, and a write still waiting needs
// nothing of the library.
class PatchLibrary
{
public:
    static constexpr std::string_view libraryKey = "q51.lib";

    struct Writers
    {
        DeferredWriter& records;
        DeferredWriter& presetFiles;
        // A test's faults, handed to the preset files' writes (none in production).
        const WriteFaults* faults = nullptr;
    };

    PatchLibrary(CurrentSound& sound, PanelOverlays& overlays, CloudExchange& cloud, SettingsSuite& shared,
                 const Observable& changes, Writers writers);
    ~PatchLibrary();

    const std::vector<Patch>& patches() const { return patches_; }

    void loadStored();
    void persist(); // "q51.lib", a moment later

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
    // The names deleted, by any instance as far as this one knows, and when.
    const LibraryDeletions& deletions() const { return deletions_; }

private:
    void persist(DeferredWriter::When when);
    // A name's change by this instance, for the merge.
    void touched(const std::string& name, double at, LibraryChange::How how);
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
    LibraryChanges touched_;
    LibraryDeletions deletions_;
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
// counts), where a name both changed keeps the later change: `ourChanges` says when this instance
// changed each name, and the stored side's time is its entry's save time or, for a name it
// lacks, its delete in `storedDeletions` (unknown: older than any save). A name ours only
// imported yields to a stored entry and to a delete at or after its copy's save time. A name ours
// deleted last goes with every entry saved before the delete, even when ours never wrote it
// (saved and deleted again between two writes).
// The order is ours, then the stored entries this list lacks: those stored ahead of every entry
// the two share go first (another's saves), the rest last (another's imports).
// Pure; any thread; never throws for a name either side lacks.
std::vector<Patch> mergeLibrary(const std::vector<Patch>& ours, const std::vector<Patch>& oursBefore,
                                const std::vector<Patch>& stored, const LibraryChanges& ourChanges,
                                const LibraryDeletions& storedDeletions);

} // namespace q51
