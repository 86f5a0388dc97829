#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/Observable.h"
#include "core/Patch.h"

namespace q51
{
class CloudExchange;
class CurrentSound;
class PanelOverlays;
class SettingsSuite;

// The user's patch library, stored as "q51.lib" and mirrored as preset files: saving the current
// sound under the typed name, loading and deleting entries, stepping through library and factory
// sounds, the preset folder's import and the merge of patches brought in from the cloud.
// Main thread only.
class PatchLibrary
{
public:
    static constexpr std::string_view libraryKey = "q51.lib";

    PatchLibrary(CurrentSound& sound, PanelOverlays& overlays, CloudExchange& cloud, SettingsSuite& shared,
                 const Observable& changes);

    const std::vector<Patch>& patches() const { return patches_; }

    void loadStored();
    void persist(); // "q51.lib"

    void saveCurrentPatch();
    void loadPatch(const Patch& patch);
    void deletePatch(const std::string& name);
    // Loads the next (`delta` > 0) or previous sound of the library followed by the factory's.
    void stepSound(int delta);
    void importPresetFolder();
    void importFromCloud();
    // Adds the patches whose names are free, as preset files too.
    void mergeImportedPatches(const std::vector<Patch>& patches);

private:
    bool nameTaken(const std::string& name) const;
    // Appends the patches whose names are free; tells and stores the library once if any was.
    void addWithFreeNames(std::vector<Patch> patches, bool asPresetFiles);

    CurrentSound& sound_;
    PanelOverlays& overlays_;
    CloudExchange& cloud_;
    SettingsSuite& shared_;
    const Observable& changes_;
    std::vector<Patch> patches_;
};

} // namespace q51
