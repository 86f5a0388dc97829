// The panel's model over a real unit: keys, a recorded pattern played back, the library, the
// cloud folder, and a fresh start over the same folders.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <thread>

#include "TestHome.h"
#include "app/ManualMainThread.h"
#include "app/SynthController.h"
#include "core/FactoryPatches.h"
#include "dsp/SynthEngine.h"
#include "platform/WorkerPool.h"
#include "unit/Q51AudioUnit.h"

namespace q51
{
namespace
{
using namespace std::chrono_literals;
namespace fs = std::filesystem;
using Loop = SynthEngine::LoopState;

// Pulls audio through the unit's render block, as a host does.
class Host
{
public:
    explicit Host(std::shared_ptr<Q51AudioUnit> unit) : unit_(std::move(unit))
    {
        EXPECT_FALSE(unit_->allocateRenderResources());
        block_ = unit_->renderBlock();
    }
    ~Host() { unit_->deallocateRenderResources(); }

    // Renders `frames` frames; returns the largest absolute sample.
    float render(int frames)
    {
        float peak = 0.0f;
        while (frames > 0)
        {
            const int n = std::min(frames, 512);
            std::array<host::AudioBuffer, 2> buffers{
                host::AudioBuffer{1, static_cast<std::uint32_t>(n * sizeof(float)), left_.data()},
                host::AudioBuffer{1, static_cast<std::uint32_t>(n * sizeof(float)), right_.data()}};
            EXPECT_EQ(block_(static_cast<std::uint32_t>(n), buffers, {}), host::Status{});
            for (int i = 0; i < n; ++i)
            {
                EXPECT_TRUE(std::isfinite(left_[static_cast<std::size_t>(i)]));
                peak = std::max({peak, std::abs(left_[static_cast<std::size_t>(i)]),
                                 std::abs(right_[static_cast<std::size_t>(i)])});
            }
            frames -= n;
        }
        return peak;
    }
    float renderSeconds(double s) { return render(static_cast<int>(s * 48000)); }

