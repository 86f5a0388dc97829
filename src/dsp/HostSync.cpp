/*
 * Turns each block's host beat position into a 16th-step position, eased toward the host when it
 * is near the predicted spot, or taken as a jump otherwise.
 */
#include "dsp/HostSync.h"

#include <algorithm>
#include <cmath>

namespace q51
{

std::optional<HostSync::Relocation> HostSync::sync(bool moving, int frameCount, float bpm,
                                                   double beatPosition)
{
    const bool wasMoving = wasMoving_;
    wasMoving_ = moving;
    // The first moving block, a stop or a non-finite position only resets; the far-off expected_
    // makes the next block a jump.
    if (!moving || !wasMoving || !std::isfinite(beatPosition))
    {
        moving_ = false;
        expected_ = -1000000.0;
        return std::nullopt;
    }
    double pos = 4.0 * beatPosition;
    const double diff = pos - expected_;
    const bool jump = std::abs(diff) > 0.5;
    if (jump)
        locked_ = 0;
    else
    {
        ++locked_;
        // Weights 1/2, 1/3 … 1/50 average early blocks; at locked_ 49 it already reaches 0.02, so
        // the fixed weight continues seamlessly.
        const double w = locked_ <= 49 ? 1.0 / static_cast<double>(locked_ + 1) : 0.02;
        pos = expected_ + diff * w; // settles on the host's clock without following its jitter
    }
    pos_ = pos;
    moving_ = true;
    // bpm/15 steps per second: 120 bpm, 480 frames at 48000 Hz advance 0.08 steps.
    expected_ =
        pos + static_cast<double>(bpm) * std::max(frameCount, 0) / (static_cast<double>(sampleRate_) * 15.0);
    return Relocation{jump, pos};
}

} // namespace q51
