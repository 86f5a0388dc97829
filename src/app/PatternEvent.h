#pragma once

#include <cstdint>
#include <optional>

namespace q51
{

// One recorded note of a pattern slot, placed on a 16th-note step. A plain value.
struct PatternEvent
{
    std::int64_t step = 0;                // 16th-note steps from the start of the pattern
    std::int64_t key = 0;                 // MIDI note number
    std::optional<float> velocity;        // 0…1; absent means full level
    std::optional<std::int64_t> duration; // steps; absent means one step

    bool operator==(const PatternEvent&) const = default;
};

} // namespace q51
