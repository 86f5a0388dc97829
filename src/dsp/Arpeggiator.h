#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "dsp/EngineParams.h"
#include "dsp/NoteSink.h"

namespace q51
{

// Plays the held keys one 16th-note step at a time, climbing (arpMode 0), climbing and falling
// (1) or falling (2) through them in pitch order over arpRange octaves; each note sounds for the
// step's seqGate fraction. Keys are held in the order pressed, each once, sixteen at most.
// Threads: render thread only (or while nothing renders); reads the parameter record with relaxed
// loads; never allocates, locks or waits.
class Arpeggiator
{
public:
    static constexpr int heldCapacity = 16;

    // The parameters outlive the arpeggiator.
    explicit Arpeggiator(const EngineParams& params);

    void prepare(float sampleRate) { sampleRate_ = sampleRate; }

    // A key pressed (ignored when held already or sixteen are held) or released.
    void press(std::int32_t midi);
    void release(std::int32_t midi);
    // Forgets the held keys and releases the sounding note.
    void reset(NoteSink& notes);

    // One sample: ends the note when its gate runs out and starts the next step's note.
    void run(NoteSink& notes);
    // How many of the next run() calls would only count (no note starts or ends), and the same as
    // that many run() calls at once (at most quietFrames()).
    std::int64_t quietFrames() const;
    void skip(std::int64_t frames);
    // Puts the step clock at the fraction of a step that `pos` (in steps) is past its step.
    void align(double pos);
    // Off and silent: run() would do nothing. Inline: asked every block.
    bool idle() const { return params_.arpOn.load(std::memory_order_relaxed) != 1 && sounding_ < 0; }

    std::span<const std::int32_t> held() const
    {
        return {held_.data(), static_cast<std::size_t>(heldCount_)};
    }
    std::int32_t sounding() const { return sounding_; }
    std::int64_t frames() const { return frames_; }
    std::int64_t framesPerStep() const { return framesPerStep_; }

private:
    std::int32_t noteAt(std::int64_t idx) const;
    void advance(std::int64_t total, std::int32_t mode);
    void releaseNote(NoteSink& notes);

    const EngineParams& params_;
    float sampleRate_ = 48000.0f;
    std::array<std::int32_t, heldCapacity> held_;
    std::int64_t heldCount_ = 0;
    std::int64_t step_ = 0;
    std::int64_t dir_ = 1;
    std::int64_t frames_ = 0; // samples into the current step
    std::int64_t framesPerStep_ = 12000;
    std::int32_t sounding_ = -1; // the note it holds, −1 none
    std::int64_t gateLeft_ = 0;  // samples until that note is released
};

} // namespace q51
