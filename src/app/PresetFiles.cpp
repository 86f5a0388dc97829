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
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}
} // namespace

std::filesystem::path patchesFolderURL(std::string_view primary, std::string_view legacy)
{
    const auto docs = folders::documents();
    std::error_code ec;
    auto p = docs / primary;
    if (std::filesystem::exists(std::filesystem::symlink_status(p, ec))) return p;
    auto l = docs / legacy;
    if (std::filesystem::exists(std::filesystem::symlink_status(l, ec))) return l;
    return p;
}

std::filesystem::path presetFile(const std::filesystem::path& folder, std::string_view name)
{
    return fileInFolder(folder, name, extension);
}

bool savePresetFile(const Patch& patch)
{
    const auto folder = patchesFolderURL();
    makeFolder(folder);
    const auto data = patch.encode();
    if (!data) return false;
    return writeFileAtomically(presetFile(folder, patch.name), *data);
}

void removePresetFile(std::string_view name)
{
    std::error_code ec;
    std::filesystem::remove(presetFile(patchesFolderURL(), name), ec);
}

std::vector<Patch> readPresetFolder()
{
    std::vector<Patch> found;
    std::error_code ec;
    std::filesystem::directory_iterator it(patchesFolderURL(), ec);
    if (ec) return found;
    for (const std::filesystem::directory_iterator end; it != end; it.increment(ec))
    {
        if (ec) break;
        const auto& path = it->path();
        if (!lowerCase(path.filename().string()).ends_with(extension)) continue;
        const auto data = readWholeFile(path);
        if (!data) continue;
        if (auto patch = decodePatchLeniently(*data)) found.push_back(std::move(*patch));
    }
    return found;
}

} // namespace q51::presets
