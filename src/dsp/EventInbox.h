#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <span>
#include <vector>

#include "dsp/PatternPlayer.h"
#include "dsp/SampleVoiceData.h"
#include "dsp/SpinLock.h"

namespace q51
{

// What a queued event asks for; a value outside the list is dropped when it is taken in.
enum class EventKind : std::uint8_t
{
    noteOff = 0,
    noteOn = 1,
    externalStep = 2,
    externalStop = 3,
    releaseAll = 4,
    // The pattern recorder's REC and PLAY: no control of this panel posts them (the field manual's
    // pattern figure draws those chips, the panel has none); the tests post them to drive the player.
    record = 5, // idle → count-in → recording ⇄ playing; count-in → idle cancels
    playStop = 6,
    patternClear = 7,
    arpReset = 8, // arpeggiator, solo and hold reset
};

// One queued event.
struct NoteEvent
{
    EventKind kind = EventKind::noteOff;
    std::int32_t midi = 0;
    float vel = 1.0f;
};

// What other threads hand to the render thread: events, a loaded sample and a pattern, plus the
// render thread's own events (the host's MIDI). Everything taken in reaches the render thread at
// the start of its next block.
// Threads: post and the staging calls are for any thread but the render thread; they hold one lock
// for a few instructions. postFromRender, drain and liveSample are the render thread's: drain only
// tries the lock, and only when something waits (when it is busy, what waits stays for the next
// block), and the render thread never allocates, frees or waits here — a replaced sample is released
// by the next producer.
class EventInbox
{
public:
    static constexpr int reserve = 1024;        // queue capacity reserved up front
    static constexpr int renderCapacity = 1024; // render-thread events per block

    EventInbox();

    // ---- Producers ------------------------------------------------------------------------------
    void post(const NoteEvent& e);
    void stagePattern(std::span<const PatNote> notes, std::int64_t steps);
    void stageSkip(std::int32_t step, std::int32_t note);
    // The sample it replaces is released here, on the caller's thread.
    void stageSample(SampleVoicePtr sample);

    // ---- Render thread ----------------------------------------------------------------------------
    // Dropped when the block's slots are full.
    void postFromRender(const NoteEvent& e);
    // Takes in what waits (the sample into the live slot, the pattern into `pattern`), then hands
    // every event to `dispatch` in order: the other threads' first, then the render thread's own.
    template <class Dispatch> void drain(PatternPlayer& pattern, Dispatch&& dispatch)
    {
        takeIn(pattern);
        for (const NoteEvent& e : drained_)
            dispatch(e);
        for (int i = 0; i < renderCount_; ++i)
            dispatch(renderEvents_[static_cast<std::size_t>(i)]);
        renderCount_ = 0;
    }
    // The sample the voices play; changes only in drain().
    const SampleVoiceData* liveSample() const { return sampleLive_.get(); }
    // How many drains found something waiting and took the lock for it.
    std::uint64_t takesIn() const { return takes_; }

private:
    void takeIn(PatternPlayer& pattern);
    // A producer handed something over (set under the lock): a block that finds nothing waiting
    // neither takes the lock nor looks at the staged pattern.
    void markWaiting() { waiting_.store(true, std::memory_order_relaxed); }

    // Guarded by the lock; `waiting_` is written only under it and read before it is tried.
    SpinLock lock_;
    std::atomic<bool> waiting_{false};
    std::vector<NoteEvent> pending_;
    SampleVoicePtr sampleStaged_;
    bool samplePending_ = false;
    StagedPattern stagedPattern_;

    // The render thread's.
    std::vector<NoteEvent> drained_;
    std::array<NoteEvent, renderCapacity> renderEvents_{};
    int renderCount_ = 0;
    SampleVoicePtr sampleLive_;
    std::uint64_t takes_ = 0;
};

} // namespace q51
