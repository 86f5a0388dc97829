#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/WriteFaults.h"
#include "core/Patch.h"

namespace q51
{

// The file side of the cloud exchange: patches travel as preset files in a folder that the user
// keeps in sync with any tool (the "container"). These functions touch only the file system and
// the values passed in, so they run on a worker; the controller hands their results to the main
// thread. Without a container nothing is filed. The status texts for the user are rows of the
// notice table (app/Notices.h). The writes fail as `faults` says, when given (app/FileIO.h).
namespace cloud
{

// The container named (by $Q51_CLOUD_DIR, see CloudExchange), or none when no folder is named or
// the one named does not exist: a sync folder that isn't there is out of reach, and is not made
// here.
std::optional<std::filesystem::path> containerFolder(const std::optional<std::string>& named);

// Why there is no container for what was named: nothing named, or the folder named isn't there.
std::string_view noContainer(const std::optional<std::string>& named);

// container/"Documents", made if missing; none without a container.
std::optional<std::filesystem::path>
iCloudDocumentsURL(const std::optional<std::filesystem::path>& container);

// documents/"Q-51"/"PATCHES".
std::filesystem::path patchFolder(const std::filesystem::path& documents);

// "Q-51 " + the name in capitals + " PATCH.q51patch".
std::string exportFileName(std::string_view name);

// Files one patch's JSON under `fileName`; returns the status text for the user (noCloudFolder
// without a container).
std::string writeICloudPatch(const std::optional<std::filesystem::path>& container, std::string_view fileName,
                             std::string_view data, const WriteFaults* faults = nullptr);

struct SendAllCounts
{
    int sent = 0;
    int failed = 0;
    int same = 0;
};

// Files every patch; none when there is no container.
std::optional<SendAllCounts> sendAllWorker(const std::optional<std::filesystem::path>& container,
                                           const std::vector<Patch>& patches,
                                           const WriteFaults* faults = nullptr);

// The text for a finished send-all.
std::string sendAllSummary(const SendAllCounts& counts);

// Every readable patch file of the cloud patch folder, in listing order: names not starting with
// "." that end in ".q51patch" in any letter case, read leniently; others are skipped.
std::vector<Patch> scanICloudFolder(const std::optional<std::filesystem::path>& container);

} // namespace cloud
} // namespace q51
