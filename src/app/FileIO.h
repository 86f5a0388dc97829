#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "app/WriteFaults.h"
#include "platform/WriteFailure.h"

namespace q51
{

// Small file helpers for the library's files. Any thread; errors never throw.

// The whole of a regular file (symlinks followed), or none when it is missing, not a regular
// file (a folder, a pipe), larger than `maxBytes` or unreadable.
std::optional<std::string> readWholeFile(const std::filesystem::path& file, std::size_t maxBytes = 1 << 20);

// Writes `bytes` to a hidden temporary file beside `file`, flushes it, renames it over `file` and
// flushes the folder, so readers see the old or the new file whole, a full or read-only folder
// leaves the old file as it was, and a save told as done survives a power cut. The file gets the
// permissions the umask gives. False on any failure (the temporary file is removed).
// Each write and removal here fails as `faults` says, when given (a test's).
bool writeFileAtomically(const std::filesystem::path& file, std::string_view bytes,
                         const WriteFaults* faults = nullptr);
// The same, telling why it failed. `syncNow` false skips the flushes, for copies of files kept
// elsewhere: a power cut may then leave the new file empty or missing.
WriteFailure replaceFile(const std::filesystem::path& file, std::string_view bytes, bool syncNow = true,
                         const WriteFaults* faults = nullptr);

// Removes `file`; a missing file counts as removed.
WriteFailure removeFile(const std::filesystem::path& file, const WriteFaults* faults = nullptr);

// create_directories without exceptions; true when the folder exists afterwards.
bool makeFolder(const std::filesystem::path& folder);

} // namespace q51
