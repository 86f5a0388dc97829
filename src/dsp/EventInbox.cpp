#include "dsp/EventInbox.h"

#include <mutex>
#include <utility>

namespace q51
{

EventInbox::EventInbox()
{
    pending_.reserve(reserve);
    drained_.reserve(reserve);
}

void EventInbox::post(const NoteEvent& e)
{
    std::lock_guard lock(lock_);
    pending_.push_back(e);
    markWaiting();
}

void EventInbox::stagePattern(std::span<const PatNote> notes, std::int64_t steps)
{
    std::lock_guard lock(lock_);
    stagedPattern_.stage(notes, steps);
    markWaiting();
}

void EventInbox::stageSkip(std::int32_t step, std::int32_t note)
{
    std::lock_guard lock(lock_);
    stagedPattern_.skip(step, note);
    markWaiting();
}

void EventInbox::stageSample(SampleVoicePtr sample)
{
    {
        std::lock_guard lock(lock_);
        sampleStaged_.swap(sample);
        samplePending_ = true;
        markWaiting();
    }
    // `sample` now holds what the staged slot held (possibly the previously live sample) and is
    // released here, outside the lock.
}

void EventInbox::postFromRender(const NoteEvent& e)
{
    if (renderCount_ >= renderCapacity) return;
    renderEvents_[static_cast<std::size_t>(renderCount_++)] = e;
}

void EventInbox::takeIn(PatternPlayer& pattern)
{
    drained_.clear();
    // Relaxed: what a producer wrote is seen through the lock, and a flag seen late waits a block,
    // as it would behind a busy lock.
    if (!waiting_.load(std::memory_order_relaxed) || !lock_.try_lock()) return;
    waiting_.store(false, std::memory_order_relaxed);
    ++takes_;
    // Both vectors keep their capacity; a producer that outgrew it grew it on its own thread.
    pending_.swap(drained_);
    if (samplePending_)
    {
        // The old live sample waits in the staged slot for the next producer to release it.
        sampleLive_.swap(sampleStaged_);
        samplePending_ = false;
    }
    pattern.take(stagedPattern_);
    lock_.unlock();
}

} // namespace q51
