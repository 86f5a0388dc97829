#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Patch.h"

namespace q51
{

// The file side of the cloud exchange: patches travel as preset files in a folder that the user
// keeps in sync with any tool (the "container"). These functions touch only the file system and
// the values passed in, so they run on a worker; the controller hands their results to the main
// thread. Without a container nothing is filed.
namespace cloud
{

// Status texts shown in the library overlay.
inline constexpr std::string_view nothingSavedYet = "NOTHING SAVED YET";
inline constexpr std::string_view couldNotReadThatPatch = "COULD NOT READ THAT PATCH";
inline constexpr std::string_view noCloudFolder = "NO CLOUD FOLDER SET";
inline constexpr std::string_view cloudFolderMissing = "CLOUD FOLDER NOT FOUND";
inline constexpr std::string_view alreadyOnTheShelf = "ALREADY ON THE SHELF";
inline constexpr std::string_view filed = "FILED IN THE CLOUD FOLDER";
inline constexpr std::string_view couldNotFileIt = "COULD NOT FILE IT";

// The container named (by $Q51_CLOUD_DIR or the setting, see SynthController), or none when no
// folder is named or the one named does not exist: a sync folder that isn't there is out of
// reach, and is not made here.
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
                             std::string_view data);

struct SendAllCounts
{
    int sent = 0;
    int failed = 0;
    int same = 0;
};

// Files every patch; none when there is no container.
std::optional<SendAllCounts> sendAllWorker(const std::optional<std::filesystem::path>& container,
                                           const std::vector<Patch>& patches);

// The text for a finished send-all.
std::string sendAllSummary(const SendAllCounts& counts);

// Every readable patch file of the cloud patch folder, in listing order: names not starting with
// "." that end in ".q51patch" in any letter case, read leniently; others are skipped.
std::vector<Patch> scanICloudFolder(const std::optional<std::filesystem::path>& container);

} // namespace cloud
} // namespace q51
