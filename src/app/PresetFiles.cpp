/*
 * Finds, writes, removes and reads the preset files of the patch folder. patchesFolderURL picks
 * the folder and presetFile names each file inside it. A shared directory walk decodes every
 * matching file, so removal and reading see the same set of patches. Writes and removals carry on
 * past a failure and report the first one.
 */
#include "app/PresetFiles.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "app/FileIO.h"
#include "app/SafeFileName.h"
#include "core/LenientDecoding.h"
#include "platform/Folders.h"

namespace q51::presets
{
namespace
{
std::string lowerCase(std::string s)
{
    // Each byte goes through unsigned char so bytes above 127 don't reach tolower as negative
    // values. Multi-byte letters are left as they were.
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Calls visit(path, patch) for each preset file in the folder that reads as a patch; the rest are
// passed over.
template <typename Visit> void forEachPresetFile(const std::filesystem::path& folder, Visit&& visit)
{
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec);
    // A folder that can't be opened visits nothing. An error while advancing stops the walk there,
    // keeping what was already visited.
    if (ec) return;
    for (const std::filesystem::directory_iterator end; it != end; it.increment(ec))
    {
        if (ec) break;
        const auto& path = it->path();
        // The extension match ignores case, so "Bass.Q51PATCH" counts.
        if (!lowerCase(path.filename().string()).ends_with(extension)) continue;
        const auto data = readWholeFile(path);
        if (!data) continue;
        if (auto patch = decodePatchLeniently(*data)) visit(path, std::move(*patch));
    }
}
} // namespace

std::filesystem::path patchesFolderURL(std::string_view primary, std::string_view legacy)
{
    const auto docs = folders::documents();
    std::error_code ec;
    auto p = docs / primary;
    // symlink_status means a dangling link still counts as present. Its error code is not checked,
    // so an entry that can't be examined counts as absent.
    if (std::filesystem::exists(std::filesystem::symlink_status(p, ec))) return p;
    auto l = docs / legacy;
    if (std::filesystem::exists(std::filesystem::symlink_status(l, ec))) return l;
    return p;
}

std::filesystem::path presetFile(const std::filesystem::path& folder, std::string_view name)
{
    return fileInFolder(folder, name, extension);
}

WriteFailure writePresetFiles(std::span<const Patch> patches, bool syncNow, const WriteFaults* faults)
{
    // An empty span returns before the folder is looked up or created.
    if (patches.empty()) return WriteFailure::none;
    const auto folder = patchesFolderURL();
    makeFolder(folder);
    WriteFailure first = WriteFailure::none;
    for (const auto& patch : patches)
    {
        const auto data = patch.encode();
        const auto failure =
            data ? replaceFile(presetFile(folder, patch.name), *data, syncNow, faults) : WriteFailure::other;
        // first stays none until some patch fails, and later patches are still written after that.
        if (first == WriteFailure::none) first = failure;
    }
    return first;
}

WriteFailure removePresetFilesOf(std::string_view name, const WriteFaults* faults)
{
    const auto folder = patchesFolderURL();
    // The file named after the patch goes first, so the walk below finds only other files whose
    // decoded patch name matches.
    WriteFailure first = removeFile(presetFile(folder, name), faults);
    std::vector<std::filesystem::path> holding;
    forEachPresetFile(folder,
                      [&](const std::filesystem::path& path, Patch&& patch)
                      {
                          // Paths are gathered during the walk and removed afterwards, so the
                          // folder isn't changed while it is being iterated.
                          if (patch.name == name) holding.push_back(path);
                      });
    for (const auto& path : holding)
        if (const auto failure = removeFile(path, faults); first == WriteFailure::none) first = failure;
    return first;
}

std::vector<Patch> readPresetFolder()
{
    std::vector<Patch> found;
    forEachPresetFile(patchesFolderURL(), [&](const std::filesystem::path&, Patch&& patch)
                      { found.push_back(std::move(patch)); });
    return found;
}

} // namespace q51::presets
