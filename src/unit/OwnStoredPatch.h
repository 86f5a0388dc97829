#pragma once

#include <memory>
#include <mutex>

#include "core/Patch.h"
#include "platform/SettingsValue.h"

// The shared current patch as this process last stored it: its bytes and the patch they encode.
// A patch mirror of this process that reads those bytes back takes the patch from here rather
// than decoding it again (an encoded patch decodes to itself). Thread-safe.
namespace q51
{
class OwnStoredPatch
{
public:
    struct Entry
    {
        Bytes bytes;
        Patch patch;
    };

    void remember(Bytes bytes, Patch patch);
    // The patch when `bytes` are the ones last remembered, else null.
    std::shared_ptr<const Entry> recall(const Bytes& bytes) const;

    static OwnStoredPatch& process(); // the one of this process

private:
    mutable std::mutex lock_;
    std::shared_ptr<const Entry> last_; // under lock_; swapped whole, read outside it
};
} // namespace q51
