// Counts heap allocations and frees made while the engine renders: the render path must make none.
#include "dsp/SynthEngine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "core/FactoryPatches.h"

// The replaced operator new takes its memory from malloc, so free is the matching release.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace
{
// Program-wide counters for the replaced allocation functions below; counting only while armed.
std::atomic<bool> armed{false};
// Atomics, so allocations made on any thread are counted without a data race; relaxed order is
// enough because the counts are only read after the body has finished.
std::atomic<long> allocations{0};
std::atomic<long> frees{0};

// Counts the request before trying it, so a failed allocation still counts. A size of 0 becomes 1
// so the result is a distinct pointer. Over-aligned requests go to aligned_alloc, which needs a
// size that is a multiple of the alignment, so the size is rounded up: 100 bytes at alignment 64
// gives (100 + 63) / 64 × 64 = 128. Alignment 0 or anything up to max_align_t uses malloc, whose
// memory already meets it.
void* allocate(std::size_t size, std::size_t alignment = 0)
{
    if (armed.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
    if (size == 0) size = 1;
    void* p = alignment > alignof(std::max_align_t)
                  ? std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment)
                  : std::malloc(size);
    return p;
}

// Null is ignored and not counted, as deleting null does nothing; free releases memory from both
// malloc and aligned_alloc.
void release(void* p)
{
    if (!p) return;
    if (armed.load(std::memory_order_relaxed)) frees.fetch_add(1, std::memory_order_relaxed);
    std::free(p);
}
} // namespace

// The throwing forms turn a null result into bad_alloc, and the nothrow forms return the null.
void* operator new(std::size_t n)
{
    if (void* p = allocate(n)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n)
{
    if (void* p = allocate(n)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t n, std::align_val_t a)
{
    if (void* p = allocate(n, static_cast<std::size_t>(a))) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n, std::align_val_t a)
{
    if (void* p = allocate(n, static_cast<std::size_t>(a))) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept
{
    return allocate(n);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept
{
    return allocate(n);
}
// Every delete form goes to release; the size and alignment arguments are ignored because free
// needs neither.
void operator delete(void* p) noexcept
{
    release(p);
}
void operator delete[](void* p) noexcept
{
    release(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    release(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    release(p);
}
void operator delete(void* p, std::align_val_t) noexcept
{
    release(p);
}
void operator delete[](void* p, std::align_val_t) noexcept
{
    release(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept
{
    release(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept
{
    release(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    release(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    release(p);
}

namespace
{
using q51::SynthEngine;
using Kind = SynthEngine::EventKind;

struct Counted
{
    long allocations, frees;
};

// Runs `body` with the counters armed and returns what it allocated and freed.
template <class F> Counted counting(F body)
{
    // Reset before arming so that counts from earlier rounds or setup do not carry over.
    allocations = 0;
    frees = 0;
    armed = true;
    body();
    armed = false;
    return {allocations.load(), frees.load()};
}

TEST(RenderAllocation, CounterSeesAllocations)
{
    // One allocation for the vector object and one for its 100 ints, both freed when p goes out of
    // scope inside the lambda. This shows the replaced functions are the ones in use.
    const Counted c = counting([] { auto p = std::make_unique<std::vector<int>>(100); });
    EXPECT_GE(c.allocations, 2);
    EXPECT_GE(c.frees, 2);
}

TEST(RenderAllocation, RenderingAllocatesAndFreesNothingAfterWarmUp)
{
    // Engine setup, the tape and the buffers all allocate here, before any counting starts.
    auto engine = std::make_unique<SynthEngine>();
    engine->setSampleRate(48000.0);
    engine->allocateTape(48000.0);
    std::vector<float> left(512), right(512);
    std::vector<float> frames(20000, 0.25f);
    const std::vector<SynthEngine::PatNote> pattern{{0, 60, 1.0f, 2}, {4, 64, 0.8f, 1}, {8, 67, 0.7f, 4}};

    const auto& patches = q51::factoryPatches().patches;
    ASSERT_FALSE(patches.empty());
    engine->applyPatch(patches.front());
    engine->params.dlyOn = 1;
    engine->params.chorus = 3;
    engine->setMetronome(true);
    engine->stagePattern(pattern, 16);
    engine->stageSkip(4, 64);
    engine->postEvent(Kind::playStop);

    long totalAllocations = 0, totalFrees = 0;
    for (int round = 0; round < 40; ++round)
    {
        // Producer side, outside the count: patches, samples, events and staged patterns.
        engine->applyPatch(patches[static_cast<std::size_t>(round) % patches.size()]);
        // Different moduli vary the combination of settings across the 40 rounds: round 0 turns
        // the sampler on, round 1 the arpeggiator, round 2 solo.
        engine->params.smpOn = round % 3 == 0 ? 1 : 0;
        engine->params.arpOn = round % 5 == 1 ? 1 : 0;
        engine->params.solo = round % 7 == 2 ? 1 : 0;
        // Glide and pitch LFO: the moving pitch's own path.
        engine->params.glide = round % 3 == 1 ? 0.4f : 0.0f;
        engine->params.dcoLfo = round % 4 == 2 ? 0.5f : 0.0f;
        engine->params.dlyOn = 1;
        // Every fourth round builds a new shared sample outside the count; the render side has to
        // pick it up inside the count.
        if (round % 4 == 0)
            engine->stageSample(std::make_shared<const q51::SampleVoiceData>(frames, 44100.0, "s"));
        if (round % 6 == 0) engine->stagePattern(pattern, 8 + round % 9);
        engine->stageSkip(0, 60);
        for (int n = 0; n < 6; ++n)
            engine->postEvent(n % 2 ? Kind::noteOn : Kind::noteOff, 48 + (round * 5 + n) % 30, 0.9f);
        if (round % 10 == 9) engine->postEvent(Kind::record);
        if (round % 13 == 12) engine->postEvent(Kind::arpReset);

        const Counted c = counting(
            [&]
            {
                for (int block = 0; block < 20; ++block)
                {
                    // The transport stops on every eighth round, the tempo changes each round, and
                    // the beat moves 0.0533 per block.
                    engine->syncHost(round % 8 != 0, 512, 100.0 + round, (round * 20 + block) * 0.0533);
                    engine->setParameter(6, 0.3f + 0.01f * static_cast<float>(block));
                    engine->postRenderEvent(Kind::noteOn, 40 + block, 0.7f);
                    engine->postRenderEvent(Kind::noteOff, 39 + block, 0.0f);
                    if (block == 10) engine->postRenderEvent(Kind::releaseAll, 0, 1.0f);
                    engine->render(left.data(), right.data(), 512);
                }
            });
        // Nothing on the render path needs warming up: every round must be clean.
        totalAllocations += c.allocations;
        totalFrees += c.frees;
    }
    EXPECT_EQ(totalAllocations, 0);
    EXPECT_EQ(totalFrees, 0);
    // A non-zero tape total shows that rendering actually ran through the tape, so the zero counts
    // come from work that was done.
    EXPECT_GT(engine->tape().total.load(), 0);
}

} // namespace
