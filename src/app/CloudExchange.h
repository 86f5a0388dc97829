#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Patch.h"

namespace q51
{
class MainThread;
class WorkerPool;
class WriteFaults;

// The panel's side of the cloud exchange: the file work runs on the worker pool over copies taken
// here, and every result comes back as a task on the main thread.
// Main thread only; a result that arrives after the exchange is gone is dropped.
class CloudExchange
{
public:
    // The completion of a cloud request: one status text, called exactly once.
    using Completion = std::function<void(std::string)>;
    // Patches found in the container, on the main thread.
    using Found = std::function<void(const std::vector<Patch>&)>;

    // `faults`, when given (a test's), makes the filing fail; it must outlive the pool's tasks.
    CloudExchange(MainThread& mainThread, WorkerPool& workers, const WriteFaults* faults = nullptr);

    // The container named by $Q51_CLOUD_DIR; none (unset or empty) = no cloud.
    std::optional<std::string> containerSetting() const;

    // Files one patch, or every patch given, and reports how it went.
    void file(const Patch& patch, Completion completion);
    void sendAll(std::vector<Patch> patches, Completion completion);
    // Files one patch and reports nothing.
    void fileSilently(const Patch& patch);
    // Reads the container's patches; `found` runs only when there are some.
    void fetchAll(Found found);

private:
    MainThread& main_;
    WorkerPool& workers_;
    const WriteFaults* faults_;

    // Work handed to the main thread checks this, as a weak reference to the exchange.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

} // namespace q51
