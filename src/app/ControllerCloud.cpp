// The cloud exchange as the panel sees it: the file work runs on the worker pool over copies taken
// here, and every result comes back as a task on the main thread.
#include "app/SynthController.h"

#include <cstdlib>

#include "app/CloudFiles.h"
#include "platform/SettingsSuite.h"
#include "platform/WorkerPool.h"

namespace q51
{

// A non-empty Q51_CLOUD_DIR takes precedence over the stored cloudDirKey setting, and an empty
// value of either is treated as absent.
std::optional<std::string> SynthController::cloudContainerSetting() const
{
    if (const char* env = std::getenv("Q51_CLOUD_DIR"); env && *env) return std::string(env);
    if (auto setting = standard_.string(cloudDirKey); setting && !setting->empty()) return setting;
    return std::nullopt;
}

void SynthController::fileToICloud(const Patch& patch, Completion completion)
{
    const auto data = patch.encode();
    if (!data)
    {
        // An encoding failure is reported synchronously, before any task is queued.
        completion(std::string(cloud::couldNotReadThatPatch));
        return;
    }
    MainThread& main = main_;
    workers_.async(
        [&main, container = cloudContainerSetting(), fileName = cloud::exportFileName(patch.name),
         data = *data, completion = std::move(completion)]() mutable
        {
            auto status = cloud::writeICloudPatch(cloud::containerFolder(container), fileName, data);
            main.post([completion = std::move(completion), status = std::move(status)]
                      { completion(status); });
        });
}

void SynthController::sendAllToICloud(Completion completion)
{
    if (userLibrary_.empty())
    {
        completion(std::string(cloud::nothingSavedYet));
        return;
    }
    MainThread& main = main_;
    // userLibrary_ is copied into the task when it is queued, so later library edits don't change
    // what is sent.
    workers_.async(
        [&main, container = cloudContainerSetting(), patches = userLibrary_,
         completion = std::move(completion)]() mutable
        {
            const auto counts = cloud::sendAllWorker(cloud::containerFolder(container), patches);
            const std::string status =
                counts ? cloud::sendAllSummary(*counts) : std::string(cloud::outOfReach);
            main.post([completion = std::move(completion), status] { completion(status); });
        });
}

void SynthController::importFromICloudAsync()
{
    MainThread& main = main_;
    std::weak_ptr<int> alive = alive_;
    // The worker task captures this only to pass it on; the controller is touched only inside the
    // posted task, after the alive check.
    workers_.async(
        [this, &main, alive, container = cloudContainerSetting()]
        {
            auto patches = cloud::scanICloudFolder(cloud::containerFolder(container));
            if (patches.empty()) return;
            main.post(
                [this, alive, patches = std::move(patches)]
                {
                    // Merging runs on the main thread, and only while the controller still holds
                    // alive_.
                    if (!alive.expired()) mergeImportedPatches(patches);
                });
        });
}

} // namespace q51
