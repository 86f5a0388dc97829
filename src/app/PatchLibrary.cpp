#include "app/PatchLibrary.h"

#include <algorithm>
#include <chrono>

#include "app/CloudExchange.h"
#include "app/CurrentSound.h"
#include "app/PanelOverlays.h"
#include "app/PatchNames.h"
#include "app/PresetFiles.h"
#include "app/StoredText.h"
#include "core/FactoryPatches.h"
#include "core/LenientDecoding.h"
#include "platform/SettingsSuite.h"

namespace q51
{
namespace
{
double secondsSince1970()
{
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

bool hasNote(const std::optional<std::vector<std::int64_t>>& pattern)
{
    return pattern && std::any_of(pattern->begin(), pattern->end(), [](std::int64_t s) { return s >= 0; });
}
} // namespace

PatchLibrary::PatchLibrary(CurrentSound& sound, PanelOverlays& overlays, CloudExchange& cloud,
                           SettingsSuite& shared, const Observable& changes)
    : sound_(sound), overlays_(overlays), cloud_(cloud), shared_(shared), changes_(changes)
{
}

void PatchLibrary::loadStored()
{
    if (const auto library = storedText(shared_, libraryKey))
        if (auto list = decodePatchList(*library)) publish(changes_, patches_, std::move(*list));
}

void PatchLibrary::persist()
{
    const auto data = encodePatchList(patches_);
    if (!data) return;
    shared_.set(libraryKey, textBytes(*data));
}

void PatchLibrary::saveCurrentPatch()
{
    const std::string typed = overlays_.saveName().empty() ? std::string("UNTITLED") : overlays_.saveName();
    const std::string name = firstCharacters(upperCased(typed), 18);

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
    presets::savePresetFile(entry);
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
    std::erase_if(patches_, [&](const Patch& p) { return p.name == name; });
    changes_.sendChange();
    persist();
    presets::removePresetFile(name);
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

bool PatchLibrary::nameTaken(const std::string& name) const
{
    const auto same = [&](const Patch& p) { return p.name == name; };
    const auto& factory = factoryPatches().patches;
    return std::any_of(patches_.begin(), patches_.end(), same) ||
           std::any_of(factory.begin(), factory.end(), same);
}

void PatchLibrary::importPresetFolder()
{
    addWithFreeNames(presets::readPresetFolder(), false);
}

void PatchLibrary::importFromCloud()
{
    // The exchange drops what comes back after it is gone, and it goes with this library.
    cloud_.fetchAll([this](const std::vector<Patch>& patches) { mergeImportedPatches(patches); });
}

void PatchLibrary::mergeImportedPatches(const std::vector<Patch>& patches)
{
    addWithFreeNames(patches, true);
}

void PatchLibrary::addWithFreeNames(std::vector<Patch> patches, bool asPresetFiles)
{
    int added = 0;
    for (auto& patch : patches)
    {
        if (nameTaken(patch.name)) continue;
        if (asPresetFiles) presets::savePresetFile(patch);
        patches_.push_back(std::move(patch));
        ++added;
    }
    if (added > 0)
    {
        changes_.sendChange();
        persist();
    }
}

} // namespace q51