    Q51AudioUnit& unit() { return *unit_; }

private:
    std::shared_ptr<Q51AudioUnit> unit_;
    host::RenderBlock block_;
    std::array<float, 512> left_{}, right_{};
};

// The notes the engine started, read from the tape's note log from `since` on.
std::vector<int> notesStarted(const TapeCore& tape, std::int64_t since)
{
    std::vector<std::pair<std::int64_t, int>> on;
    for (const auto& n : tape.noteRing())
        if (n.on && n.midi >= 0 && n.frame >= since) on.emplace_back(n.frame, n.midi);
    std::sort(on.begin(), on.end());
    std::vector<int> notes;
    for (const auto& [frame, midi] : on)
        notes.push_back(midi);
    return notes;
}

template <class Predicate> bool eventually(Predicate p)
{
    for (int i = 0; i < 300; ++i)
    {
        if (p()) return true;
        std::this_thread::sleep_for(10ms);
    }
    return p();
}

TEST(EndToEnd, PlayRecordSaveExchangeAndStartAgain)
{
    test::TestHome home;
    ManualMainThread main;
    WorkerPool workers(2);
    constexpr double step = 6000.0 / 48000.0; // seconds per step at 120 BPM

    {
        Host host(Q51AudioUnit::create());
        auto& unit = host.unit();
        auto c =
            std::make_unique<SynthController>(unit.sharedEngine(), true, controllerServices(main, workers));
        workers.drain();                  // the tape, which the checks below read, is made there
        c->setPatch(unit.currentPatch()); // as the panel's embedding does
        c->importFromICloudAsync();
        auto& engine = c->engine();
        ASSERT_EQ(&engine, &unit.engine());

        // Keys sound, and are released.
        EXPECT_LT(host.render(4800), 1e-4f);
        c->noteOn(60, 0.9f);
        EXPECT_GT(host.renderSeconds(0.3), 0.01f);
        c->noteOff(60);
        host.renderSeconds(4.0);
        EXPECT_LT(host.render(4800), 1e-3f);

        // Record one bar through the count-in: keys on steps 0, 4 and 8, the last held four steps.
        engine.postEvent(SynthEngine::EventKind::record);
        c->startPatternTimer();
        host.render(512);
        main.advance(50ms);
        EXPECT_EQ(engine.loopState(), Loop::countIn);
        EXPECT_FALSE(c->patDisplayRunning());
        host.renderSeconds(2.0); // four beats at 120 BPM
        main.advance(50ms);
        ASSERT_EQ(engine.loopState(), Loop::recording);
        EXPECT_TRUE(c->patDisplayRunning());
        const auto renderToStep = [&](double s)
        { host.render(static_cast<int>(s * 6000) - static_cast<int>(engine.patPos())); };
        renderToStep(0.1);
        c->noteOn(48, 1.0f);
        c->noteOff(48);
        renderToStep(4.05);
        c->noteOn(55, 0.5f);
        c->noteOff(55);
        renderToStep(7.9); // late in step 7: lands on step 8
        c->noteOn(58, 0.75f);
        main.advanceSeconds(4 * step);
        c->noteOff(58);
        renderToStep(15.5);
        engine.postEvent(SynthEngine::EventKind::playStop); // stop
        host.render(512);
        main.advance(50ms);
        EXPECT_FALSE(c->patternTimerRunning());

        const auto& events = c->patterns().patterns().at("0_0");
        ASSERT_EQ(events.size(), 3u);
        EXPECT_EQ(events[0], (PatternEvent{0, 48, 1.0f, std::nullopt}));
        EXPECT_EQ(events[1], (PatternEvent{4, 55, 0.5f, std::nullopt}));
        EXPECT_EQ(events[2], (PatternEvent{8, 58, 0.75f, 4}));

        // Played back: the three notes sound in order, into a buffer that is not silent.
        host.renderSeconds(4.0);
        const std::int64_t mark = engine.tape().total.load();
        engine.postEvent(SynthEngine::EventKind::playStop);
        c->startPatternTimer();
        EXPECT_GT(host.render(16 * 6000), 0.01f);
        main.advance(50ms);
        EXPECT_TRUE(c->patDisplayRunning());
        EXPECT_EQ(notesStarted(engine.tape(), mark), (std::vector<int>{48, 55, 58}));
        engine.postEvent(SynthEngine::EventKind::playStop);
        host.render(512);

        // Save through the library, wander off and come back.
        c->setParam("vcfFreq", 0.3);
        c->setSaveName("my lead");
        c->saveCurrentPatch();
        c->storePatternSlot(1);
        EXPECT_TRUE(eventually([&] { return unit.currentPatch().name == "MY LEAD"; }))
            << "the unit follows the shared current patch";
        c->loadPatch(factoryPatches().patches.front());
        EXPECT_EQ(c->patch().name, factoryPatches().patches.front().name);
        c->loadPatch(c->userLibrary().front());
        EXPECT_EQ(c->patch().vcfFreq, 0.3);
        // The unit's mirror may still be applying the previous stored patch on its own queue; the
        // engine settles on the last one stored.
        EXPECT_TRUE(eventually([&] { return engine.params.vcfFreq.load() == 0.3f; }));
        c->setMasterVolume(0.6);

        // The cloud folder: the save was filed already; a patch from another device comes in.
        workers.drain();
        std::string status;
        c->fileToICloud(c->userLibrary().front(), [&](std::string s) { status = std::move(s); });
        workers.drain();
        main.runPending();
        EXPECT_EQ(status, "ALREADY ON THE SHELF");
        Patch afar;
        afar.name = "FROM AFAR";
        afar.vcfRes = 0.8;
        std::ofstream(home.cloudPatches() / "Q-51 FROM AFAR PATCH.q51patch") << *afar.encode();
        c->importFromICloudAsync();
        workers.drain();
        main.runPending();
        EXPECT_EQ(c->userLibrary().size(), 2u);
        c->flushWrites();
        EXPECT_TRUE(fs::exists(home.patches() / "FROM AFAR.q51patch"));
        c.reset();
        workers.drain();
    }

    // A new unit and controller over the same folders.
    Host host(Q51AudioUnit::create());
    auto c = std::make_unique<SynthController>(host.unit().sharedEngine(), true,
                                               controllerServices(main, workers));
    workers.drain();
    c->setPatch(host.unit().currentPatch());
    EXPECT_EQ(c->patch().name, "MY LEAD");
    EXPECT_EQ(c->patch().vcfFreq, 0.3);
    ASSERT_EQ(c->userLibrary().size(), 2u);
    EXPECT_EQ(c->userLibrary()[0].name, "MY LEAD");
    EXPECT_EQ(c->userLibrary()[1].name, "FROM AFAR");
    EXPECT_EQ(c->userLibrary()[1].vcfRes, 0.8);
    EXPECT_EQ(c->masterVolume(), 0.6);
    EXPECT_TRUE(c->patternSlots()[1]);
    ASSERT_TRUE(c->patterns().patterns().contains("0_0"));
    EXPECT_EQ(c->patterns().patterns().at("0_0").size(), 3u);

    // The recorded pattern plays again straight away.
    const std::int64_t mark = host.unit().engine().tape().total.load();
    host.unit().engine().postEvent(SynthEngine::EventKind::playStop);
    EXPECT_GT(host.render(16 * 6000), 0.01f);
    EXPECT_EQ(notesStarted(host.unit().engine().tape(), mark), (std::vector<int>{48, 55, 58}));
    c.reset();
    workers.drain();
}

} // namespace
} // namespace q51
