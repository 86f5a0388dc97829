#pragma once

#include <cstdint>

#include "dsp/EngineParams.h"
#include "dsp/HostSync.h"
#include "dsp/NoteSink.h"

namespace q51
{

// The internal 16-step sequencer: while seqRun is 1 it plays seqNotes (−1 a rest) one 16th-note
// step at a time, each note for a seqGate fraction of its step; with extSync it advances only on
// external steps, timed by their spacing.
// Threads: render thread only (or while nothing renders); reads the parameter record with relaxed
// loads; never allocates, locks or waits.
class StepSequencer
{
public:
    // The parameters outlive the sequencer.
    explicit StepSequencer(const EngineParams& params) : params_(params) {}

    void prepare(float sampleRate) { sampleRate_ = sampleRate; }

    // One sample; on the first running sample it starts at the host's position when the host moves.
    void run(NoteSink& notes, const HostSync& host);
    // How many of the next run() calls would only count (no note starts or ends), and the same as
    // that many run() calls at once (at most quietFrames()).
    std::int64_t quietFrames() const;
    void skip(std::int64_t frames);
    // An external step (only while running in external sync) and an external stop.
    void externalStep(NoteSink& notes);
    void externalStop();
    // Follows the host: a jump puts it at `pos` (16th steps); a drift of a few samples is corrected.
    void relocate(bool jump, double pos);
    // Stopped and silent: run() would do nothing. Inline: asked every block.
    bool idle() const { return params_.seqRun.load(std::memory_order_relaxed) != 1 && !wasRunning_; }

    std::int64_t step() const { return step_; }
    std::int64_t countdown() const { return countdown_; }

private:
    void playStep(NoteSink& notes, std::int64_t gateBase);
    void releaseNote(NoteSink& notes);

    const EngineParams& params_;
    float sampleRate_ = 48000.0f;
    std::int64_t countdown_ = 0;     // samples until the next step
    std::int64_t gateCountdown_ = 0; // samples until the sounding note is released
    std::int64_t step_ = -1;         // last step played, −1 before the first
    std::int32_t activeNote_ = -1;
    bool wasRunning_ = false;
    std::int64_t extSampleCounter_ = 0; // samples since the last external step
    std::int64_t extLastInterval_ = 0;
};

} // namespace q51
