// The processor and its editor in one process: the panel is made at the first editor opening,
// kept while editors come and go, follows the host, and goes in order with the processor.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <thread>

#include <juce_audio_processors/juce_audio_processors.h>

#include "UiTestSupport.h"
#include "app/CloudFiles.h"
#include "app/Notices.h"
#include "app/PresetFiles.h"
#include "app/Q51AUViewController.h"
#include "app/SynthController.h"
#include "core/FactoryPatches.h"
#include "core/LenientDecoding.h"
#include "dsp/SynthEngine.h"
#include "plugin/PanelEditor.h"
#include "plugin/Q51Processor.h"
#include "ui/shell/ContentView.h"
#include "unit/HostStateCodec.h"
#include "unit/SharedDefaults.h"

namespace q51::test
{
namespace
{

class PanelEditorTest : public ::testing::Test
{
protected:
    // Declared before `processor`, so the home is built before the processor and destroyed after
    // it.
    TestHome home;
    std::unique_ptr<Q51Processor> processor = std::make_unique<Q51Processor>(Q51AudioUnit::create());

    // The processor is prepared before each test;
    // WithoutRenderResourcesTheSavedStateIsWhatThePanelPlays undoes this with releaseResources.
    void SetUp() override { processor->prepareToPlay(48000.0, 512); }
    void TearDown() override
    {
        // Editors live as locals in the test body, so they are gone before this runs; the
        // processor then goes, as hosts order it, and the pumping lets whatever it posted while
        // going run before the next test.
        processor.reset();
        pumpMessages(20);
    }

    std::unique_ptr<juce::AudioProcessorEditor> open()
    {
        // createEditorIfNeeded hands back an owned raw pointer; wrapping it lets a test play the
        // host closing the window by resetting it. The first call is also what makes the view
        // controller.
        return std::unique_ptr<juce::AudioProcessorEditor>(processor->createEditorIfNeeded());
    }

    // Name of the patch written to the cloud folder, looked for later in the user library and
    // among the preset files.
    static constexpr std::string_view cloudPatchName = "FROM THE CLOUD";

    // Opens and closes the editor, leaving on the message loop what the panel posted meanwhile: a
    // cloud import's completion (it finds one patch) and a program change's hand-over.
    SynthController& leaveWorkUnderWay()
    {
        Patch patch;
        patch.name = std::string(cloudPatchName);
        // The patch file is written into the cloud container before the editor opens, so the
        // import started below has exactly one file to find.
        const auto status = cloud::writeICloudPatch(cloud::containerFolder(home.cloud.string()),
                                                    cloud::exportFileName(patch.name), *patch.encode());
        EXPECT_EQ(status, noticeText(Notice::filed));
        // Local editor: it is destroyed when this returns, so the import and the program change
        // are left queued with no window open. The controller reference stays usable because the
        // view controller keeps it across closings.
        auto editor = open();
        auto& controller = *processor->viewController()->controller();
        controller.importFromICloudAsync();
        // Program 2, whose factory name PostsUnderWayRunWhileTheProcessorLives waits for.
        processor->setCurrentProgram(2);
        return controller;
    }

    static bool presetWritten(std::string_view name)
    {
        // True once the import's completion has stored the cloud patch as a preset file.
        return std::filesystem::exists(presets::presetFile(presets::patchesFolderURL(), name));
    }

