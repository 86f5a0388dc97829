#include "unit/OwnStoredPatch.h"

namespace q51
{
void OwnStoredPatch::remember(Bytes bytes, Patch patch)
{
    auto entry = std::make_shared<const Entry>(Entry{std::move(bytes), std::move(patch)});
    std::lock_guard lock(lock_);
    last_.swap(entry); // the old entry goes after the lock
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
