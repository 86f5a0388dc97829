/*
 * Tests how the view controller builds a SynthController panel for an adopted Q51AudioUnit. Work
 * the view controller posts to its ManualMainThread runs only when a test calls runPending, so
 * each test picks the moment that main-thread work happens. SetUp builds a view controller over
 * the shared and standard suites from ControllerTest, and keeps a raw pointer to the main thread
 * it hands over. Tests that loop call SetUp again for each round and reset vc at its end. The
 * checks cover when the panel is built, which unit it follows, how patches applied on other
 * threads reach it, and that the unit keeps playing after the view controller is destroyed.
 */
#include "app/Q51AUViewController.h"

#include <gtest/gtest.h>

#include <random>
#include <thread>

#include "ControllerFixture.h"
#include "core/FactoryPatches.h"
#include "support/EngineFields.h"
#include "support/MidiBytes.h"
#include "unit/Q51AudioUnit.h"
#include "unit/SharedDefaults.h"

namespace q51::test
{
namespace
{

// A unit of another kind, which the view controller ignores.
class OtherUnit final : public host::AudioUnit
{
public:
    OtherUnit() : host::AudioUnit({1, 2, 3, 4}) {}
    // Returns an empty render block; no test renders this unit, it is only adopted.
    host::RenderBlock internalRenderBlock() override { return {}; }
};

class ViewControllerTest : public ControllerTest
{
protected:
    // Points into the ManualMainThread that was moved into vc, so it dangles once vc is reset;
    // every place that rebuilds vc sets it again before use.
    ManualMainThread* main = nullptr; // owned by the view controller
    // Created once per test and reused by the rounds that call SetUp again, so the same unit
    // outlives each view controller built around it.
    std::shared_ptr<Q51AudioUnit> unit = Q51AudioUnit::create();
    std::unique_ptr<Q51AUViewController> vc;

    void SetUp() override
    {
        auto thread = std::make_unique<ManualMainThread>();
        // The address is taken before the move, since after std::move the unique_ptr is empty but
        // the object it owned still lives inside vc.
        main = thread.get();
        vc = std::make_unique<Q51AUViewController>(std::move(thread), true, *shared, *standard);
    }
    void TearDown() override { vc.reset(); }

