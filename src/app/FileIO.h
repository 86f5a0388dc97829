#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace q51
{

// Small file helpers for the library's files. Any thread; errors never throw.

// The whole of a regular file (symlinks followed), or none when it is missing, not a regular
// file (a folder, a pipe), larger than `maxBytes` or unreadable.
std::optional<std::string> readWholeFile(const std::filesystem::path& file, std::size_t maxBytes = 1 << 20);

// Writes `bytes` to a hidden temporary file beside `file`, flushes it and renames it over `file`,
// so readers see the old or the new file whole and a full or read-only folder leaves the old file
// as it was. False on any failure (the temporary file is removed).
bool writeFileAtomically(const std::filesystem::path& file, std::string_view bytes);

// create_directories without exceptions; true when the folder exists afterwards.
bool makeFolder(const std::filesystem::path& folder);

} // namespace q51
