/*
 * Runs the cloud exchange's file work off the main thread. Each request encodes or checks its
 * input on the calling thread, then copies the container setting, file name, bytes or patch list
 * into a task for the worker pool. That task posts its status text back through the main thread's
 * queue. Requests that report something end in one call of their completion with a notice text,
 * while the silent filing posts nothing. Fetching checks a weak reference to alive_ before handing
 * patches over, so a result that lands after the exchange is destroyed is dropped.
 */
#include "app/CloudExchange.h"

#include <cstdlib>

#include "app/CloudFiles.h"
#include "app/MainThread.h"
#include "app/Notices.h"
#include "platform/WorkerPool.h"

namespace q51
{

CloudExchange::CloudExchange(MainThread& mainThread, WorkerPool& workers, const WriteFaults* faults)
    : main_(mainThread), workers_(workers), faults_(faults)
{
}

std::optional<std::string> CloudExchange::containerSetting() const
{
    // Only the environment is read, and an empty value counts as unset, so Q51_CLOUD_DIR set to ""
    // means no container.
    if (const char* env = std::getenv("Q51_CLOUD_DIR"); env && *env) return std::string(env);
    return std::nullopt;
}

void CloudExchange::file(const Patch& patch, Completion completion)
{
    const auto data = patch.encode();
    // A patch that cannot be encoded is reported at once and synchronously, and no task is queued.
    if (!data)
    {
        completion(std::string(noticeText(Notice::couldNotReadThatPatch)));
        return;
    }
    MainThread& main = main_;
    // The container setting is read in the capture, on the caller's thread, so a later change of
    // the variable doesn't affect this request.
    workers_.async(
        [&main, faults = faults_, container = containerSetting(),
         fileName = cloud::exportFileName(patch.name), data = *data,
         completion = std::move(completion)]() mutable
        {
            const auto folder = cloud::containerFolder(container);
            auto status = folder ? cloud::writeICloudPatch(folder, fileName, data, faults)
                                 : std::string(cloud::noContainer(container));
            main.post([completion = std::move(completion), status = std::move(status)]
                      { completion(status); });
        });
}

void CloudExchange::sendAll(std::vector<Patch> patches, Completion completion)
{
    if (patches.empty())
    {
        completion(std::string(noticeText(Notice::nothingSavedYet)));
        return;
    }
    MainThread& main = main_;
    workers_.async(
        [&main, faults = faults_, container = containerSetting(), patches = std::move(patches),
         completion = std::move(completion)]() mutable
        {
            const auto counts = cloud::sendAllWorker(cloud::containerFolder(container), patches, faults);
            const std::string status =
                counts ? cloud::sendAllSummary(*counts) : std::string(cloud::noContainer(container));
            main.post([completion = std::move(completion), status] { completion(status); });
        });
}

void CloudExchange::fileSilently(const Patch& patch)
{
    const auto data = patch.encode();
    if (!data) return;
    workers_.async(
        [faults = faults_, container = containerSetting(), fileName = cloud::exportFileName(patch.name),
         data = *data]
        {
            const auto folder = cloud::containerFolder(container);
            (void)cloud::writeICloudPatch(folder, fileName, data, faults);
        });
}

void CloudExchange::fetchAll(Found found)
{
    MainThread& main = main_;
    std::weak_ptr<int> alive = alive_;
    workers_.async(
        [&main, alive, container = containerSetting(), found = std::move(found)]() mutable
        {
            auto patches = cloud::scanICloudFolder(cloud::containerFolder(container));
            // An empty scan posts nothing, so `found` never runs with an empty list.
            if (patches.empty()) return;
            main.post(
                [alive, found = std::move(found), patches = std::move(patches)]
                {
                    if (!alive.expired()) found(patches);
                });
        });
}

} // namespace q51
