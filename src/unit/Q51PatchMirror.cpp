#include "unit/Q51PatchMirror.h"

#include <string_view>

#include "core/LenientDecoding.h"
#include "unit/OwnStoredPatch.h"
#include "unit/SharedDefaults.h"

namespace q51
{

Q51PatchMirror::Q51PatchMirror(Apply apply)
    : Q51PatchMirror(std::move(apply), sharedDefaults(), std::string(patchChangedNotificationName),
                     std::chrono::seconds(1))
{
}

Q51PatchMirror::Q51PatchMirror(Apply apply, const SettingsSuite& suite, std::string notificationName,
                               std::chrono::nanoseconds pollInterval)
    : suite_(suite), apply_(std::move(apply)), queue_("q51au.patch.mirror")
{
    observation_ = Notifier::observe(notificationName, [this] { notify(); });
    timer_ = queue_.repeating(pollInterval, [this] { check(false); });
}

Q51PatchMirror::~Q51PatchMirror()
{
    // Nothing may call in once the fields start to go: the poll and the observation stop first,
    // then queue_ (declared after the fields) drops what is queued and waits for a running check.
    timer_.cancel();
    observation_.cancel();
}

void Q51PatchMirror::notify()
{
    queue_.async([this] { check(true); });
}

void Q51PatchMirror::check(bool force)
{
    // The file lags behind this process's own sound until its store lands, which notifies again.
    if (OwnStoredPatch::process().storing()) return;
    auto data = suite_.data(sharedKeys::current);
    if (!force && data == lastData_) return;
    lastData_ = data;
    if (!data) return;
    // A copy keeps the callback alive should applying it end the owner, and with it this mirror.
    const Apply apply = apply_;
    if (const auto own = OwnStoredPatch::process().recall(*data))
    {
        apply(own->patch);
        return;
    }
    auto patch =
        decodePatchLeniently(std::string_view(reinterpret_cast<const char*>(data->data()), data->size()));
    if (patch) apply(*patch);
}

} // namespace q51
