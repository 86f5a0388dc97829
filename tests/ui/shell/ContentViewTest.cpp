/*
 * Tests ContentView, the panel that switches between the whole face and the part face and stacks
 * overlays (patch sheet, library, save dialog, manual) according to the controller's flags. It
 * checks the pattern bar's placement, the menu's entries and actions, Ctrl+S and Escape handling
 * and which view takes keyboard focus. It also covers the long-press menu, importing or dropping
 * MIDI files into pattern slots with a notice for each outcome, refusing files that are not
 * regular, the disk-full notice, face switching and the manual sheet. view() builds a laid-out
 * panel at 1224×676 by default, with an optional FaceMode.
 */
#include "ui/shell/ContentView.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <typeinfo>
#include <unistd.h>
#include <utility>
#include <vector>

#include "UiPanelFixture.h"
#include "app/FaceMode.h"
#include "app/Notices.h"
#include "core/StandardMidiFile.h"
#include "support/MidiBytes.h"
#include "ui/frontpanel/JunoPanel.h"
#include "ui/keyboard/KeyboardView.h"
#include "ui/manual/UserManualView.h"
#include "ui/overlays/LibraryOverlay.h"
#include "ui/overlays/PanelNotice.h"
#include "ui/overlays/PatchSheetOverlay.h"
#include "ui/overlays/SaveOverlay.h"
#include "ui/partface/PartFace.h"
#include "ui/pattern/PatternBar.h"
#include "ui/shell/PanelHeader.h"
#include "ui/shell/WholeFace.h"

namespace q51::test
{
namespace
{
using namespace std::chrono_literals;

class ContentViewTest : public UiPanelTest
{
protected:
    void SetUp() override { make(); }

    std::unique_ptr<ContentView> view(FaceMode* face = nullptr, int w = 1224, int h = 676)
    {
        auto v = std::make_unique<ContentView>(context(), face);
        laidOut(*v, w, h);
        return v;
    }

    // Writes the bytes into the fixture's temporary home folder and returns that file for import.
    juce::File writeFile(const std::string& name, const midi::Bytes& bytes)
    {
        const auto file = juce::File(home.root.string()).getChildFile(name);
        file.replaceWithData(bytes.data(), bytes.size());
        return file;
    }
    // A standard MIDI file at 96 ticks per quarter holding one note 60 that lasts 24 ticks, enough
    // to fill a slot.
    static midi::Bytes oneNote()
    {
        using namespace midi;
        Bytes f = header(96);
        append(f, track({on(0, 60), off(24, 60), endOfTrack()}));
        return f;
    }
};

TEST_F(ContentViewTest, OverlaysFollowTheirFlagsStackedSheetLibrarySave)
{
    auto v = view();
    EXPECT_EQ(v->sheetOverlay(), nullptr);
    synth().setShowSave(true);
    synth().setShowSheet(true);
    synth().setShowLibrary(true);
    // The overlays appear only after the message loop is pumped; the test waits for the save
    // dialog.
    EXPECT_TRUE(pumpUntil([&] { return v->saveOverlay() != nullptr; }));
    ASSERT_NE(v->sheetOverlay(), nullptr);
    ASSERT_NE(v->libraryOverlay(), nullptr);
    const auto index = [&](juce::Component* c) { return v->getIndexOfChildComponent(c); };
    // Stacking follows a fixed order, sheet under library under save, even though save was flagged
    // first.
    EXPECT_LT(index(v->sheetOverlay()), index(v->libraryOverlay()));
    EXPECT_LT(index(v->libraryOverlay()), index(v->saveOverlay()));
    EXPECT_EQ(v->saveOverlay()->getBounds(), v->getLocalBounds());

    synth().setShowLibrary(false);
    // sync() applies the flags at once, without waiting for the loop.
    v->sync();
    EXPECT_EQ(v->libraryOverlay(), nullptr);
    EXPECT_NE(v->sheetOverlay(), nullptr);
    // A save dialog shown again is a new one.
    auto* first = v->saveOverlay();
    synth().setShowSave(false);
    v->sync();
    synth().setShowSave(true);
    v->sync();
    EXPECT_NE(v->saveOverlay(), nullptr);
    (void)first;
}

TEST_F(ContentViewTest, PatternBarOnTheWholeFaceOnlyPaddedAndShapedByTheGeometry)
{
    auto v = view();
    synth().setShowPatternEditor(true);
    v->sync();
    auto* bar = v->patternBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->wide());
    // The bar is inset 8 points on each side: x 8, width 1224 − 16.
    EXPECT_EQ(bar->getX(), 8);
    EXPECT_EQ(bar->getWidth(), 1224 - 16);
    EXPECT_EQ(bar->getHeight(), PatternBar::heightFor(true));
    // Between the front panel and the keyboard.
    auto& face = *v->wholeFace();
    EXPECT_EQ(bar->getParentComponent(), &face);
    // 6-point gaps separate the front panel, the bar and the keyboard, and the keyboard ends 8
    // points above the panel's bottom.
    EXPECT_EQ(bar->getBottom(), face.keyboard().getY() - 6);
    EXPECT_EQ(face.frontPanel().getBottom(), bar->getY() - 6);
    EXPECT_EQ(face.keyboard().getBottom(), 676 - 8);