    Patch soundNamed(const char* name)
    {
        // The fourth factory patch renamed, so a test can tell from the name alone which call
        // delivered it; this needs at least four factory patches.
        Patch p = factoryPatches().patches[3];
        p.name = name;
        return p;
    }
};

TEST_F(ViewControllerTest, EmbedsOnceWhicheverComesLast)
{
    for (const bool viewFirst : {true, false})
    {
        SCOPED_TRACE(viewFirst ? "view first" : "unit first");
        // Each round replaces vc and main; in the first round this discards the view controller
        // built by the fixture's own SetUp.
        SetUp();
        if (viewFirst)
        {
            vc->viewDidLoad();
            EXPECT_EQ(vc->controller(), nullptr);
            vc->adopt(unit, false);
            // adopt only posts a block to the main thread, so the panel appears only once
            // runPending runs it.
            EXPECT_EQ(vc->controller(), nullptr) << "embedding waits for the queued block";
            main->runPending();
        }
        else
        {
            vc->adopt(unit, false);
            main->runPending();
            // Without a loaded view the posted block builds no controller, and soundName gives an
            // empty string.
            EXPECT_EQ(vc->controller(), nullptr) << "no view, no controller";
            EXPECT_EQ(vc->soundName(), "");
            // With the unit already adopted, loading the view builds the panel at once, without
            // another runPending.
            vc->viewDidLoad();
        }
        ASSERT_NE(vc->controller(), nullptr);
        auto* first = vc->controller();
        EXPECT_TRUE(first->isPlugin());
        EXPECT_EQ(&first->engine(), &unit->engine());
        EXPECT_EQ(first->patch(), unit->currentPatch());

        // Reopening the editor and a second queued block find the panel embedded.
        vc->viewDidLoad();
        vc->adopt(unit, false);
        main->runPending();
        // A second viewDidLoad and a second posted block keep the same controller object, so the
        // panel is built only once per view controller.
        EXPECT_EQ(vc->controller(), first);
        vc.reset();
    }
}

TEST_F(ViewControllerTest, LaterUnitsAndOtherKindsLeaveThePanelOnTheFirst)
{
    // A unit of another kind is ignored even though true is passed: audioUnit stays null and
    // partFace stays false.
    vc->adopt(std::make_shared<OtherUnit>(), true);
    main->runPending();
    EXPECT_EQ(vc->audioUnit(), nullptr);
    EXPECT_FALSE(vc->partFace());

    vc->adopt(unit, true);
    vc->viewDidLoad();
    main->runPending();
    EXPECT_TRUE(vc->partFace());
    auto* controller = vc->controller();
    ASSERT_NE(controller, nullptr);

    auto second = Q51AudioUnit::create();
    // The later unit becomes audioUnit and partFace follows its false flag, yet the controller
    // stays bound to the engine of the first unit.
    vc->adopt(second, false);
    main->runPending();
    EXPECT_EQ(vc->audioUnit(), second);
    EXPECT_FALSE(vc->partFace());
    EXPECT_EQ(vc->controller(), controller);
    EXPECT_EQ(&controller->engine(), &unit->engine()) << "the panel stays with the first unit";
    // Patches applied to the first unit still reach the panel once the main thread runs, because
    // the panel follows that unit.
    unit->applyPatch(soundNamed("FROM THE FIRST"));
    main->runPending();
    EXPECT_EQ(controller->patch().name, "FROM THE FIRST");
}

TEST_F(ViewControllerTest, AppliedPatchReachesThePanelOnTheMainThreadOnlyWhenItDiffers)
{
    vc->adopt(unit, false);
    vc->viewDidLoad();
    auto& c = *vc->controller();
    // Captured so the test can check that a patch coming from the host is shown but never written
    // back as the shared current patch.
    const auto storedBefore = storedText(*shared, SynthController::currentKey);
    int changes = 0;
    // The subscription stays alive as long as sub does; changes counts every notification from the
    // panel.
    auto sub = c.changes.subscribe([&] { ++changes; });

    const Patch sent = soundNamed("HOST SENT");
    // The thread is joined, so the apply has finished, yet the panel stays unchanged until
    // runPending runs the post it made.
    std::thread([&] { unit->applyPatch(sent); }).join(); // as a host or mirror thread does
    EXPECT_NE(c.patch(), sent) << "nothing happens off the main thread";
    main->runPending();
    EXPECT_EQ(c.patch(), sent);
    EXPECT_EQ(vc->soundName(), "HOST SENT");
    EXPECT_GT(changes, 0);
    EXPECT_EQ(storedText(*shared, SynthController::currentKey), storedBefore) << "nothing stored";

    changes = 0;
    // Applying an equal patch again still posts, but the panel sends no change notification for
    // it.
    unit->applyPatch(sent);
    main->runPending();
    EXPECT_EQ(changes, 0) << "an equal patch changes nothing";

    // A host parameter move arrives as a patch with one field changed.
    const auto tree = unit->parameterTree();
    auto* cutoff = tree->parameter(std::string_view("vcfFreq"));
    ASSERT_NE(cutoff, nullptr);
    // setValue takes a float, so the patch holds 0.123f widened to a double, which is why the
    // check allows a 1e-6 tolerance.
    cutoff->setValue(0.123f);
    main->runPending();
    EXPECT_NEAR(c.patch().value(cutoff->identifier()), 0.123, 1e-6);
}

// A seeded walk of the panel's edits and loads on the main thread, a host's states, presets and
// parameter moves and the mirror's patches on threads of their own, and the main thread running
// what was posted at random moments. After every step the engine plays the patch the unit holds,
// and once the main thread has run what was posted the panel shows that patch too. A failing walk
// is printed up to the step that failed.
TEST_F(ViewControllerTest, PanelHostAndMirrorChangesEndOnOnePatchInPanelUnitAndEngine)
{
    const auto& factory = factoryPatches().patches;
    // Indexed by op in the same order as the switch cases, and appended to walk so a failure
    // message shows the steps taken.
    const char* names[] = {"panel edit", "panel load", "host state", "host preset",
                           "host move",  "mirror",     "main"};
    for (const unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u})
    {
        // A fresh view controller and unit for each seed; the lambda builds the thread and records
        // main within the constructor argument.
        vc = std::make_unique<Q51AUViewController>(
            [&]
            {
                auto thread = std::make_unique<ManualMainThread>();
                main = thread.get();
                return thread;
            }(),
            true, *shared, *standard);
        unit = Q51AudioUnit::create();
        vc->adopt(unit, false);
        vc->viewDidLoad();
        main->runPending();
        auto& c = *vc->controller();
        std::mt19937 random(seed);
        std::string walk;
        for (int step = 0; step < 60; ++step)
        {
            // Every step draws op, patch and value in the same order whatever op turns out to be,
            // so a seed always replays the same walk.
            const int op = int(random() % 7);
            const auto& patch = factory[random() % factory.size()];
            // Gives 0.00 to 0.99 in steps of 0.01.
            const double value = double(random() % 100) / 100.0;
            walk += std::string(names[op]) + ", ";
            // Runs work on a new thread and joins it, so the call has finished before the checks
            // but was made off the main thread.
            const auto elsewhere = [](auto work) { std::thread(work).join(); };
            switch (op)
            {
            case 0:
                c.setParam("vcfFreq", value);
                break;
            case 1:
                c.loadPatch(patch);
                break;
            case 2:
            {
                // The patch, encoded as JSON, goes into a state dictionary under "q51.patch", as a
                // host restoring a project passes it.
                const auto json = patch.encode().value();
                elsewhere(
                    [&] {
                        unit->setFullState(
                            host::StateDictionary{{"q51.patch", host::Bytes(json.begin(), json.end())}});
                    });
                break;
            }
            case 3:
                // The preset number, from 0 to 17, is drawn on the other thread; random is
                // captured by reference, and the join keeps the two threads from using it at once.
                elsewhere([&] { unit->setCurrentPreset(host::Preset{std::int64_t(random() % 18), ""}); });
                break;
            case 4:
                elsewhere(
                    [&] {
                        unit->parameterTree()->parameter(std::string_view("vcfRes"))->setValue(float(value));
                    });
                break;
            case 5:
                elsewhere([&] { unit->followSharedPatch(patch); });
                break;
            default:
                main->runPending();
                break;
            }
            // Checked after every step: the engine must match the unit at once, whichever thread
            // made the change.
            ASSERT_EQ(patchFields(unit->engine()), patchFields(unit->currentPatch()))
                << "seed " << seed << ": the engine plays another patch than the unit holds after " << walk;
            // The panel is compared only after the main-thread step, because other steps may leave
            // posts waiting to run.
            if (op == 6)
            {
                ASSERT_EQ(c.patch(), unit->currentPatch())
                    << "seed " << seed << ": the panel shows another patch than the unit holds after "
                    << walk;
            }
        }
        // Runs whatever the walk left posted, so the final check holds whichever op came last.
        main->runPending();
        EXPECT_EQ(c.patch(), unit->currentPatch()) << "seed " << seed << " after " << walk;
        vc.reset();
    }
}

TEST_F(ViewControllerTest, ARestoredStateIsStoredAsTheSoundOfTheNextStart)
{
    vc->adopt(unit, false);
    vc->viewDidLoad();
    auto& c = *vc->controller();
    // The edit is stored as the shared current patch, so the restored state below has to replace
    // it in the suite.
    c.setParam("vcfFreq", 1.0); // the player's edit, stored as the shared current patch
    const Patch saved = soundNamed("SAVED STATE");
    const auto json = saved.encode().value();
    std::thread(
        [&] {
            unit->setFullState(host::StateDictionary{{"q51.patch", host::Bytes(json.begin(), json.end())}});
        })
        .join(); // as a host does, from its own thread
    main->runPending();
    EXPECT_EQ(c.patch(), saved);
    // The write to the shared suite lands later, so the test waits for it before reading the
    // stored patch back.
    shared->waitForWrites();
    EXPECT_EQ(readCurrentPatch(*shared), saved);

    // The next start: a controller over the same settings begins on the restored sound.
    vc.reset();
    // make() builds a new controller over the same suites, standing for the next start.
    EXPECT_EQ(make().patch(), saved);
}

TEST_F(ViewControllerTest, OperationsWithoutAndWithController)
{
    EXPECT_EQ(vc->soundName(), "");
    // Before any unit is adopted, stepSound and openSounds have nothing to act on, and the test
    // only needs them to return.
    vc->stepSound(1);
    vc->openSounds();
    EXPECT_EQ(vc->layPattern({}, 0), std::nullopt);

    vc->adopt(unit, false);
    vc->viewDidLoad();
    auto& c = *vc->controller();
    // Starting from factory patch 0 puts the results of stepSound(1) and stepSound(-1) on known
    // neighbours.
    c.loadPatch(factoryPatches().patches[0]);
    vc->stepSound(1);
    EXPECT_EQ(vc->soundName(), factoryPatches().patches[1].name);
    vc->stepSound(-1);
    EXPECT_EQ(vc->soundName(), factoryPatches().patches[0].name);
    vc->openSounds();
    EXPECT_TRUE(c.showLibrary());

    using namespace midi;
    // A MIDI file whose one track plays note 60 once; laying it at 0 through the view controller
    // yields the pattern name "P1".
    Bytes file = header(96);
    append(file, track({on(0, 60), off(24, 60), endOfTrack()}));
    EXPECT_EQ(vc->layPattern(file, 0), "P1");
    vc->setPartFace(true);
    EXPECT_TRUE(vc->partFace());
}

TEST_F(ViewControllerTest, TearDownLeavesTheUnitPlayingAndDeaf)
{
    for (const bool embedded : {true, false})
    {
        SCOPED_TRACE(embedded ? "panel embedded" : "never embedded");
        SetUp();
        vc->adopt(unit, false);
        if (embedded)
        {
            vc->viewDidLoad();
            // Leaves work running on the pool and a post waiting on the main thread, so
            // destruction happens with both still pending.
            vc->controller()->importFromICloudAsync(); // work under way on the pool
            unit->applyPatch(soundNamed("IN FLIGHT")); // a post waiting on the main thread
        }
        // The view controller is destroyed without runPending, so the post made above never runs.
        vc.reset();
        // The unit outlives the panel: its callback is gone, it still applies and plays.
        unit->applyPatch(soundNamed("AFTER"));
        EXPECT_EQ(unit->currentPatch().name, "AFTER");
        unit->engine().postEvent(SynthEngine::EventKind::noteOn, 60, 1.0f);
        // 4800 frames per channel; a left-channel peak above 0.001 shows that the note sounds
        // after the view controller is gone.
        std::vector<float> l(4800), r(4800);
        unit->engine().render(l.data(), r.data(), 4800);
        EXPECT_GT(*std::max_element(l.begin(), l.end()), 0.001f);
    }
}

} // namespace
} // namespace q51::test
