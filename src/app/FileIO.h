#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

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
bool writeFileAtomically(const std::filesystem::path& file, std::string_view bytes);
// The same, telling why it failed. `syncNow` false skips the flushes, for copies of files kept
// elsewhere: a power cut may then leave the new file empty or missing.
WriteFailure replaceFile(const std::filesystem::path& file, std::string_view bytes, bool syncNow = true);

// Removes `file`; a missing file counts as removed.
WriteFailure removeFile(const std::filesystem::path& file);

// For tests: while one lives, every write and removal through these helpers fails with `error`
// (ENOSPC: a full disk, EROFS: a read-only folder) before it touches the disk. One at a time.
class FileWriteFault
{
public:
    explicit FileWriteFault(int error);
    ~FileWriteFault();
    FileWriteFault(const FileWriteFault&) = delete;
    FileWriteFault& operator=(const FileWriteFault&) = delete;
};

// create_directories without exceptions; true when the folder exists afterwards.
bool makeFolder(const std::filesystem::path& folder);

} // namespace q51
