/*
 * Keeps a process-wide record of the last patch stored and a count of stores still in flight, all
 * guarded by one mutex.
 */
#include "unit/OwnStoredPatch.h"

#include <algorithm>

namespace q51
{
std::uint64_t OwnStoredPatch::remember(Bytes bytes, Patch patch)
{
    auto entry = std::make_shared<const Entry>(Entry{std::move(bytes), std::move(patch)});
    std::lock_guard lock(lock_);
    last_.swap(entry); // the old entry goes after the lock
    return ++remembered_;
}

void OwnStoredPatch::landed(std::uint64_t store)
{
    std::lock_guard lock(lock_);
    // Landings can arrive out of order: landing 3 then 2 leaves 3, and storing() turns false once
    // the latest store has landed.
    landed_ = std::max(landed_, store);
}

bool OwnStoredPatch::storing() const
{
    std::lock_guard lock(lock_);
    return landed_ < remembered_;
}

std::shared_ptr<const OwnStoredPatch::Entry> OwnStoredPatch::recall(const Bytes& bytes) const
{
    std::shared_ptr<const Entry> last;
    {
        std::lock_guard lock(lock_);
        last = last_;
    }
    return last && last->bytes == bytes ? last : nullptr;
}

OwnStoredPatch& OwnStoredPatch::process()
{
    static OwnStoredPatch own;
    return own;
}
} // namespace q51
