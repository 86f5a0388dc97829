#pragma once

#include <cstdint>
#include <memory>
#include <mutex>

#include "core/Patch.h"
#include "platform/SettingsValue.h"

// The shared current patch as this process last stored it: its bytes and the patch they encode.
// A patch mirror of this process that reads those bytes back takes the patch from here rather
// than decoding it again (an encoded patch decodes to itself). While a store of this process is
// still on its way to the file, what the file holds is older than this process's sound, so a
// mirror applies none of it: the store's landing brings the next check. Thread-safe.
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

    // Remembers a store as it is handed over; call landed() with what this returns once it has
    // landed (or failed for good). A later store that takes a waiting one's place lands for both.
    std::uint64_t remember(Bytes bytes, Patch patch);
    void landed(std::uint64_t store);
    // A store remembered has not landed yet.
    bool storing() const;
    // The patch when `bytes` are the ones last remembered, else null.
    std::shared_ptr<const Entry> recall(const Bytes& bytes) const;

    static OwnStoredPatch& process(); // the one of this process

private:
    mutable std::mutex lock_;
    std::shared_ptr<const Entry> last_; // under lock_; swapped whole, read outside it
    std::uint64_t remembered_ = 0;      // under lock_: the stores handed over, counted
    std::uint64_t landed_ = 0;          // under lock_: the latest of them that landed
};
} // namespace q51