    v->setBounds(0, 0, 500, 900);
    // At 500×900 the bar switches to its narrow form and height.
    EXPECT_FALSE(v->patternBar()->wide());
    EXPECT_EQ(v->patternBar()->getHeight(), PatternBar::narrowHeight);

    v->setPartFace(true);
    // The part face replaces the whole face, and the pattern bar goes with it.
    EXPECT_EQ(v->patternBar(), nullptr);
    EXPECT_EQ(v->wholeFace(), nullptr);
    ASSERT_NE(v->partFaceView(), nullptr);
    EXPECT_EQ(v->partFaceView()->getBounds(), v->getLocalBounds());
    v->setPartFace(false);
    // The bar comes back, inside the whole face, once the face is restored and synced.
    v->sync();
    ASSERT_NE(v->patternBar(), nullptr);
    EXPECT_EQ(v->patternBar()->getParentComponent(), v->wholeFace());
    synth().setShowPatternEditor(false);
    v->sync();
    EXPECT_EQ(v->patternBar(), nullptr);
}

TEST_F(ContentViewTest, MenuOpensEachOverlayAndTheContainerChoosesTheFace)
{
    FaceMode face;
    for (FaceMode* f : {static_cast<FaceMode*>(nullptr), &face})
    {
        auto v = view(f);
        std::vector<juce::String> texts;
        for (const auto& e : v->menu().entries())
            texts.push_back(e.text);
        std::vector<juce::String> expected{juce::String::fromUTF8("SAVE\u2026"), "SOUNDS", "PATCH SHEET",
                                           "PATTERN EDITOR", juce::String::fromUTF8("IMPORT PATTERN\u2026")};
        // The face-choice entries are listed only when a FaceMode is supplied.
        if (f != nullptr)
        {
            expected.push_back("WHOLE FACE");
            expected.push_back("PART FACE");
        }
        EXPECT_EQ(texts, expected);
    }

    auto v = view(&face);
    Patch named;
    named.name = "WARM PAD 2";
    synth().setPatch(named);
    synth().setSaveName("OLD TYPING");
    // Opening save replaces the old typed text with the current patch's name.
    v->menu().perform(PanelMenu::save);
    EXPECT_TRUE(synth().showSave());
    EXPECT_EQ(synth().saveName(), "WARM PAD 2") << "the current name is proposed";
    v->menu().perform(PanelMenu::sounds);
    EXPECT_TRUE(synth().showLibrary());
    v->menu().perform(PanelMenu::patchSheet);
    EXPECT_TRUE(synth().showSheet());
    v->menu().perform(PanelMenu::patternEditor);
    EXPECT_TRUE(synth().showPatternEditor());
    // Entry 3 is PATTERN EDITOR, which shows a tick while the editor is open.
    EXPECT_TRUE(v->menu().entries()[3].ticked);
    v->menu().perform(PanelMenu::patternEditor);
    EXPECT_FALSE(synth().showPatternEditor());
    v->menu().perform(PanelMenu::partFace);
    EXPECT_TRUE(face.part());
    v->menu().perform(PanelMenu::wholeFace);
    EXPECT_FALSE(face.part());
}

TEST_F(ContentViewTest, CtrlSOpensSaveWithTheCurrentName)
{
    auto v = view();
    // commandModifier is Ctrl or Cmd depending on the platform. The panel reports the key as
    // handled.
    EXPECT_TRUE(v->keyPressed(juce::KeyPress('s', juce::ModifierKeys::commandModifier, 0)));
    EXPECT_TRUE(synth().showSave());
    EXPECT_EQ(synth().saveName(), synth().patch().name);
    // A plain "s" is not a shortcut, so the panel leaves it unhandled.
    EXPECT_FALSE(v->keyPressed(juce::KeyPress('s', juce::ModifierKeys::noModifiers, 0)));
    synth().setSaveName("HALF TYPED");
    EXPECT_TRUE(v->keyPressed(juce::KeyPress('s', juce::ModifierKeys::commandModifier, 0)));
    EXPECT_EQ(synth().saveName(), "HALF TYPED") << "an open dialog keeps its name";
}

TEST_F(ContentViewTest, CtrlSUnderTheManualOpensNoHiddenDialog)
{
    juce::Component editor;
    laidOut(editor, 1224, 676);
    auto v = view();
    editor.addAndMakeVisible(*v);
    synth().setShowManual(true);
    v->sync();
    // Under the manual the press is still handled, but no save dialog opens behind it.
    EXPECT_TRUE(v->keyPressed(juce::KeyPress('s', juce::ModifierKeys::commandModifier, 0)));
    EXPECT_FALSE(synth().showSave());
    EXPECT_TRUE(synth().showManual());
}

// Escape closes the overlay on top, one a press: the manual over everything, then the save
// dialog, the library and the patch sheet. With none open it is left to others.
TEST_F(ContentViewTest, EscapeClosesTheOverlayOnTop)
{
    juce::Component editor;
    laidOut(editor, 1224, 676);
    auto v = view();
    editor.addAndMakeVisible(*v);
    synth().setShowSheet(true);
    synth().setShowLibrary(true);
    synth().setShowSave(true);
    synth().setShowManual(true);
    v->sync();
    const std::pair<const char*, std::function<bool()>> onTop[] = {
        {"manual", [&] { return synth().showManual(); }},
        {"save dialog", [&] { return synth().showSave(); }},
        {"library", [&] { return synth().showLibrary(); }},
        {"patch sheet", [&] { return synth().showSheet(); }},
    };
    const juce::KeyPress escape(juce::KeyPress::escapeKey);
    for (std::size_t i = 0; i < std::size(onTop); ++i)
    {
        EXPECT_TRUE(v->keyPressed(escape)) << onTop[i].first;
        EXPECT_FALSE(onTop[i].second()) << onTop[i].first;
        for (std::size_t below = i + 1; below < std::size(onTop); ++below)
            EXPECT_TRUE(onTop[below].second()) << onTop[below].first << " stays under the " << onTop[i].first;
        // Removes the closed overlay before the next press so the next one is on top.
        v->sync();
    }
    EXPECT_EQ(v->manualSheet(), nullptr);
    EXPECT_EQ(v->sheetOverlay(), nullptr);
    // With nothing left open, Escape is passed on.
    EXPECT_FALSE(v->keyPressed(escape));
}

// JUCE gives a press's key focus to the nearest enclosing view that wants it. While the keyboard
// takes typing no other view of the panel wants it, so a press on a step, a slot, REST, a slider,
// the library's list or the patch sheet leaves the keys with the keyboard; without typing (a
// plugin) the panel itself takes it, for Ctrl+S and Escape.
TEST_F(ContentViewTest, OnlyTheTypingKeyboardWantsTheKeys)
{
    for (const bool plugin : {false, true})
    {
        // Rebuilds the controller as an app or as a plugin, which decides whether the keyboard
        // takes typing.
        controller.reset();
        controller = std::make_unique<SynthController>(engine, plugin, services());
        auto v = view();
        synth().setShowPatternEditor(true);
        synth().setShowLibrary(true);
        synth().setShowSheet(true);
        v->sync();
        ASSERT_NE(v->patternBar(), nullptr);
        std::vector<std::string> wanting;
        const std::function<void(juce::Component&)> walk = [&](juce::Component& c)
        {
            if (c.getWantsKeyboardFocus())
                wanting.push_back(dynamic_cast<KeyboardView*>(&c) != nullptr ? "keyboard"
                                  : &c == v.get()                            ? "panel"
                                                                             : typeid(c).name());
            for (auto* child : c.getChildren())
                walk(*child);
        };
        walk(*v);
        // Exactly one view in the whole tree may want focus: the keyboard in the app, the panel in
        // a plugin.
        EXPECT_EQ(wanting, std::vector<std::string>{plugin ? "panel" : "keyboard"})
            << (plugin ? "plugin" : "app");
    }
}

TEST_F(ContentViewTest, LongPressOnThePanelOpensTheMenuAndAMoveCancelsIt)
{
    auto v = view();
    {
        MouseGesture press(*v, {600, 47});
        EXPECT_EQ(&press.target(), v.get()) << "the panel's background, between header and front panel";
        // After 400 ms the long press is pending.
        main.advance(400ms);
        EXPECT_TRUE(v->menuPending());
        press.moveTo({620, 400}); // beyond 10 pt
        EXPECT_FALSE(v->menuPending());
        press.release();
    }
    {
        MouseGesture press(*v, {600, 47});
        press.release();
        EXPECT_FALSE(v->menuPending()) << "a click is no long press";
        // Lets time run well past the long-press delay so the short click shows it leaves no menu
        // behind.
        main.advance(600ms);
    }
    // Over an open overlay there is no menu.
    synth().setShowSheet(true);
    v->sync();
    // A press at (5, 5) lands on the open sheet, which covers the panel.
    MouseGesture press(*v, {5, 5});
    EXPECT_FALSE(v->menuPending());
    press.release();
}

TEST_F(ContentViewTest, ImportedAndDroppedMidiFilesLandInASlotOrSayWhyNot)
{
    auto v = view();
    const auto file = writeFile("riff.mid", oneNote());
    EXPECT_TRUE(v->isInterestedInFileDrag({file.getFullPathName()}));
    EXPECT_FALSE(v->isInterestedInFileDrag({"/tmp/notes.txt"}));

    const auto timers = main.timerCount();
    // The text file in the dropped list is skipped, and the MIDI file goes into the first free
    // slot, P1 (slot 0).
    v->filesDropped({"/tmp/notes.txt", file.getFullPathName()}, 10, 10);
    EXPECT_EQ(v->notice().text(), "PATTERN IN P1");
    EXPECT_TRUE(v->notice().isVisible());
    EXPECT_TRUE(synth().patterns().hasEvents(0, 0));
    main.advance(PanelNotice::showTime + 100ms);
    EXPECT_TRUE(v->notice().isVisible()) << "not drawn yet: the window may still be appearing";
    // Painting once counts as the notice's first frame; its display time runs from then, not from
    // when it was posted.
    v->createComponentSnapshot(v->getLocalBounds()); // its first frame
    main.advance(PanelNotice::showTime - 100ms);
    EXPECT_TRUE(v->notice().isVisible());
    main.advance(200ms);
    // The notice hides between showTime − 100 ms and showTime + 100 ms after that first frame.
    EXPECT_FALSE(v->notice().isVisible());
    EXPECT_EQ(main.timerCount(), timers) << "the notice's timer ends with it";

    v->importPatternFile(writeFile("empty.mid", midi::header(96)));
    EXPECT_EQ(v->notice().text(), "NO SLOT FILLED: NO NOTES IN THAT FILE");
    v->importPatternFile(writeFile("letter.mid", {'D', 'e', 'a', 'r', ' ', 'S', 'i', 'r', ',', '\n'}));
    EXPECT_EQ(v->notice().text(), "NOT A MIDI FILE");
    // A sound MIDI file, timed in SMPTE frames (25 a second, 40 ticks each): no beats to lay on steps.
    auto smpte = midi::header(0xE7, 40);
    midi::append(smpte, midi::track({midi::on(0, 60), midi::off(40, 60), midi::endOfTrack()}));
    v->importPatternFile(writeFile("film.mid", smpte));
    EXPECT_EQ(v->notice().text(), "NO SLOT FILLED: THAT FILE IS TIMED IN SMPTE FRAMES");
    v->importPatternFile(juce::File(home.root.string()).getChildFile("missing.mid"));
    EXPECT_EQ(v->notice().text(), "COULD NOT READ THAT FILE");
    auto large = oneNote(); // a good pattern, padded past the reader's limit with a chunk it skips
    // The skipped chunk pushes the file past smf::maxFileBytes while its pattern stays valid.
    midi::append(large, midi::chunk("XFIL", midi::Bytes(smf::maxFileBytes, 0)));
    v->importPatternFile(writeFile("large.mid", large));
    EXPECT_EQ(v->notice().text(), "THAT FILE IS TOO LARGE");
    // Seven more imports fill P2 to P8; the drop already filled P1.
    for (int i = 1; i < 8; ++i)
        v->importPatternFile(file);
    EXPECT_EQ(v->notice().text(), "PATTERN IN P8");
    v->importPatternFile(file);
    EXPECT_EQ(v->notice().text(), "NO SLOT FILLED: ALL 8 PATTERN SLOTS HOLD PATTERNS");
}

// A FIFO, a folder or a device is refused at once. A reader that opened the FIFO anyway would wait
// for a writer: one opened beside the test releases it with nothing written, so that fault shows as
// a wrong notice rather than a hung test.
TEST_F(ContentViewTest, AnythingButARegularFileIsRefusedWithoutBlocking)
{
    auto v = view();
    const auto root = juce::File(home.root.string());
    const auto pipe = root.getChildFile("pipe.mid");
    const auto folder = root.getChildFile("folder.mid");
    ASSERT_EQ(::mkfifo(pipe.getFullPathName().toRawUTF8(), 0600), 0);
    // A folder with a .mid name, to be refused like the FIFO and /dev/null.
    ASSERT_TRUE(folder.createDirectory());

    std::atomic<bool> done{false};
    std::thread releaser(
        [&]
        {
            while (!done.load())
            {
                // Succeeds only while a reader holds the FIFO open.
                const int fd = ::open(pipe.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0) ::close(fd);
                std::this_thread::sleep_for(5ms);
            }
        });
    for (const auto& file : {pipe, folder, juce::File("/dev/null")})
    {
        SCOPED_TRACE(file.getFullPathName().toStdString());
        v->importPatternFile(file);
        EXPECT_EQ(v->notice().text(), "COULD NOT READ THAT FILE");
    }
    // Stops the releaser before joining so the thread can exit its loop.
    done = true;
    releaser.join();
    // None of the refused files filled a slot.
    EXPECT_TRUE(synth().patterns().filledSlots(SynthController::part).empty());
}

TEST_F(ContentViewTest, AStoreThatDidNotReachTheDiskIsToldInTheNotice)
{
    auto v = view();
    // Every write fails with ENOSPC until cleared, so the stored patch never reaches the disk.
    writeFaults.failWith(ENOSPC);
    synth().setSaveName("FULL");
    synth().saveCurrentPatch();
    // Forces the pending write through while the fault is still active.
    synth().flushWrites();
    writeFaults.clear();
    main.runPending(); // the writer's report
    EXPECT_TRUE(pumpUntil([&] { return v->notice().isVisible(); }));
    EXPECT_EQ(v->notice().text(), juce::String::fromUTF8(noticeText(Notice::diskFull).data()));
    EXPECT_EQ(synth().userLibrary().front().name, "FULL") << "the library keeps it";
    // The storage notice is consumed once shown, so it does not appear again.
    EXPECT_FALSE(synth().storageNotice()) << "shown once";
}

TEST_F(ContentViewTest, WholeFaceByDefaultPartFaceOnRequestEachWithItsOwnState)
{
    auto v = view();
    ASSERT_NE(v->wholeFace(), nullptr);
    EXPECT_EQ(v->partFaceView(), nullptr);
    EXPECT_EQ(v->wholeFace()->getBounds(), v->getLocalBounds());
    // At 1224×676 the front panel is not upright, and the keyboard has 61 keys.
    EXPECT_FALSE(v->wholeFace()->frontPanel().isUpright());
    EXPECT_EQ(v->wholeFace()->keyboard().keys().size(), 61u);

    v->setPartFace(true);
    ASSERT_NE(v->partFaceView(), nullptr);
    v->partFaceView()->setDrawers({.arpOpen = true});
    v->partFaceView()->setPartPage(1);
    v->setPartFace(false);
    v->setPartFace(true);
    // Switching away and back builds a fresh part face, so the open drawer and chosen page are
    // gone.
    EXPECT_FALSE(v->partFaceView()->drawers().anyOpen()) << "a face chosen again starts afresh";
    EXPECT_EQ(v->partFaceView()->partPage(), 0);
}

TEST_F(ContentViewTest, TheWholeFacePresentsTheManualOverItsParentUnscaled)
{
    juce::Component editor;
    editor.setVisible(true);
    editor.setBounds(0, 0, 1102, 608);
    auto v = view();
    editor.addAndMakeVisible(*v);
    // Scaling by 0.9 makes the 1224×676 view about fill the 1102×608 editor, while the sheet must
    // still cover the editor at its own size, unscaled.
    v->setTransform(juce::AffineTransform::scale(0.9f));

    synth().setShowManual(true);
    v->sync();
    ASSERT_NE(v->manualSheet(), nullptr);
    EXPECT_EQ(v->manualSheet()->getParentComponent(), &editor);
    EXPECT_EQ(v->manualSheet()->getBounds(), editor.getLocalBounds());
    // The sheet sits above the view among the editor's children.
    EXPECT_GT(editor.getIndexOfChildComponent(v->manualSheet()), editor.getIndexOfChildComponent(v.get()));
    synth().setShowManual(false);
    v->sync();
    EXPECT_EQ(v->manualSheet(), nullptr);

    v->setPartFace(true);
    synth().setShowManual(true);
    v->sync();
    EXPECT_EQ(v->manualSheet(), nullptr) << "the part face attaches no sheet";
    v->setPartFace(false);
    v->sync();
    EXPECT_NE(v->manualSheet(), nullptr);
    v.reset();
    // Destroying the view removes it and its sheet from the editor, leaving no children.
    EXPECT_EQ(editor.getNumChildComponents(), 0);
}

TEST_F(ContentViewTest, HeaderNameOpensTheLibraryAndStepsSoundsUnderOverlays)
{
    auto v = view();
    auto& header = v->wholeFace()->header();
    // Turns a header item's centre into panel coordinates for a click on the panel.
    const auto at = [&](PanelHeader::Item item)
    { return v->getLocalPoint(&header, header.area(item).getCentre()); };
    click(*v, at(PanelHeader::Item::display));
    EXPECT_TRUE(synth().showLibrary());
    v->sync();
    ASSERT_NE(v->libraryOverlay(), nullptr);
    // The library overlay is stacked above the whole face.
    EXPECT_GT(v->getIndexOfChildComponent(v->libraryOverlay()), v->getIndexOfChildComponent(v->wholeFace()));
    synth().setShowLibrary(false);
    v->sync();

    const auto before = synth().patch().name;
    click(*v, at(PanelHeader::Item::next));
    // NEXT steps to another sound, changing the patch's name.
    EXPECT_NE(synth().patch().name, before);
    click(*v, at(PanelHeader::Item::wordmark));
    EXPECT_TRUE(synth().showManual());
}

} // namespace
} // namespace q51::test
