/*
 * Tests TapeCore. A replacement global operator new counts allocations, so one test can show that
 * the render-side calls make none. A fixture allocates a one-second ring at 100 Hz, and its
 * helpers record ramps and run blocks. The tests cover behaviour before and at allocation, 16-bit
 * storage of samples, ring wrap under an ever-growing total, the left-channel peak strip, and
 * review playback driven by the seek, play, end and live request atomics. They also cover
 * switching capture, the note log and zero-length blocks.
 */
#include "dsp/TapeCore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <new>
#include <vector>

#if defined(__GNUC__) && !defined(__clang__)
// GCC pairs the inlined replacement new with free() and warns; the pair is correct.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

// Counts every allocation of this program, so a test can show that the render-side calls make none.
namespace
{
// Relaxed ordering is enough because each test only compares two loads of the count, both taken on
// the thread that did the work.
std::atomic<long> allocations{0};
}

void* operator new(std::size_t size)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    // A zero-byte request is rounded up to one byte so malloc yields a distinct pointer, as
    // operator new must, and a failure throws like the standard operator.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
// The sized delete is replaced as well, so every deallocation goes to free and matches the malloc
// above.
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

using q51::TapeCore;

namespace
{
// A one-second tape at 100 Hz: a ring of 100 frames, a peak every 10 frames, 10 peak slots.
struct TapeCoreRing : ::testing::Test
{
    // The first argument is the tape length in seconds. True turns on the note log; with false the
    // note ring stays empty.
    TapeCore tape{1, true};
    TapeCoreRing() { tape.allocate(100.0); }

