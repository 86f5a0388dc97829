#pragma once

#include <cstdint>
#include <optional>

namespace q51
{

// Follows the host's transport: from the second moving block on, a position in 16th steps that
// settles smoothly on the host's clock, or jumps when the host is more than half a step away from
// where it was expected.
// Threads: render thread only (or while nothing renders); never allocates, locks or waits.
class HostSync
{
public:
    // Where the clocks are to be put: `jump` when the host moved elsewhere, else a small correction.
    struct Relocation
    {
        bool jump = false;
        double pos = 0.0; // 16th steps
    };

    void prepare(float sampleRate) { sampleRate_ = sampleRate; }

    // One block's host context (beat position in quarter notes, tempo already limited to 40…240);
    // nothing while the host stands or has only just started moving.
    std::optional<Relocation> sync(bool moving, int frameCount, float bpm, double beatPosition);

    bool moving() const { return moving_; }
    double pos() const { return pos_; }
    std::int64_t locked() const { return locked_; }

private:
    float sampleRate_ = 48000.0f;
    bool moving_ = false;
    bool wasMoving_ = false;
    double pos_ = 0.0;
    double expected_ = -1000000.0; // where the next block should start; far away when unsynchronised
    std::int64_t locked_ = 0;      // consecutive blocks within half a step of `expected_`
};

} // namespace q51
