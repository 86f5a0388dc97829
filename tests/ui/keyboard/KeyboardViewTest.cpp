#include <gtest/gtest.h>

#include <set>

#include "FrontPanelTestSupport.h"
#include "ui/keyboard/FocusReclaim.h"
#include "ui/keyboard/KeyboardView.h"

using namespace q51;
using namespace q51::test;

namespace
{
class KeyboardViewTest : public UiControllerFixture
{
protected:
    std::unique_ptr<KeyboardView> view;
    std::set<char32_t> down; // the keys the injected keyboard reports as held
    bool super = false;

    KeyboardView& build(int keyCount, int baseOffset, bool typing, int width = 800, int height = 100)
    {
        if (!controller) make();
        view = std::make_unique<KeyboardView>(PanelContext{*controller, main, *standard}, keyCount,
                                              baseOffset, typing);
        view->setKeyState({[this](char32_t k) { return down.contains(k); }, [this] { return super; }});
        view->setSize(width, height);
        return *view;
    }
    const std::set<int>& held() { return controller->heldNotes(); }
    void press(char32_t c, juce::ModifierKeys mods = {})
    {
        down.insert(c);
        view->keyPressed(juce::KeyPress(static_cast<int>(c), mods, static_cast<juce::juce_wchar>(c)));
    }
    bool release(char32_t c)
    {
        down.erase(c);
        return view->keyStateChanged(false);
    }
};
} // namespace

TEST_F(KeyboardViewTest, FirstKeyFollowsOctaveAndOffset)
{
    make().setParam("dcoRange", 1);
    build(13, 0, false);
    EXPECT_EQ(view->keys().front().midi, 48);
    EXPECT_EQ(view->keys().front().label, "C3");
    controller->setParam("dcoRange", 2);
    view->refresh();
    EXPECT_EQ(view->keys().front().label, "C4"); // the label follows the range, the note stays
    EXPECT_EQ(view->keys().front().midi, 48);

    build(61, -12, false, 1208, 104);
    EXPECT_EQ(view->keys().front().midi, 36);
    controller->setOctave(-2);
    view->refresh();
    EXPECT_EQ(view->keys().front().midi, 12);
}

TEST_F(KeyboardViewTest, ClickPlaysWithVelocityAndReleases)
{
    build(13, 0, false);
    MouseGesture press(*view, {50, 50});
    EXPECT_EQ(held(), (std::set<int>{48}));
    EXPECT_EQ(view->player().heldNotes(), (std::set<int>{48}));
    press.release();
    EXPECT_TRUE(held().empty());
    EXPECT_TRUE(view->player().heldNotes().empty());
}

TEST_F(KeyboardViewTest, SlidePlaysEachKeyAndKeepsTheLastOffTheKeys)
{
    build(13, 0, false);
    MouseGesture slide(*view, {50, 80});
    slide.moveTo({100, 30}); // C♯
    EXPECT_EQ(held(), (std::set<int>{49}));
    slide.moveTo({150, 80}); // D
    slide.moveTo({150, 300});
    EXPECT_EQ(held(), (std::set<int>{50}));
    slide.release();
    EXPECT_TRUE(held().empty());
}

TEST_F(KeyboardViewTest, OctaveChangeReleasesHeldKeysOnce)
{
    build(13, 0, false);
    MouseGesture press(*view, {50, 50});
    controller->setOctave(1);
    view->refresh();
    EXPECT_TRUE(held().empty());
    EXPECT_TRUE(view->player().heldNotes().empty());
    press.release();
    EXPECT_TRUE(held().empty());
}

TEST_F(KeyboardViewTest, NotesAboveTheMidiRangeAreNotPlayed)
{
    make().setOctave(2);
    build(61, 0, false, 1220, 100); // keys 72 … 132
    click(*view, {1215, 90});
    EXPECT_TRUE(held().empty());
}

TEST_F(KeyboardViewTest, RepaintsOnlyOnARealChange)
{
    build(13, 0, false);
    const int before = view->repaintRequests();
    view->refresh();
    controller->setShowLibrary(true); // a change the keyboard does not show
    view->refresh();
    EXPECT_EQ(view->repaintRequests(), before);

    controller->setMidiHeldNotes({50});
    view->refresh();
    EXPECT_EQ(view->repaintRequests(), before + 1);
    controller->setSeqSoundingNote(-1);
    view->refresh();
    EXPECT_EQ(view->repaintRequests(), before + 1); // a negative sequencer note lights nothing
    controller->setSeqSoundingNote(52);
    view->refresh();
    EXPECT_EQ(view->externalNotes(), (std::set<int>{50, 52}));
}

