#pragma once

#include <filesystem>
#include <string>

namespace q51
{

// The two ends of replacing a file whole: a new hidden file beside it to write into, and, once
// that is renamed over the file, a sync of the folder so the rename itself survives a power cut.
// Any thread; errors never throw.

struct NewFile
{
    int fd = -1; // -1, with errno set, when no file could be made
    std::string path;
};

// A new file "." + the file's name + "." + six random characters beside `file`, open for writing.
// Made with the permissions the process's umask leaves of 0666, as any file the user writes, and
// never over a file that is there. The umask is not changed, so other threads are not affected.
NewFile makeFileBeside(const std::filesystem::path& file);

// Writes the folder's entries to the disk; 0, or the errno of the failure. A file system that
// can't sync a folder (EINVAL) counts as synced.
int syncFolder(const std::filesystem::path& folder);

} // namespace q51
