#pragma once

#include <filesystem>
#include <span>
#include <string_view>
#include <vector>

#include "app/WriteFaults.h"
#include "core/Patch.h"
#include "platform/WriteFailure.h"

namespace q51
{

// The local patch folder and its ".q51patch" preset files: one JSON patch per file, named after
// the patch (made safe by safeFileName). Runs on the calling thread (the panel hands the writes to
// its writer thread); writes say why they failed.
namespace presets
{

inline constexpr std::string_view extension = ".q51patch";

// documents/primary when something exists there, else documents/legacy when that exists, else
// documents/primary. Not created here. Every caller passes "PATCHES" and "Presets".
std::filesystem::path patchesFolderURL(std::string_view primary = "PATCHES",
                                       std::string_view legacy = "Presets");

// The preset file of a patch name in `folder`.
std::filesystem::path presetFile(const std::filesystem::path& folder, std::string_view name);

// Creates the folder and writes each patch's file, replacing an older one whole; the file of a
// patch that fails to encode or write is left as it was. `syncNow` false doesn't wait for the disk:
// for a batch of imports, copies of files that stay in the cloud folder, which the next import
// brings back after a power cut. The first failure. `faults` as for the file helpers (app/FileIO.h).
WriteFailure writePresetFiles(std::span<const Patch> patches, bool syncNow = true,
                              const WriteFaults* faults = nullptr);

// Removes every preset file that holds a patch of `name`, whatever the file is called, and the
// file named after it.
WriteFailure removePresetFilesOf(std::string_view name, const WriteFaults* faults = nullptr);

// Every readable patch in the folder, in listing order: entries whose extension is ".q51patch"
// in any letter case (hidden ones too), read leniently; other, unreadable or undecodable entries
// are skipped. Empty when the folder can't be listed.
std::vector<Patch> readPresetFolder();

} // namespace presets
} // namespace q51
