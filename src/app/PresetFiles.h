#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

#include "core/Patch.h"

namespace q51
{

// The local patch folder and its ".q51patch" preset files: one JSON patch per file, named after
// the patch (made safe by safeFileName). Runs on the calling thread; errors are absorbed.
namespace presets
{

inline constexpr std::string_view extension = ".q51patch";

// documents/primary when something exists there, else documents/legacy when that exists, else
// documents/primary. Not created here. Every caller passes "PATCHES" and "Presets".
std::filesystem::path patchesFolderURL(std::string_view primary = "PATCHES",
                                       std::string_view legacy = "Presets");

// The preset file of a patch name in `folder`.
std::filesystem::path presetFile(const std::filesystem::path& folder, std::string_view name);

// Creates the folder and writes the patch's file, replacing an older one whole. False when
// encoding or writing failed; an existing file is then left as it was.
bool savePresetFile(const Patch& patch);

// Removes the preset file of `name`; a missing file or an error is ignored.
void removePresetFile(std::string_view name);

// Every readable patch in the folder, in listing order: entries whose extension is ".q51patch"
// in any letter case (hidden ones too), read leniently; other, unreadable or undecodable entries
// are skipped. Empty when the folder can't be listed.
std::vector<Patch> readPresetFolder();

} // namespace presets
} // namespace q51