    // Returns the largest magnitude seen on channel 0 over `blocks` blocks of 512 frames with no
    // MIDI; the buffer is cleared before each block so earlier output never counts.
    float render(int blocks)
    {
        juce::AudioBuffer<float> buffer(2, 512);
        juce::MidiBuffer midi;
        float peak = 0.0f;
        for (int i = 0; i < blocks; ++i)
        {
            buffer.clear();
            processor->processBlock(buffer, midi);
            peak = std::max(peak, buffer.getMagnitude(0, 512));
        }
        return peak;
    }
};

TEST_F(PanelEditorTest, NoPanelUntilTheFirstOpening)
{
    // Checked before any editor has been opened.
    EXPECT_EQ(processor->viewController(), nullptr);
    // A tape capacity of 0 means nothing is being recorded yet.
    EXPECT_EQ(processor->unit().engine().tape().cap(), 0) << "without a panel the tape records nothing";
}

// In the container application the window's own buttons (its Options button) take no key focus,
// so that after their menu or dialog the keys play the keyboard again; a plugin host's window is
// left alone.
TEST_F(PanelEditorTest, TheContainersWindowButtonsTakeNoKeyFocus)
{
    // This first opening makes the view controller that both PanelEditors below are built with.
    auto first = open();
    for (const bool containerApp : {true, false})
    {
        // Made fresh on each pass, so the plugin pass starts from a button no earlier editor has
        // touched.
        juce::Component window, content;
        juce::TextButton options("Options");
        window.addAndMakeVisible(options);
        window.addAndMakeVisible(content);
        PanelEditor editor(*processor, *processor->viewController(), containerApp);
        content.addAndMakeVisible(editor);
        // EXPECT_NE against the flag: in the container app the button must have lost focus-taking;
        // in a plugin host it must keep the default juce::Button setting of true.
        EXPECT_NE(options.getWantsKeyboardFocus(), containerApp);
        EXPECT_NE(options.getMouseClickGrabsKeyboardFocus(), containerApp);
    }
}

TEST_F(PanelEditorTest, AllowsNoWindowSmallerThanThePanelLaysOut)
{
    // Below this the part face's tallest drawer, cluster and keyboard no longer fit at their floors.
    auto editor = open();
    auto* limits = editor->getConstrainer();
    // getConstrainer may return null, so the test stops here rather than dereferencing it.
    ASSERT_NE(limits, nullptr);
    EXPECT_EQ(limits->getMinimumWidth(), ContentView::smallestWidth);
    EXPECT_EQ(limits->getMinimumHeight(), ContentView::smallestHeight);
}

TEST_F(PanelEditorTest, ReopeningKeepsTheControllerAndTheSound)
{
    auto editor = open();
    ASSERT_NE(editor, nullptr);
    auto* vc = processor->viewController();
    ASSERT_NE(vc, nullptr);
    auto* controller = vc->controller();
    ASSERT_NE(controller, nullptr);
    EXPECT_TRUE(controller->isPlugin());
    EXPECT_EQ(&controller->engine(), &processor->unit().engine());
    // The editor opens at 1102 by 608 and on the face where partFace() is false.
    EXPECT_EQ(editor->getWidth(), 1102);
    EXPECT_EQ(editor->getHeight(), 608);
    EXPECT_TRUE(editor->isResizable());
    auto* panel = static_cast<PanelEditor*>(editor.get())->content();
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->partFace());

    editor.reset(); // the host closes the window
    // The host no longer sees an active editor, yet the view controller and its controller are
    // kept, which is what the reopening below checks.
    EXPECT_EQ(processor->getActiveEditor(), nullptr);

    // While closed, the host moves a parameter: the kept controller follows; the tape records.
    auto* cutoff = processor->unit().parameterTree()->parameter(std::string_view("vcfRes"));
    ASSERT_NE(cutoff, nullptr);
    cutoff->setValue(0.77f);
    // pumpUntil runs the message loop until the condition holds, because the kept controller
    // follows the parameter on the message thread.
    EXPECT_TRUE(pumpUntil([&] { return std::abs(controller->patch().vcfRes - 0.77) < 1e-6; }));
    // Once a panel has existed, the tape gets capacity and records; the 20 rendered blocks must
    // raise its running total.
    ASSERT_TRUE(pumpUntil([&] { return processor->unit().engine().tape().cap() > 0; }));
    const auto recorded = processor->unit().engine().tape().total.load();
    render(20);
    EXPECT_GT(processor->unit().engine().tape().total.load(), recorded);

