#pragma once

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

    static std::string_view text(WriteFailure failure); // empty for none

    void report(WriteFailure failure); // any thread
    void tell(std::string_view text);  // main thread
    // What the settings suites found when opened: a damaged file set aside, or no database at all.
    void checkSettings(const SettingsSuite& shared, const SettingsSuite& standard);

    // The news not shown yet; taking it clears it.
    std::optional<std::string> take();
    const std::optional<std::string>& pending() const { return pending_; }

private:
    MainThread& main_;
    const Observable& changes_;
    std::optional<std::string> pending_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

} // namespace q51
