/*
 * Replaces the global operator new and delete with versions that count calls on the current thread
 * while a thread-local flag is set. The first test drives the unit's render block and audio-thread
 * parameter sets, and expects no allocation and no release during the counted stretch. The second
 * test counts while reading every parameter's value after applying a patch that would allocate if
 * copied, which shows that a host read copies no patch. Counting is per thread, so work done on
 * other threads is never counted.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "UnitFixture.h"
#include "core/ParamTable.h"

// Counts heap use on threads that ask for it, so the render path can be shown to allocate nothing.
namespace
{
// These are thread-local, so only calls made on the test thread are counted. Switching the flag on
// and off brackets the stretch being measured.
thread_local bool counting = false;
thread_local long allocations = 0;
thread_local long releases = 0;
} // namespace

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size)
{
    if (counting) ++allocations;
    // A zero size asks malloc for one byte so that a usable pointer comes back. A null result is
    // reported as bad_alloc, as the standard operator new does.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// The array and sized forms forward to the plain ones, so every allocation and release path
// reaches the same counters.
void* operator new[](std::size_t size)
{
    return ::operator new(size);
}
void operator delete(void* p) noexcept
{
    if (counting && p) ++releases;
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    ::operator delete(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    ::operator delete(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    ::operator delete(p);
}
#pragma GCC diagnostic pop

using namespace q51;
using namespace q51::test;

using Q51AudioUnitRealtimeTest = UnitTest;

TEST_F(Q51AudioUnitRealtimeTest, TheRenderBlockAndAudioThreadParameterSetsDoNotAllocate)
{
    auto unit = makeUnit();
    // The host callbacks answer with a fixed tempo and a moving transport, so the counted blocks
    // also run the tempo and transport handling.
    unit->setMusicalContextBlock(
        [](double* tempo, double*, std::int64_t*, double* beat, std::int64_t*, double*)
        {
            *tempo = 128.0;
            *beat += 0.0;
            return true;
        });
    unit->setTransportStateBlock(
        [](host::TransportStateFlags* flags, double*, double*, double*)
        {
            *flags = host::TransportStateFlags::moving;
            return true;
        });
    // The test expects a falsy result when allocation succeeds.
    ASSERT_FALSE(unit->allocateRenderResources());
    const host::RenderBlock block = unit->internalRenderBlock();
    host::Parameter& freq = param(*unit, "vcfFreq");
    host::Parameter& chorus = param(*unit, "chorus");

    StereoOut out(256);
    std::vector<host::RenderEvent> events;
    // Reserved up front, so that rebuilding the event list in every block does not itself allocate
    // on the counted thread.
    events.reserve(16);
    // Each block mixes notes, controllers 74 and 12, a parameter event and a ramp. Every fiftieth
    // block also adds controller 123, so all-notes-off runs during the counted stretch too.
    auto blockEvents = [&](int i)
    {
        events.clear();
        events.push_back(noteOn(48 + i % 24, 20 + i % 100));
        events.push_back(noteOff(48 + (i + 12) % 24));
        events.push_back(controller(74, i % 128));
        events.push_back(controller(12, i % 128));
        events.push_back(host::RenderEvent::parameterEvent(7, float(i % 10) / 10.0f));
        events.push_back(host::RenderEvent::rampEvent(15, 0.5f, 64));
        if (i % 50 == 0) events.push_back(controller(123, 0));
    };
    auto run = [&](int blocks)
    {
        for (int i = 0; i < blocks; ++i)
        {
            blockEvents(i);
            out.reset();
            block(out.frames, out.list(), events);
            // The audio-thread sets after each block run the path that posts values for later
            // storage, and that path must not allocate either.
            freq.setValue(float(i % 100) / 100.0f, nullptr, host::CallerThread::audio);
            chorus.setValue(float(i % 4), nullptr, host::CallerThread::audio);
        }
    };

    // Fifty uncounted blocks come first, so anything the unit sets up on first use falls outside
    // the counted stretch.
    run(50); // warm-up
    counting = true;
    run(400);
    counting = false;
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(releases, 0);
    // A peak above zero and finite samples show that the counted blocks really rendered sound.
    EXPECT_GT(out.peak(), 0.0f);
    EXPECT_TRUE(out.finite());
}

TEST_F(Q51AudioUnitRealtimeTest, AHostReadOfAParameterCopiesNoPatch)
{
    auto unit = makeUnit();
    // A name past any short-string buffer and a pattern: a copy of this patch allocates.
    Patch patch;
    patch.name = "A NAME LONGER THAN ANY SHORT STRING BUFFER";
    patch.pattern = std::vector<std::int64_t>(16, 60);
    patch.vcfFreq = 0.3;
    patch.chorus = 1;
    unit->applyPatch(patch);

    std::vector<float> read;
    read.reserve(ParamTable::all().size());
    // The count is reset in case an earlier test on this thread left one, so only the reads below
    // are measured.
    allocations = 0;
    counting = true;
    for (const auto& def : ParamTable::all())
        read.push_back(param(*unit, def.id).value());
    counting = false;
    EXPECT_EQ(allocations, 0);
    // Each read must equal the patch's own value for that parameter as a float, so the reads are
    // current and not stale.
    for (std::size_t i = 0; i < read.size(); ++i)
        EXPECT_EQ(read[i], float(patch.value(ParamTable::all()[i].id))) << ParamTable::all()[i].id;
}
