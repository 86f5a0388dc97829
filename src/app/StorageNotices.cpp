#include "app/StorageNotices.h"

#include "app/MainThread.h"
#include "app/Notices.h"
#include "platform/SettingsSuite.h"

namespace q51
{

StorageNotices::StorageNotices(MainThread& mainThread, const Observable& changes)
    : main_(mainThread), changes_(changes)
{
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
        break;
    }
    return noticeText(Notice::notSaved);
}

void StorageNotices::report(WriteFailure failure)
{
    if (failure == WriteFailure::none) return;
    main_.post(
        [this, alive = std::weak_ptr<int>(alive_), failure]
        {
            if (!alive.expired()) tell(text(failure));
        });
}

void StorageNotices::tell(std::string_view text)
{
    publish(changes_, pending_, std::string(text));
}

void StorageNotices::checkSettings(const SettingsSuite& shared, const SettingsSuite& standard)
{
    if (!shared.isAvailable() || !standard.isAvailable())
        tell(noticeText(Notice::settingsUnavailable));
    else if (shared.damagedFilesSetAside() > 0 || standard.damagedFilesSetAside() > 0)
        tell(noticeText(Notice::settingsSetAside));
}

std::optional<std::string> StorageNotices::take()
{
    auto taken = std::move(pending_);
    pending_.reset();
    return taken;
}

} // namespace q51
