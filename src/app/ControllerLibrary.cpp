// The patch library: saving the current patch, loading and deleting entries, the preset folder's
// import at start-up and the merge of patches brought in from the cloud.
#include "app/SynthController.h"

#include <algorithm>
#include <chrono>

#include "app/CloudFiles.h"
#include "app/PatchNames.h"
#include "app/PresetFiles.h"
#include "core/FactoryPatches.h"
#include "platform/WorkerPool.h"

namespace q51
{
namespace
{
// Wall-clock seconds as a double, used as the saved entry's timestamp.
double secondsSince1970()
{
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

bool hasNote(const std::optional<std::vector<std::int64_t>>& pattern)
{
    // A step value of zero or more is a note; negative steps count as empty, and a missing pattern
    // has no note.
    return pattern && std::any_of(pattern->begin(), pattern->end(), [](std::int64_t s) { return s >= 0; });
}
} // namespace

void SynthController::saveCurrentPatch()
{
    // Example: an empty name field saves as UNTITLED, and a long typed name keeps only its first
    // 18 characters, in capitals.
    const std::string typed = saveName_.empty() ? std::string("UNTITLED") : saveName_;
    const std::string name = firstCharacters(upperCased(typed), 18);

    Patch entry = patch_;
    entry.name = name;
    entry.ts = secondsSince1970();

    // Every entry of that name is removed before the new one goes to the front, so a save never
    // leaves duplicates of its name.
    std::erase_if(userLibrary_, [&](const Patch& p) { return p.name == name; });
    userLibrary_.insert(userLibrary_.begin(), entry);
    changes.sendChange();

    // The live patch is renamed from patch_, not copied from entry, so it doesn't take the new
    // timestamp.
    Patch renamed = patch_;
    renamed.name = name;
    setPatch(std::move(renamed));
    publish(showSave_, false);
    publish(isEdited_, false);

    // Persisting follows the in-memory change: library, current patch, preset file, then a
    // background cloud copy that reports nothing.
    persistLibrary();
    persistCurrentPatch();
    presets::savePresetFile(entry);
    writeICloudPatchSilently(entry);
}

void SynthController::writeICloudPatchSilently(const Patch& entry)
{
    const auto data = entry.encode();
    if (!data) return;
    workers_.async(
        [container = cloudContainerSetting(), fileName = cloud::exportFileName(entry.name), data = *data]
        {
            const auto folder = cloud::containerFolder(container);
            (void)cloud::writeICloudPatch(folder, fileName, data);
        });
}

void SynthController::loadPatch(const Patch& patch)
{
    Patch copy = patch;
    // Timestamps stay with library entries; the loaded patch carries none.
    copy.ts.reset();
    // A patch with no note keeps the current pattern, tempo and gate, so loading a sound alone
    // doesn't wipe the sequence.
    if (!hasNote(patch.pattern))
    {
        copy.pattern = patch_.pattern;
        copy.seqTempo = patch_.seqTempo;
        copy.seqGate = patch_.seqGate;
    }
    setPatch(std::move(copy));
    publish(showLibrary_, false);
    publish(isEdited_, false);
    persistCurrentPatch();
}

void SynthController::deletePatch(const std::string& name)
{
    std::erase_if(userLibrary_, [&](const Patch& p) { return p.name == name; });
    changes.sendChange();
    persistLibrary();
    // This removes the preset file but doesn't touch any cloud copy.
    presets::removePresetFile(name);
}

bool SynthController::nameTaken(const std::string& name) const
{
    const auto same = [&](const Patch& p) { return p.name == name; };
    // Factory names count as taken too, so imports never shadow a factory patch.
    const auto& factory = factoryPatches().patches;
    return std::any_of(userLibrary_.begin(), userLibrary_.end(), same) ||
           std::any_of(factory.begin(), factory.end(), same);
}

void SynthController::importPresetFolder()
{
    int added = 0;
    // Files whose names are already taken are skipped, not merged, and the library is saved only
    // if something was added.
    for (auto& patch : presets::readPresetFolder())
    {
        if (nameTaken(patch.name)) continue;
        userLibrary_.push_back(std::move(patch));
        ++added;
    }
    if (added > 0)
    {
        changes.sendChange();
        persistLibrary();
    }
}

void SynthController::mergeImportedPatches(const std::vector<Patch>& patches)
{
    int added = 0;
    for (const auto& patch : patches)
    {
        if (nameTaken(patch.name)) continue;
        userLibrary_.push_back(patch);
        // Unlike the start-up import, each cloud patch that is kept is also written as a preset
        // file.
        presets::savePresetFile(patch);
        ++added;
    }
    if (added > 0)
    {
        changes.sendChange();
        persistLibrary();
    }
}

} // namespace q51
