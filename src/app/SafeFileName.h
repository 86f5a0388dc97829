#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace q51
{

// Patch and sample names become file names only inside their own folder. A name that is safe as
// one path component stays as it is; one holding "/" or a NUL, or one that is "." or "..", is
// written with "%" escapes ("%2F", "%00", "%2E", and "%25" for a "%" of such a name), so that no
// typed or imported name can reach outside the folder. The name inside the file is not touched.
// Pure functions; any thread.
std::string safeFileName(std::string_view name);

// folder / (safeFileName(name) + extension); always a direct child of `folder`. A name too long
// for one file name (240 bytes with the extension, leaving room for a temporary name beside it)
// keeps its start and ends in "~" and a hash of the whole name.
std::filesystem::path fileInFolder(const std::filesystem::path& folder, std::string_view name,
                                   std::string_view extension);

} // namespace q51