    // Records frames whose left sample is (first + i) / 1000 and right the negative.
    void recordRamp(int first, int count)
    {
        std::vector<float> l(static_cast<size_t>(count)), r(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
        {
            // Dividing by 1000 keeps every ramp value used here far below 1, so stored() can
            // predict the stored sample without any clamping.
            l[static_cast<size_t>(i)] = static_cast<float>(first + i) / 1000.0f;
            r[static_cast<size_t>(i)] = -l[static_cast<size_t>(i)];
        }
        tape.process(l.data(), r.data(), count);
    }

    // Runs one block and returns its left channel.
    std::vector<float> block(int count, float fill = 0.25f)
    {
        std::vector<float> l(static_cast<size_t>(count), fill), r(static_cast<size_t>(count), fill);
        tape.process(l.data(), r.data(), count);
        return l;
    }
};

float stored(int frameValue)
{
    // Predicts a stored left sample by scaling by 32767, truncating toward zero and scaling back.
    // For example, frame 10 gives 327.67, which becomes 327, then 327/32767.
    return static_cast<float>(static_cast<int>(32767.0f * frameValue / 1000.0f)) / 32767.0f;
}
} // namespace

TEST(TapeCore, BeforeAllocationNothingIsRecordedAndOutputIsUntouched)
{
    // The tape is built for 240 seconds but never allocated, so process leaves the buffers alone
    // and records nothing.
    TapeCore tape(240, true);
    std::vector<float> l(64, 0.5f), r(64, -0.5f);
    tape.process(l.data(), r.data(), 64);
    EXPECT_EQ(tape.total.load(), 0);
    EXPECT_EQ(tape.cap(), 0);
    EXPECT_EQ(l[10], 0.5f);
    EXPECT_EQ(r[10], -0.5f);
    tape.logNote(60, true);
    EXPECT_EQ(tape.noteWrite(), 0);
    // The peak slots (ten per second: 240 × 10 = 2400) and the 4096-entry note ring exist from
    // construction; only the sample ring waits for allocate.
    EXPECT_EQ(tape.peaks().size(), 2400u);
    EXPECT_EQ(tape.noteRing().size(), 4096u);
    // Unused note slots start with midi -1.
    EXPECT_EQ(tape.noteRing()[0].midi, -1);
}

TEST(TapeCore, AllocationSizesRingAndPeakStrideOnce)
{
    TapeCore tape(240, false);
    // Zero, negative and NaN rates are rejected and leave the tape unallocated.
    tape.allocate(0.0);
    tape.allocate(-48000.0);
    tape.allocate(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(tape.cap(), 0);
    // The fraction of the rate is dropped before sizing. 240 × 48000 gives 11,520,000 frames, and
    // a tenth of 48000 gives a peak every 4800 frames, while sampleRate still reports 48000.7.
    tape.allocate(48000.7);
    EXPECT_EQ(tape.cap(), 11'520'000);
    EXPECT_EQ(tape.peakStride(), 4800);
    EXPECT_DOUBLE_EQ(tape.sampleRate(), 48000.7);
    tape.allocate(96000.0); // never reallocated
    EXPECT_EQ(tape.cap(), 11'520'000);
    EXPECT_TRUE(tape.noteRing().empty());

    // At 8 Hz a tenth of the rate is 0.8 frames, so the stride is held at 1; 2 s × 8 Hz gives 16
    // frames.
    TapeCore slow(2, true);
    slow.allocate(8.0);
    EXPECT_EQ(slow.cap(), 16);
    EXPECT_EQ(slow.peakStride(), 1);
}

TEST_F(TapeCoreRing, StoresLimitedTruncatedSixteenBitFrames)
{
    struct Case
    {
        float in;
        int16_t out;
    };
    // Samples are clamped to ±1, scaled by 32767 and truncated. For example, 0.5 gives 16383.5,
    // stored as 16383; 1e-6 gives 0; infinity clamps to 32767; NaN stores 0.
    const Case cases[] = {{1.0f, 32767},
                          {-1.0f, -32767},
                          {2.5f, 32767},
                          {-7.0f, -32767},
                          {0.5f, 16383},
                          {-0.5f, -16383},
                          {0.0f, 0},
                          {1.0e-6f, 0},
                          {std::numeric_limits<float>::quiet_NaN(), 0},
                          {std::numeric_limits<float>::infinity(), 32767}};
    std::vector<float> l, r;
    for (const auto& c : cases)
    {
        l.push_back(c.in);
        r.push_back(-c.in);
    }
    tape.process(l.data(), r.data(), static_cast<int>(l.size()));
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        EXPECT_EQ(tape.sampleAt(static_cast<int64_t>(i), 0), cases[i].out) << "input " << cases[i].in;
        if (!std::isnan(cases[i].in))
        {
            EXPECT_EQ(tape.sampleAt(static_cast<int64_t>(i), 1), -cases[i].out) << "input " << cases[i].in;
        }
    }
    EXPECT_EQ(tape.total.load(), static_cast<int64_t>(std::size(cases)));
    EXPECT_EQ(l[0], 1.0f) << "recording leaves the output as it is";
}

TEST_F(TapeCoreRing, RingWrapsAndTotalKeepsCounting)
{
    recordRamp(0, 60);
    recordRamp(60, 60); // frames 100…119 overwrite ring frames 0…19
    EXPECT_EQ(tape.total.load(), 120);
    // sampleAt reads slot frame mod 100, so frames 0 and 100 share a slot and the newer frame
    // wins, and frame 119 reads slot 19.
    EXPECT_EQ(tape.sampleAt(0, 0), static_cast<int16_t>(32767.0f * 100 / 1000.0f));
    EXPECT_EQ(tape.sampleAt(19, 0), static_cast<int16_t>(32767.0f * 119 / 1000.0f));
    EXPECT_EQ(tape.sampleAt(20, 0), static_cast<int16_t>(32767.0f * 20 / 1000.0f));
    EXPECT_EQ(tape.sampleAt(119, 1), static_cast<int16_t>(-32767.0f * 119 / 1000.0f));
}

TEST(TapeCore, FourMinutesAtFortyEightKilohertzWrapOntoFrameZero)
{
    TapeCore tape(240, true);
    tape.allocate(48000.0);
    std::vector<float> l(48000, 0.25f), r(48000, -0.25f);
    // 240 one-second blocks fill the 11,520,000-frame ring exactly. 0.25 × 32767 truncates to
    // 8191, and the next frame lands back in slot 0.
    for (int s = 0; s < 240; ++s)
        tape.process(l.data(), r.data(), 48000);
    EXPECT_EQ(tape.total.load(), 11'520'000);
    EXPECT_EQ(tape.sampleAt(0, 0), 8191);
    float one[1] = {1.0f}, minusOne[1] = {-1.0f};
    tape.process(one, minusOne, 1);
    EXPECT_EQ(tape.total.load(), 11'520'001);
    EXPECT_EQ(tape.sampleAt(0, 0), 32767);
    EXPECT_EQ(tape.sampleAt(0, 1), -32767);
    EXPECT_EQ(tape.sampleAt(1, 0), 8191);
}

TEST_F(TapeCoreRing, PeakStripTakesLargestLeftSamplePerStrideRoundRobin)
{
    // Each stride of 10 frames has one negative spike at offset 3, and the strip stores its
    // magnitude: 3/200 for frames 0 to 9.
    std::vector<float> l(110, 0.0f), r(110, 0.9f); // right never counts
    for (int i = 0; i < 110; ++i)
        l[static_cast<size_t>(i)] = (i % 10 == 3) ? -static_cast<float>(i) / 200.0f : 0.01f;
    // 25 frames complete strides 0 and 1, and frames 20 to 24 leave a running peak of 23/200 that
    // is not stored yet.
    tape.process(l.data(), r.data(), 25);
    EXPECT_FLOAT_EQ(tape.peaks()[0], 3.0f / 200.0f);
    EXPECT_FLOAT_EQ(tape.peaks()[1], 13.0f / 200.0f);
    EXPECT_FLOAT_EQ(tape.peaks()[2], 0.0f) << "a partial stride is not written yet";
    EXPECT_FLOAT_EQ(tape.peakCur(), 23.0f / 200.0f);
    // The next 85 frames finish stride 2 with the carried peak and run on to frame 109, so stride
    // 10 wraps into slot 0 with 103/200.
    tape.process(l.data() + 25, r.data() + 25, 85);
    EXPECT_FLOAT_EQ(tape.peaks()[2], 23.0f / 200.0f) << "the running peak carries across blocks";
    EXPECT_FLOAT_EQ(tape.peaks()[9], 93.0f / 200.0f);
    EXPECT_FLOAT_EQ(tape.peaks()[0], 103.0f / 200.0f) << "the eleventh peak overwrites the first";
}

TEST_F(TapeCoreRing, ReviewPlaysBackTheRingWithoutRecording)
{
    recordRamp(0, 50);
    // A seek enters review paused. The block outputs silence, nothing is recorded, and process
    // resets the request to -1.
    tape.seekRequest = 10;
    auto paused = block(8);
    EXPECT_TRUE(tape.reviewing.load());
    EXPECT_FALSE(tape.playing.load());
    EXPECT_EQ(paused, std::vector<float>(8, 0.0f)) << "paused review outputs silence";
    EXPECT_EQ(tape.seekRequest.load(), -1);

    // playRequest 1 plays and 0 pauses. Playback reads the stored 16-bit frames, so the output
    // equals stored(10 + i) and the head moves to 15.
    tape.playRequest = 1;
    auto out = block(5);
    EXPECT_EQ(tape.playRequest.load(), -1);
    ASSERT_TRUE(tape.playing.load());
    for (int i = 0; i < 5; ++i)
        EXPECT_FLOAT_EQ(out[static_cast<size_t>(i)], stored(10 + i));
    EXPECT_EQ(tape.head.load(), 15);
    EXPECT_EQ(tape.total.load(), 50) << "nothing is recorded while reviewing";

    tape.playRequest = 0;
    EXPECT_EQ(block(4), std::vector<float>(4, 0.0f));
    EXPECT_EQ(tape.head.load(), 15);

    // Playing through to the live end returns to live within the block that reaches it.
    tape.playRequest = 1;
    // From head 15 the frames 15 to 49 play. At index 35 the head meets total 50, so the rest of
    // the block is silent and unrecorded, and the tape returns to live; three more frames then
    // make the total 53.
    auto tail = block(40);
    EXPECT_FLOAT_EQ(tail[34], stored(49));
    EXPECT_EQ(tail[35], 0.0f);
    EXPECT_FALSE(tape.reviewing.load());
    EXPECT_FALSE(tape.playing.load());
    EXPECT_EQ(tape.playEnd(), TapeCore::noEnd);
    block(3, 0.5f);
    EXPECT_EQ(tape.total.load(), 53);
}

TEST_F(TapeCoreRing, PlayRequestIsIgnoredWhileLive)
{
    recordRamp(0, 10);
    // Play has no meaning while live: the request is consumed and dropped, and the block passes
    // through and is recorded.
    tape.playRequest = 1;
    auto out = block(4, 0.5f);
    EXPECT_FALSE(tape.playing.load());
    EXPECT_EQ(tape.playRequest.load(), -1);
    EXPECT_EQ(out[0], 0.5f);
    EXPECT_EQ(tape.total.load(), 14);
}

TEST_F(TapeCoreRing, SeekBeyondTotalStartsAtTheLiveEnd)
{
    recordRamp(0, 20);
    // A seek past the recorded frames is clamped to the total, 20.
    tape.seekRequest = 1000;
    EXPECT_EQ(block(4), std::vector<float>(4, 0.0f));
    EXPECT_EQ(tape.head.load(), 20);
    EXPECT_EQ(tape.playStart(), 20);
    tape.playRequest = 1;
    EXPECT_EQ(block(4), std::vector<float>(4, 0.0f));
    EXPECT_FALSE(tape.reviewing.load()) << "already at the live end, so back to live";
    block(2);
    EXPECT_EQ(tape.total.load(), 22);
}

TEST_F(TapeCoreRing, SelectionLoopsOrStopsAtItsEnd)
{
    recordRamp(0, 60);
    tape.seekRequest = 10;
    tape.playRequest = 1;
    // playEndRequest sets the selection end at frame 14. With looping on, reaching it sends the
    // head back to the seek position 10, and the rest of that block is silent.
    tape.playEndRequest = 14;
    tape.loopSelection = true;
    auto out = block(6);
    EXPECT_FLOAT_EQ(out[3], stored(13));
    EXPECT_EQ(out[4], 0.0f) << "the rest of the block after the selection end is silent";
    EXPECT_EQ(tape.head.load(), 10) << "looping returns to the seek position";
    EXPECT_EQ(tape.playEndRequest.load(), -1);
    out = block(2);
    EXPECT_FLOAT_EQ(out[0], stored(10));
    EXPECT_FLOAT_EQ(out[1], stored(11));

    // Without looping, reaching frame 14 stops playback, but the tape stays in review with the
    // head at the end.
    tape.loopSelection = false;
    block(4);
    EXPECT_FALSE(tape.playing.load()) << "without looping playback stops at the end";
    EXPECT_TRUE(tape.reviewing.load());
    EXPECT_EQ(tape.head.load(), 14);

    // liveRequest leaves review for the whole next block, so all 5 of its frames are recorded: 60
    // + 5 = 65.
    tape.liveRequest = true;
    block(5);
    EXPECT_FALSE(tape.reviewing.load());
    EXPECT_FALSE(tape.liveRequest.load());
    EXPECT_EQ(tape.playEnd(), TapeCore::noEnd);
    EXPECT_EQ(tape.total.load(), 65);
}

TEST_F(TapeCoreRing, CapturingOffRecordsNothing)
{
    // Turning capturing off stops recording only; the total stays where it was.
    tape.capturing = false;
    block(10);
    EXPECT_EQ(tape.total.load(), 0);
    tape.capturing = true;
    block(10);
    EXPECT_EQ(tape.total.load(), 10);
}

TEST_F(TapeCoreRing, NoteLogRecordsTotalAndWrapsAfter4096Notes)
{
    block(7);
    // Each note logs the total at the moment of the call: 7 after the first block, then 10 after
    // the second.
    tape.logNote(60, true);
    block(3);
    tape.logNote(60, false);
    EXPECT_EQ(tape.noteWrite(), 2);
    EXPECT_EQ(tape.noteRing()[0].frame, 7);
    EXPECT_EQ(tape.noteRing()[0].midi, 60);
    EXPECT_TRUE(tape.noteRing()[0].on);
    EXPECT_EQ(tape.noteRing()[1].frame, 10);
    EXPECT_FALSE(tape.noteRing()[1].on);

    // Notes 2 to 4095 fill the ring, and the write index wraps to 0.
    for (int i = 2; i < 4096; ++i)
        tape.logNote(i % 128, true);
    EXPECT_EQ(tape.noteWrite(), 0);
    tape.logNote(99, false);
    EXPECT_EQ(tape.noteRing()[0].midi, 99) << "the 4097th note overwrites the first";
    EXPECT_EQ(tape.noteRing()[1].midi, 60);
    EXPECT_EQ(tape.noteWrite(), 1);
}

TEST(TapeCore, NoteLogOffWhenNotTrackingNotes)
{
    TapeCore tape(1, false);
    tape.allocate(100.0);
    tape.logNote(60, true);
    EXPECT_EQ(tape.noteWrite(), 0);
    EXPECT_TRUE(tape.noteRing().empty());
}

TEST(TapeCore, ZeroFrameBlockChangesNothing)
{
    TapeCore tape(1, true);
    tape.allocate(100.0);
    // With zero frames the null buffers are never read and nothing is recorded, but a pending seek
    // is still applied and enters review.
    tape.process(nullptr, nullptr, 0);
    EXPECT_EQ(tape.total.load(), 0);
    tape.seekRequest = 0;
    tape.process(nullptr, nullptr, 0);
    EXPECT_TRUE(tape.reviewing.load());
}

TEST(TapeCore, RenderSideCallsNeverAllocate)
{
    TapeCore tape(2, true);
    // 1000 Hz × 2 s gives a 2000-frame ring. The first 21 blocks of 256 frames record 5376 frames
    // before review starts, which is more than two wraps.
    tape.allocate(1000.0);
    std::vector<float> l(256, 0.3f), r(256, -0.3f);
    // The count is read after the vectors and allocate, so only allocations made inside the loop
    // show up.
    const long before = allocations.load();
    for (int block = 0; block < 40; ++block) // wraps the ring several times
    {
        tape.process(l.data(), r.data(), 256);
        tape.logNote(60 + block % 12, block % 2 == 0);
        if (block == 20)
        {
            tape.seekRequest = 100;
            tape.playRequest = 1;
            tape.playEndRequest = 900;
            tape.loopSelection = true;
        }
        if (block == 30) tape.liveRequest = true;
    }
    EXPECT_EQ(allocations.load(), before);
    EXPECT_GT(tape.total.load(), tape.cap());
}
