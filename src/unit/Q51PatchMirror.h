#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "core/Patch.h"
#include "platform/Notifier.h"
#include "platform/SerialQueue.h"
#include "platform/SettingsSuite.h"

namespace q51
{

// Keeps one audio unit on the shared current patch: re-reads "q51.current" when the patch-changed
// notification arrives (always applying it) and on a one-second poll (applying only changed
// bytes; the first poll applies whatever is stored). Bytes this process stored itself are not
// decoded again, and nothing is read while a store of this process is still landing
// (OwnStoredPatch). Threads: every check and every `apply` call
// runs on the mirror's own serial queue; the destructor stops the poll and the observation and
// waits for a check in progress, so `apply` is never called after it returns.
class Q51PatchMirror
{
public:
    using Apply = std::function<void(const Patch&)>;

    // The shared suite, the patch-changed notification and a one-second poll.
    explicit Q51PatchMirror(Apply apply);
    Q51PatchMirror(Apply apply, const SettingsSuite& suite, std::string notificationName,
                   std::chrono::nanoseconds pollInterval);
    ~Q51PatchMirror();
    Q51PatchMirror(const Q51PatchMirror&) = delete;
    Q51PatchMirror& operator=(const Q51PatchMirror&) = delete;

    // The notification's entry: queues a forced check and returns. Any thread.
    void notify();

private:
    void check(bool force); // on queue_ only

    const SettingsSuite& suite_;
    const Apply apply_;
    std::optional<Bytes> lastData_; // touched on queue_ only
    SerialQueue queue_;             // after the fields its tasks use, so it stops first
    SerialQueue::Timer timer_;
    Notifier::Observation observation_;
};

} // namespace q51