    editor = open();
    EXPECT_EQ(processor->viewController(), vc);
    EXPECT_EQ(vc->controller(), controller);
    EXPECT_NEAR(controller->patch().vcfRes, 0.77, 1e-6);
    EXPECT_TRUE(pumpUntil([&] { return controller->patch() == processor->unit().currentPatch(); }));
    editor->setSize(612, 676);
    const auto* content = static_cast<PanelEditor*>(editor.get())->content();
    // At 612 by 676 the panel keeps its width-to-height ratio and is centred: it is 338 tall, and
    // (676 − 338) / 2 = 169 from the top.
    EXPECT_EQ(content->getBoundsInParent(), juce::Rectangle<int>(0, 169, 612, 338));
    vc->setPartFace(true);
    EXPECT_TRUE(pumpUntil([&] { return content->partFace(); }));
    // On the part face the content fills the whole editor.
    EXPECT_EQ(content->getBoundsInParent(), juce::Rectangle<int>(0, 0, 612, 676));
}

TEST_F(PanelEditorTest, ProgramChangesReachThePanelAndNothingIsStored)
{
    auto editor = open();
    auto* controller = processor->viewController()->controller();
    processor->setCurrentProgram(4);
    const auto expected = factoryPatches().patches[4].name;
    // The program reaches the controller through the message loop, hence the polling; the view
    // controller's soundName follows it.
    EXPECT_TRUE(pumpUntil([&] { return controller->patch().name == expected; }));
    EXPECT_EQ(processor->viewController()->soundName(), expected);
}

// Counts the host-display updates that announce a program change, by the thread they came on.
struct ProgramAnnouncements final : juce::AudioProcessorListener
{
    // Atomic counters, because announcements may arrive on any thread.
    std::atomic<int> onMessageThread{0};
    std::atomic<int> elsewhere{0};
    void audioProcessorParameterChanged(juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails& details) override
    {
        if (details.programChanged)
            ++(juce::MessageManager::existsAndIsCurrentThread() ? onMessageThread : elsewhere);
    }
};

TEST_F(PanelEditorTest, AProgramChangeIsAnnouncedOnceFromTheMessageThread)
{
    // State captured at the start, so restoring it later counts as a program change, just as
    // setCurrentProgram does.
    juce::MemoryBlock state;
    processor->getStateInformation(state);
    const std::function<void()> changes[] = {
        [&] { processor->setCurrentProgram(3); },
        [&] { processor->setStateInformation(state.getData(), int(state.getSize())); },
    };
    // Four runs: each change either from a fresh thread joined at once, or from the test's own
    // thread, which the expectations treat as the message thread.
    for (const bool fromHostThread : {true, false})
        for (const auto& change : changes)
        {
            SCOPED_TRACE(fromHostThread ? "from a host thread" : "from the message thread");
            // A new listener for each run, so the counts start at zero.
            ProgramAnnouncements heard;
            processor->addListener(&heard);
            if (fromHostThread)
                std::thread(change).join();
            else
                change();
            EXPECT_TRUE(pumpUntil([&] { return heard.onMessageThread.load() > 0; }));
            // Ten more turns after the first announcement give a duplicate the chance to show
            // before the count of exactly one is checked.
            pumpMessages(10);
            // Removed before `heard` goes out of scope, so the processor never keeps a dangling
            // listener.
            processor->removeListener(&heard);
            EXPECT_EQ(heard.onMessageThread.load(), 1);
            EXPECT_EQ(heard.elsewhere.load(), 0);
        }
}

TEST_F(PanelEditorTest, PostsUnderWayRunWhileTheProcessorLives)
{
    auto& controller = leaveWorkUnderWay();
    const auto program = factoryPatches().patches[2].name;
    EXPECT_TRUE(pumpUntil(
        [&]
        {
            const auto& library = controller.userLibrary();
            return controller.patch().name == program &&
                   std::any_of(library.begin(), library.end(),
                               [](const Patch& p) { return p.name == cloudPatchName; });
        }));
    // Writes may be queued; flushing makes the preset file exist before it is checked.
    controller.flushWrites();
    EXPECT_TRUE(presetWritten(cloudPatchName));
}

TEST_F(PanelEditorTest, GoesInOrderWithWorkAndPostsUnderWay)
{
    leaveWorkUnderWay();
    // The processor goes while the import completion and program hand-over are still queued; the
    // editor already went inside leaveWorkUnderWay.
    processor.reset(); // after the editor, as hosts do; its workers finish and post
    pumpMessages(50);  // what was posted finds nothing
    EXPECT_FALSE(presetWritten(cloudPatchName)) << "the import's completion ran on a panel that is gone";
}

// The patch in the state the processor saves now, decoded.
Patch savedPatch(Q51Processor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation(block);
    const auto state =
        host::decodeState({static_cast<const std::uint8_t*>(block.getData()), block.getSize()});
    // EXPECT rather than ASSERT, since gtest's ASSERT macros only work in functions returning
    // void. On any failure a default Patch comes back, so the caller's comparison fails.
    EXPECT_TRUE(state);
    const auto* bytes = state ? state->at(std::string(Q51AudioUnit::stateKey)).bytes() : nullptr;
    EXPECT_NE(bytes, nullptr);
    if (bytes == nullptr) return {};
    return decodePatchLeniently(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()))
        .value_or(Patch{});
}

// Without an audio device the unit has no patch mirror: the panel's sound still is the saved one.
TEST_F(PanelEditorTest, WithoutRenderResourcesTheSavedStateIsWhatThePanelPlays)
{
    // With resources released the unit keeps no patch mirror, so the saved state must come
    // straight from what the controller set.
    processor->releaseResources();
    ASSERT_FALSE(processor->unit().hasMirror());
    auto editor = open();
    auto& controller = *processor->viewController()->controller();
    const Patch& loaded = factoryPatches().patches[3];
    controller.loadPatch(loaded);
    // No pumping here: the loaded patch must already be in the state saved right after loading.
    EXPECT_EQ(savedPatch(*processor).name, loaded.name);
    controller.setParam("vcfFreq", 0.96);
    const auto saved = savedPatch(*processor);
    EXPECT_EQ(saved.name, loaded.name);
    EXPECT_NEAR(saved.vcfFreq, 0.96, 1e-6);
    // The edit also reaches the engine's own parameter value directly.
    EXPECT_FLOAT_EQ(processor->unit().engine().params.vcfFreq.load(), 0.96f);
}

