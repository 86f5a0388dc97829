/*
 * Implements the tape ring. allocate() sizes and zeroes a 16-bit stereo ring from the sample rate,
 * then publishes it by storing cap_ with release order. process() first takes the pending live,
 * seek, play and end requests, in that order, and then either plays back from the ring (review) or
 * writes the block into it (record). Frames are counted absolutely in total and head and mapped
 * into the ring modulo cap, so the ring holds the latest cap frames. record() folds each stride of
 * frames into one peak, and logNote() stamps notes with total.
 */
#include "dsp/TapeCore.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace q51
{
namespace
{
// 32767 × the sample limited to −1…1, truncated toward zero; NaN records as silence.
std::int16_t toInt16(float x)
{
    // x == x is false only for NaN, which clamp would let through unchanged, so it is caught
    // before the conversion.
    if (!(x == x)) return 0;
    const float limited = std::clamp(x, -1.0f, 1.0f);
    // 0.5 gives 16383.5, truncated to 16383; −1 gives −32767, so −32768 is never recorded.
    return static_cast<std::int16_t>(32767.0f * limited);
}

constexpr auto relaxed = std::memory_order_relaxed;
} // namespace

TapeCore::TapeCore(int seconds_, bool trackNotes_)
    : seconds(seconds_), trackNotes(trackNotes_),
      peaks_(static_cast<std::size_t>(std::max(seconds_, 0)) * 10, 0.0f),
      noteRing_(trackNotes_ ? noteRingSize : 0)
{
}

void TapeCore::allocate(double rate)
{
    std::lock_guard lock(allocateMutex_);
    // A second call returns once the ring exists, even with another rate; the mutex lets only one
    // of two racing calls allocate.
    if (buf_ || !(rate > 0.0) || !std::isfinite(rate)) return;
    // Only whole frames per second count: a rate of 44100.7 gives rings of seconds × 44100 frames.
    const double whole = std::floor(rate);
    const double frames = static_cast<double>(std::max(seconds, 0)) * whole;
    // A ring beyond what a 16-bit stereo buffer can index is no tape; leave it unallocated.
    if (frames < 1.0 || frames > static_cast<double>(std::numeric_limits<std::int64_t>::max() / 4)) return;
    const auto count = static_cast<std::int64_t>(frames);
    std::unique_ptr<std::int16_t[]> ring(new (std::nothrow)
                                             std::int16_t[static_cast<std::size_t>(count) * 2]());
    if (!ring) return;
    buf_ = std::move(ring);
    sampleRate_ = rate;
    // Ten peaks per second: at 48000 the stride is 4800 frames; below 10 frames per second each
    // frame is its own peak.
    peakStride_ = whole < 10.0 ? 1 : static_cast<int>(std::min(whole / 10.0, 1.0e9));
    cap_.store(count, std::memory_order_release); // publishes buf_, sampleRate_ and peakStride_
}

void TapeCore::process(float* left, float* right, int count)
{
    const std::int64_t cap = cap_.load(std::memory_order_acquire);
    if (cap <= 0) return;
    count = std::max(count, 0);

    // Live is taken before seek, so a seek arriving in the same block still leaves the tape
    // reviewing.
    if (liveRequest.exchange(false, relaxed))
    {
        reviewing.store(false, relaxed);
        playing.store(false, relaxed);
    }
    if (const std::int64_t seek = seekRequest.exchange(-1, relaxed); seek >= 0)
    {
        // A seek past the recorded frames starts at total, so head is never ahead of what was
        // written.
        const std::int64_t start = std::min(seek, total.load(relaxed));
        head.store(start, relaxed);
        playStart_ = start;
        reviewing.store(true, relaxed);
    }
    if (const std::int32_t play = playRequest.exchange(-1, relaxed); play >= 0)
    {
        // A play or pause outside review is consumed and dropped.
        if (reviewing.load(relaxed)) playing.store(play == 1, relaxed);
    }
    if (const std::int64_t end = playEndRequest.exchange(-1, relaxed); end >= 0) playEnd_ = end;

    if (reviewing.load(relaxed))
        review(left, right, count, cap);
    else
    {
        // Leaving review forgets the end, so the next review plays up to whatever has been
        // recorded by then.
        playEnd_ = noEnd;
        if (capturing.load(relaxed)) record(left, right, count, cap);
    }
}

void TapeCore::review(float* left, float* right, int count, std::int64_t cap)
{
    const std::int64_t recorded = total.load(relaxed);
    const std::int64_t end = std::min(playEnd_, recorded);
    const bool isPlaying = playing.load(relaxed);
    std::int64_t h = head.load(relaxed);
    const std::int16_t* ring = buf_.get();
    constexpr float scale = 1.0f / 32767.0f;
    for (int i = 0; i < count; ++i)
    {
        if (isPlaying && h < end)
        {
            // Each frame takes two interleaved samples; h % cap maps the absolute frame to its
            // slot.
            const std::int64_t at = (h % cap) * 2;
            left[i] = static_cast<float>(ring[at]) * scale;
            right[i] = static_cast<float>(ring[at + 1]) * scale;
            ++h;
        }
        else
            left[i] = right[i] = 0.0f;
    }
    // At the end: a selection ending before the recorded end loops to playStart_ when looping is
    // on and the selection is not empty, or pauses otherwise; reaching the recorded end leaves
    // review altogether.
    if (isPlaying && h >= end)
    {
        if (playEnd_ < recorded && loopSelection.load(relaxed) && playStart_ < end)
            h = playStart_;
        else if (playEnd_ < recorded)
            playing.store(false, relaxed);
        else
        {
            reviewing.store(false, relaxed);
            playing.store(false, relaxed);
            playEnd_ = noEnd;
        }
    }
    head.store(h, relaxed);
}

void TapeCore::record(const float* left, const float* right, int count, std::int64_t cap)
{
    const std::int64_t start = total.load(relaxed);
    std::int16_t* ring = buf_.get();
    const auto stride = static_cast<std::int64_t>(peakStride_);
    const auto peakCount = static_cast<std::int64_t>(peaks_.size());
    float peak = peakCur_;
    for (int i = 0; i < count; ++i)
    {
        const std::int64_t n = start + i;
        const std::int64_t at = (n % cap) * 2;
        ring[at] = toInt16(left[i]);
        ring[at + 1] = toInt16(right[i]);
        peak = std::max(peak, std::fabs(left[i]));
        // With stride 4800, frames 0…4799 make peak slot 0 on frame 4799; the slot wraps modulo
        // seconds × 10, so the strip is a ring as well. Only the left channel is measured.
        if ((n + 1) % stride == 0)
        {
            if (peakCount > 0) peaks_[static_cast<std::size_t>((n / stride) % peakCount)] = peak;
            peak = 0.0f;
        }
    }
    // A stride split across blocks carries its running peak into the next call.
    peakCur_ = peak;
    total.store(start + count, relaxed);
}

void TapeCore::logNote(int midi, bool on)
{
    // After noteRingSize entries the oldest note is overwritten; noteWrite_ is always the next
    // slot.
    if (!trackNotes || noteRing_.empty() || cap_.load(std::memory_order_acquire) <= 0) return;
    noteRing_[static_cast<std::size_t>(noteWrite_)] = Note{total.load(relaxed), midi, on};
    noteWrite_ = (noteWrite_ + 1) % noteRingSize;
}

std::int16_t TapeCore::sampleAt(std::int64_t frame, int channel) const
{
    const std::int64_t c = cap();
    if (c <= 0 || frame < 0 || channel < 0 || channel > 1) return 0;
    // Frames older than the last cap frames have been overwritten and read back as whatever
    // replaced them.
    return buf_[static_cast<std::size_t>((frame % c) * 2 + channel)];
}

} // namespace q51