TEST_F(KeyboardViewTest, LitAndTintedKeys)
{
    make().setKeyRoot(2);
    controller->setKeyScaleName("Major");
    build(13, 0, false, 800, 100);
    controller->setMidiHeldNotes({52});
    view->refresh();
    EXPECT_EQ(view->scaleRoot(), 2);
    const auto image = paintToImage(*view, 1.0f);
    const auto at = [&](float x) { return colourAt(image, x, 90); };
    const auto brass = juce::Colour::fromFloatRGBA(0.82f, 0.643f, 0.302f, 1.0f);
    // White keys 100 wide: C 0, D 100, E 200, F 300. The D is all brass near its bottom (the
    // gradient's end, tinted fully); E sounds (peach); C is not in D major.
    EXPECT_TRUE(nearColour(at(150), brass, 12));
    EXPECT_TRUE(nearColour(at(250), juce::Colour::fromFloatRGBA(1.0f, 0.75f, 0.58f, 1.0f), 12));
    EXPECT_TRUE(nearColour(at(50), juce::Colour::fromFloatRGBA(0.88f, 0.87f, 0.85f, 1.0f), 12));
    // The stored root outside 0…11 still names D.
    controller->setKeyRoot(14);
    view->refresh();
    EXPECT_EQ(view->scaleRoot(), 2);
}

TEST_F(KeyboardViewTest, TypingPlaysByCharacter)
{
    build(13, 0, true);
    press(U'a');
    press(U'a'); // a repeat
    press(U'k');
    EXPECT_EQ(held(), (std::set<int>{48, 60}));
    EXPECT_TRUE(release(U'a'));
    EXPECT_EQ(held(), (std::set<int>{60}));
    EXPECT_FALSE(release(U'q'));
    EXPECT_TRUE(release(U'k'));
    EXPECT_TRUE(held().empty());

    press(U';');
    EXPECT_EQ(held(), (std::set<int>{64})); // beyond the 13 keys shown: sounds, lights nothing
    release(U';');
}

TEST_F(KeyboardViewTest, ModifiedKeysPassThrough)
{
    build(13, 0, true);
    EXPECT_FALSE(view->keyPressed(juce::KeyPress('a', juce::ModifierKeys::ctrlModifier, 'a')));
    EXPECT_FALSE(view->keyPressed(juce::KeyPress('s', juce::ModifierKeys::altModifier, 's')));
    super = true;
    EXPECT_FALSE(view->keyPressed(juce::KeyPress('d', {}, 'd')));
    super = false;
    EXPECT_TRUE(view->keyPressed(juce::KeyPress('A', juce::ModifierKeys::shiftModifier, 'A')));
    EXPECT_FALSE(view->keyPressed(juce::KeyPress('q', {}, 'q')));
    EXPECT_EQ(held(), (std::set<int>{48}));
}

TEST_F(KeyboardViewTest, TypingOffPassesEverythingOn)
{
    build(13, 0, false);
    EXPECT_FALSE(view->getWantsKeyboardFocus());
    EXPECT_FALSE(view->keyPressed(juce::KeyPress('a', {}, 'a')));
    view->setTyping(true);
    EXPECT_TRUE(view->getWantsKeyboardFocus());
    press(U'a');
    press(U'd');
    view->setTyping(false);
    EXPECT_TRUE(held().empty()); // both typed notes end at once
    EXPECT_FALSE(release(U'a'));
}

TEST_F(KeyboardViewTest, TypedNotesEndWhenTheFocusGoes)
{
    build(13, 0, true);
    press(U'a');
    view->focusLost(juce::Component::focusChangedDirectly);
    EXPECT_TRUE(held().empty());
    EXPECT_FALSE(release(U'a'));
}

TEST_F(KeyboardViewTest, ReleasedTypedKeySendsNoSecondNoteOff)
{
    build(13, 0, true);
    press(U'a');
    controller->setOctave(1);
    view->refresh(); // ends the typed note
    EXPECT_TRUE(held().empty());
    press(U's');
    EXPECT_EQ(held(), (std::set<int>{62}));
    controller->noteOn(48, 1.0f); // the same note held elsewhere must not be ended by a's release
    EXPECT_TRUE(release(U'a'));
    EXPECT_TRUE(held().contains(48));
}

TEST(FocusReclaimTest, ReclaimsOnceAfterTheDelay)
{
    ManualMainThread main;
    int claims = 0;
    FocusReclaim reclaim(main, [&claims] { ++claims; });
    reclaim.textEditingEnded();
    main.advance(std::chrono::milliseconds(199));
    EXPECT_EQ(claims, 0);
    main.advance(std::chrono::milliseconds(1));
    EXPECT_EQ(claims, 1);
    main.advance(std::chrono::milliseconds(1000));
    EXPECT_EQ(claims, 1);
    EXPECT_FALSE(reclaim.pending());

    reclaim.textEditingEnded();
    main.advance(std::chrono::milliseconds(150));
    reclaim.textEditingEnded(); // a second end starts the wait again
    main.advance(std::chrono::milliseconds(150));
    EXPECT_EQ(claims, 1);
    main.advance(std::chrono::milliseconds(50));
    EXPECT_EQ(claims, 2);
    reclaim.textEditingEnded();
    reclaim.cancel();
    main.advance(std::chrono::milliseconds(500));
    EXPECT_EQ(claims, 2);
}