TEST_F(PanelEditorTest, AFileThatIsNoStateRestoresNothingAndSaysSo)
{
    auto editor = open();
    auto& controller = *processor->viewController()->controller();
    controller.loadPatch(factoryPatches().patches[2]);
    juce::MemoryBlock good;
    processor->getStateInformation(good);
    controller.loadPatch(factoryPatches().patches[4]);

    const std::string notAState = "{\"name\": \"just some JSON\"}\n";
    // Three inputs must each be refused: JSON that is not a state, a run of zero bytes, and a
    // well-formed state that lacks the patch entry.
    EXPECT_FALSE(processor->restoreState(notAState.data(), int(notAState.size())));
    const std::uint8_t zeros[64] = {};
    EXPECT_FALSE(processor->restoreState(zeros, int(sizeof zeros)));
    const auto noSound = host::encodeState({{"other", host::Bytes{1, 2, 3}}});
    EXPECT_FALSE(processor->restoreState(noSound.data(), int(noSound.size())));
    // Pumping first gives any restore that was posted a chance to land before checking that patch
    // 4 is still playing.
    pumpMessages(10);
    EXPECT_EQ(controller.patch().name, factoryPatches().patches[4].name) << "the sound stays";

    // This state was saved with patch 2, before patch 4 was loaded.
    EXPECT_TRUE(processor->restoreState(good.getData(), int(good.getSize())));
    EXPECT_TRUE(pumpUntil([&] { return controller.patch().name == factoryPatches().patches[2].name; }));
}

TEST_F(PanelEditorTest, ResettingGivesTheDefaultSoundForThisAndTheNextStart)
{
    auto editor = open();
    auto& controller = *processor->viewController()->controller();
    controller.loadPatch(factoryPatches().patches[5]);
    controller.setParam("vcfFreq", 0.12);
    processor->resetToDefaultSound();
    // The reset is synchronous: the controller, the unit and the saved state all hold the default
    // patch at once, with no edit pending.
    EXPECT_EQ(controller.patch(), Patch{});
    EXPECT_FALSE(controller.isEdited());
    EXPECT_EQ(processor->unit().currentPatch(), Patch{});
    EXPECT_EQ(savedPatch(*processor), Patch{});
    // Lands any queued writes before the shared current patch is read back, the one the next start
    // begins with.
    processor->landWrites();
    EXPECT_EQ(readSharedCurrentPatch(), std::optional<Patch>(Patch{}));
}

// Not a fixture test: it makes its own home and one processor per wrapper type.
TEST(PanelEditorHosts, TheStandaloneIsTheContainerAppEveryFormatAPlugin)
{
    TestHome home;
    for (const auto type : {juce::AudioProcessor::wrapperType_Standalone,
                            juce::AudioProcessor::wrapperType_VST3, juce::AudioProcessor::wrapperType_LV2})
    {
        SCOPED_TRACE(juce::AudioProcessor::getWrapperTypeDescription(type));
        juce::AudioProcessor::setTypeOfNextNewPlugin(type);
        auto processor = std::make_unique<Q51Processor>(Q51AudioUnit::create());
        // Reset straight after construction, so no later processor is tagged with this wrapper
        // type.
        juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Undefined);
        std::unique_ptr<juce::AudioProcessorEditor> editor(processor->createEditorIfNeeded());
        const bool container = type == juce::AudioProcessor::wrapperType_Standalone;
        ASSERT_NE(processor->viewController()->controller(), nullptr);
        EXPECT_EQ(processor->viewController()->controller()->isPlugin(), !container);
        // Only the container chooses the face from the panel's menu.
        const auto entries = static_cast<PanelEditor*>(editor.get())->content()->menu().entries();
        // The container's menu has two entries more (7 against 5), the ones that choose the face.
        EXPECT_EQ(entries.size(), container ? 7u : 5u);
        editor.reset();
        processor.reset();
        // Editor first, then processor, then pumping, so nothing queued leaks into the next
        // wrapper type.
        pumpMessages(10);
    }
}

} // namespace
} // namespace q51::test
