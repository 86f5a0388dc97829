#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/Observable.h"
#include "platform/WriteFailure.h"

namespace q51
{
class MainThread;
class SettingsSuite;

// Tells the player when what the panel stores did not reach the disk, or when the settings could
// not be opened or were found damaged: the latest such news as one short status text, which the
// panel takes and shows (its texts are rows of the notice table, app/Notices.h). What is in memory
// stays as it is either way.
// Threads: report() from any thread (it hands the news to the main thread); the rest main thread
// only. News that arrives after the notices are gone is dropped.
class StorageNotices
{
public:
    StorageNotices(MainThread& mainThread, const Observable& changes);
    ~StorageNotices();
    StorageNotices(const StorageNotices&) = delete;
    StorageNotices& operator=(const StorageNotices&) = delete;

    static std::string_view text(WriteFailure failure); // empty for none

    static std::string_view soundText(WriteFailure failure); // empty for none

    void report(WriteFailure failure); // any thread
    // How the current sound's own store went: a failure is told once per run of failures (a
    // fader drag fails at every move), again after one that landed. Any thread.
    void reportSound(WriteFailure failure);
    // reportSound for a caller that may outlive these notices (the settings suite's writer
    // thread): once they are gone it does nothing.
    std::function<void(WriteFailure)> soundReporter();
    // report() as a writer's failure report; it must not outlive the notices.
    FailureReport reporter()
    {
        return [this](WriteFailure failure) { report(failure); };
    }
    void tell(std::string_view text); // main thread
    // What the settings suites found when opened: a damaged file set aside, a database that can
    // only be read, or none at all. The last two last the session: every later failure is told
    // as that cause, so each save that can't be kept says so again.
    void checkSettings(const SettingsSuite& shared, const SettingsSuite& standard);

    // The news not shown yet; taking it clears it.
    std::optional<std::string> take();
    const std::optional<std::string>& pending() const { return pending_; }

private:
    MainThread& main_;
    const Observable& changes_;
    std::optional<std::string> pending_;
    std::string_view lasting_; // main thread: a cause every failure is told as; empty for none
    std::shared_ptr<std::atomic<bool>> soundFailing_ = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    struct Relay; // what soundReporter() holds: these notices while they live
    std::shared_ptr<Relay> relay_;
};

} // namespace q51
