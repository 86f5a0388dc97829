#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <span>

#include "dsp/EngineParams.h"
#include "dsp/HostSync.h"
#include "dsp/NoteSink.h"

namespace q51
{

// One pattern note (or, with level 1 and dur 1, a skip): 16th-note step, MIDI note, velocity,
// length in steps.
struct PatNote
{
    std::int32_t step = 0;
    std::int32_t note = 0;
    float level = 1.0f;
    std::int32_t dur = 1;
};

// Transport state of the pattern player.
enum class LoopState : std::int32_t
{
    idle = 0,
    recording = 1,
    playing = 2,
    countIn = 5,
};

// A pattern and skips handed over by another thread, waiting for the render thread to take them.
// Threads: the owner guards it with one lock for every call (the producers' and PatternPlayer::take).
struct StagedPattern
{
    static constexpr int capacity = 1024;
    static constexpr int skipCapacity = 64;

    // Keeps the first 1024 notes (dur at least 1) and the length (at least 1 step).
    void stage(std::span<const PatNote> notes, std::int64_t steps);
    // Passes over (step, note) once; dropped when 64 skips wait.
    void skip(std::int32_t step, std::int32_t note);

    std::array<PatNote, capacity> events{};
    std::int64_t count = 0;
    std::int64_t steps = 16;
    bool pending = false;
    std::array<PatNote, skipCapacity> skips{};
    std::int64_t skipCount = 0;
};

// Plays the installed pattern in 16th-note steps at seqBPM while recording or playing, holding
// each note for its length, passing over skipped notes once, with an optional click on each beat;
// record starts with a four-beat clicked count-in. Follows the host's position when it moves.
// Threads: render thread only, except the transport readouts (state … cycle), which any thread
// reads. Reads the parameter record with relaxed loads; never allocates, locks or waits.
class PatternPlayer
{
public:
    static constexpr int capacity = StagedPattern::capacity;
    static constexpr int skipCapacity = StagedPattern::skipCapacity;
    static constexpr int soundingCapacity = 64;

    // The parameters outlive the player.
    explicit PatternPlayer(const EngineParams& params);

    void prepare(float sampleRate) { sampleRate_ = sampleRate; }

    // Installs a staged pattern (rewinding when it is shorter than the position) and its skips.
    void take(StagedPattern& staged);

    // One sample; returns the pitch of a click that starts on it (count-in or metronome), else 0.
    float run(NoteSink& notes, bool metronome);
    // How many of the next run() calls would only count (no note, click, beat or wrap), and the
    // same as that many run() calls at once (at most quietFrames()).
    std::int64_t quietFrames() const;
    void skip(std::int64_t frames);
    // The transport's buttons: record (idle → count-in → recording ⇄ playing; count-in → idle),
    // play/stop (a start follows a moving host) and clear.
    void record();
    void playStop(NoteSink& notes, const HostSync& host);
    void clear(NoteSink& notes);
    // Follows the host to `pos` (16th steps): a jump releases the notes; a small correction never
    // steps back over a step already played.
    void relocate(NoteSink& notes, bool jump, double pos);
    // Neither counting in, recording nor playing: run() would do nothing. Inline: asked every block.
    bool idle() const
    {
        const LoopState s = state();
        return s != LoopState::countIn && s != LoopState::recording && s != LoopState::playing;
    }

    // Transport readouts, any thread.
    LoopState state() const { return static_cast<LoopState>(stateRaw()); }
    std::int32_t stateRaw() const { return state_.load(std::memory_order_relaxed); }
    std::int32_t countBeat() const { return countBeat_.load(std::memory_order_relaxed); }
    std::int64_t pos() const { return pos_.load(std::memory_order_relaxed); }
    std::int64_t framesPerStep() const { return framesPerStep_.load(std::memory_order_relaxed); }
    std::int64_t steps() const { return steps_.load(std::memory_order_relaxed); }
    std::int32_t cycle() const { return cycle_.load(std::memory_order_relaxed); }

    // Render-side readouts.
    std::span<const std::int32_t> soundingNotes() const
    {
        return {soundingNotes_.data(), static_cast<std::size_t>(soundingCount_)};
    }
    std::int64_t skipCount() const { return skipCount_; }
    std::int64_t eventCount() const { return eventCount_; }
    std::int64_t lastStep() const { return lastStep_; }

private:
    float countIn();
    float startStep(NoteSink& notes, std::int64_t step, std::int64_t fps, bool metronome);
    bool takeSkip(const PatNote& e);
    void startNote(NoteSink& notes, const PatNote& e, std::int64_t left);
    void endNotes(NoteSink& notes);
    void releaseNotes(NoteSink& notes);
    void rewind();
    void setState(LoopState s) { state_.store(static_cast<std::int32_t>(s), std::memory_order_relaxed); }
    std::int64_t stepLength() const;

    const EngineParams& params_;
    float sampleRate_ = 48000.0f;

    // Transport.
    std::atomic<std::int32_t> state_{0};
    std::int64_t beatFrames_ = 24000;        // count-in beat
    std::int64_t countFrames_ = 0;           // samples left in the count-in
    std::atomic<std::int32_t> countBeat_{0}; // 1…4 while counting in, else 0

    // The pattern and the position in it.
    std::array<PatNote, capacity> events_{};
    std::int64_t eventCount_ = 0;
    std::atomic<std::int64_t> steps_{16};
    std::atomic<std::int64_t> framesPerStep_{12000};
    std::atomic<std::int64_t> pos_{0};
    std::int64_t lastStep_ = -1; // step whose notes were last started, −1 none
    std::atomic<std::int32_t> cycle_{0};

    // Notes it holds, with their remaining samples, and notes to pass over once.
    std::array<std::int32_t, soundingCapacity> soundingNotes_;
    std::array<std::int64_t, soundingCapacity> soundingLeft_{};
    std::int64_t soundingCount_ = 0;
    std::array<PatNote, skipCapacity> skips_{};
    std::int64_t skipCount_ = 0;
};

} // namespace q51
