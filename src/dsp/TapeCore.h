#pragma once

#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <vector>

namespace q51
{

// An endless tape loop of the instrument's output: the last `seconds` of sound as 16-bit stereo
// frames, a strip of peak levels (ten per second) and a log of started and released notes. It can
// leave recording and play back from the ring ("review") until it is told to go live again.
// Threads: process() and logNote() run on the render thread only and never allocate, lock or wait;
// allocate() runs once on any other thread and publishes the ring with release order on `cap`;
// requests and settings are atomics any thread may write; the ring, peaks and note log are for the
// render thread (or for readers while nothing renders).
class TapeCore
{
public:
    struct Note
    {
        std::int64_t frame = 0; // `total` when the event happened (block-accurate)
        std::int32_t midi = -1;
        bool on = false; // true note start, false release
    };

    static constexpr int noteRingSize = 4096;
    static constexpr std::int64_t noEnd = std::numeric_limits<std::int64_t>::max();

    TapeCore(int seconds, bool trackNotes);
    TapeCore(const TapeCore&) = delete;
    TapeCore& operator=(const TapeCore&) = delete;

    // Makes the zeroed ring for `rate`, once; nothing when already made or the rate is not positive.
    void allocate(double sampleRate);

    // One block after the output is written: records it, or overwrites it while reviewing.
    void process(float* left, float* right, int count);

    // A note played while reviewing takes the tape back to recording. Any thread.
    void noteOnPlayed()
    {
        if (reviewing.load(std::memory_order_relaxed)) liveRequest.store(true, std::memory_order_relaxed);
    }

    // Logs a note start or release at the current `total`; nothing unless trackNotes and allocated.
    void logNote(int midi, bool on);

    const int seconds;
    const bool trackNotes;

    // Requests, taken once by the next process() and reset to their "none" value.
    std::atomic<std::int64_t> seekRequest{-1};    // start reviewing at this frame
    std::atomic<std::int32_t> playRequest{-1};    // 1 play, 0 pause
    std::atomic<std::int64_t> playEndRequest{-1}; // new playback end frame
    std::atomic<bool> liveRequest{false};         // leave review and record again

    // Plain settings.
    std::atomic<bool> loopSelection{false}; // loop between playStart and playEnd
    std::atomic<bool> capturing{true};      // recording enabled

    // Written by the render thread; any thread may read them.
    std::atomic<bool> reviewing{false};
    std::atomic<bool> playing{false};
    std::atomic<std::int64_t> total{0}; // frames ever recorded
    std::atomic<std::int64_t> head{0};  // playback position (absolute frames, like total)

    // Ring length in frames; 0 until allocate() has published the ring.
    std::int64_t cap() const { return cap_.load(std::memory_order_acquire); }
    double sampleRate() const { return cap() > 0 ? sampleRate_ : 48000.0; }
    int peakStride() const { return cap() > 0 ? peakStride_ : 4800; }

    // Stored sample of absolute frame `frame` (modulo cap), channel 0 left, 1 right; 0 before allocation.
    std::int16_t sampleAt(std::int64_t frame, int channel) const;

    std::int64_t playEnd() const { return playEnd_; }
    std::int64_t playStart() const { return playStart_; }
    const std::vector<float>& peaks() const { return peaks_; }
    float peakCur() const { return peakCur_; }
    const std::vector<Note>& noteRing() const { return noteRing_; }
    int noteWrite() const { return noteWrite_; }

private:
    void review(float* left, float* right, int count, std::int64_t cap);
    void record(const float* left, const float* right, int count, std::int64_t cap);

    // Set once by allocate() before cap_ is stored with release order.
    std::unique_ptr<std::int16_t[]> buf_;
    double sampleRate_ = 48000.0;
    int peakStride_ = 4800;
    std::atomic<std::int64_t> cap_{0};
    std::mutex allocateMutex_; // only allocate() takes it

    // Render-thread state.
    std::vector<float> peaks_;
    float peakCur_ = 0.0f;
    std::int64_t playEnd_ = noEnd;
    std::int64_t playStart_ = 0;
    std::vector<Note> noteRing_;
    int noteWrite_ = 0;
};

} // namespace q51
