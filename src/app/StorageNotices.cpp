/*
 * Turns write failures into the one pending status text the panel takes. report() and
 * reportSound() post the text to the main thread, and the posted work checks a weak reference to
 * alive_ so nothing runs once the notices are gone. soundReporter() goes through a Relay whose
 * mutex the destructor takes, so a call from the writer thread finishes or finds no notices. A
 * lasting cause set by checkSettings replaces the text of every later failure.
 */
#include "app/StorageNotices.h"

#include "app/MainThread.h"
#include "app/Notices.h"
#include "platform/SettingsSuite.h"

#include <mutex>

namespace q51
{

struct StorageNotices::Relay
{
    std::mutex lock;
    StorageNotices* notices = nullptr; // under lock; none once they are gone
};

StorageNotices::StorageNotices(MainThread& mainThread, const Observable& changes)
    : main_(mainThread), changes_(changes), relay_(std::make_shared<Relay>())
{
    relay_->notices = this;
}

StorageNotices::~StorageNotices()
{
    // Taking the lock lets a report already running finish before the pointer is cleared.
    std::lock_guard lock(relay_->lock); // waits for a report under way
    relay_->notices = nullptr;
}

std::function<void(WriteFailure)> StorageNotices::soundReporter()
{
    return [relay = relay_](WriteFailure failure)
    {
        std::lock_guard lock(relay->lock);
        if (relay->notices != nullptr) relay->notices->reportSound(failure);
    };
}

std::string_view StorageNotices::text(WriteFailure failure)
{
    switch (failure)
    {
    case WriteFailure::none:
        return {};
    case WriteFailure::diskFull:
        return noticeText(Notice::diskFull);
    case WriteFailure::readOnly:
        return noticeText(Notice::readOnly);
    case WriteFailure::other:
        // other, and any value outside these cases, falls through to the general notice.
        break;
    }
    return noticeText(Notice::notSaved);
}

std::string_view StorageNotices::soundText(WriteFailure failure)
{
    switch (failure)
    {
    case WriteFailure::none:
        return {};
    case WriteFailure::diskFull:
        return noticeText(Notice::soundDiskFull);
    case WriteFailure::readOnly:
        return noticeText(Notice::soundReadOnly);
    case WriteFailure::other:
        break;
    }
    return noticeText(Notice::soundNotKept);
}

void StorageNotices::report(WriteFailure failure)
{
    if (failure == WriteFailure::none) return;
    main_.post(
        [this, alive = std::weak_ptr<int>(alive_), failure]
        {
            // A lasting cause, once set, is told instead of the failure's own text.
            if (!alive.expired()) tell(lasting_.empty() ? text(failure) : lasting_);
        });
}

void StorageNotices::reportSound(WriteFailure failure)
{
    // Only the first failure of a run posts; a none clears the flag so the next failure is told
    // again.
    const bool wasFailing = soundFailing_->exchange(failure != WriteFailure::none);
    if (failure == WriteFailure::none || wasFailing) return;
    main_.post(
        [this, alive = std::weak_ptr<int>(alive_), failure]
        {
            if (!alive.expired()) tell(lasting_.empty() ? soundText(failure) : lasting_);
        });
}

void StorageNotices::tell(std::string_view text)
{
    publish(changes_, pending_, std::string(text));
}

void StorageNotices::checkSettings(const SettingsSuite& shared, const SettingsSuite& standard)
{
    // An unavailable suite wins over a read-only one; lasting_ is never cleared here.
    if (!shared.isAvailable() || !standard.isAvailable())
        lasting_ = noticeText(Notice::settingsUnavailable);
    else if (shared.isReadOnly() || standard.isReadOnly())
        lasting_ = noticeText(Notice::settingsReadOnly);
    // A damaged file set aside is told only when no lasting cause is.
    if (!lasting_.empty())
        tell(lasting_);
    else if (shared.damagedFilesSetAside() > 0 || standard.damagedFilesSetAside() > 0)
        tell(noticeText(Notice::settingsSetAside));
}

std::optional<std::string> StorageNotices::take()
{
    // A moved-from optional still holds a value, hence the reset.
    auto taken = std::move(pending_);
    pending_.reset();
    return taken;
}

} // namespace q51
