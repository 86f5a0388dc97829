#include <gtest/gtest.h>

#include <set>

#include "UiTestSupport.h"
#include "XKeyFeed.h"
#include "ui/keyboard/FocusReclaim.h"
#include "ui/keyboard/KeyboardView.h"

using namespace q51;
using namespace q51::test;

namespace
{
class KeyboardViewTest : public UiControllerFixture
{
protected:
    XKeyFeed x; // the X server's key events as JUCE hands them on
    unsigned long time = 1000;
    std::vector<std::pair<int, bool>> queued; // notes handed to the engine's queue, in order
    std::unique_ptr<KeyboardView> view;       // last: it reports to the above as it goes

    KeyboardView& build(int keyCount, int baseOffset, bool typing, int width = 800, int height = 100)
    {
        if (!controller) make();
        controller->onNoteQueued = [this](int midi, bool on) { queued.emplace_back(midi, on); };
        view = std::make_unique<KeyboardView>(PanelContext{*controller, main, *standard}, keyCount,
                                              baseOffset, typing);
        view->setKeyState(x.keyState());
        view->setSize(width, height);
        return *view;
    }
    const std::set<int>& held() { return controller->heldNotes(); }
    // One key event, read from the server on its own.
    void press(char32_t key, juce::ModifierKeys mods = {})
    {
        x.deliver(*view, {{true, codeOf(key), time += 50}}, mods);
    }
    void release(char32_t key) { x.deliver(*view, {{false, codeOf(key), time += 50}}); }
    // X's key repeat without detectable repeat: a release and a press with one time stamp, read
    // together; with detectable repeat (asked for on X11): the press alone.
    void repeat(char32_t key, bool detectable = false, int times = 20)
    {
        for (int i = 0; i < times; ++i)
        {
            time += 33;
            if (detectable)
                x.deliver(*view, {{true, codeOf(key), time}});
            else
                x.deliver(*view, {{false, codeOf(key), time}, {true, codeOf(key), time}});
        }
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
    // A stored range outside the switch plays at the nearest footage, and the labels say so.
    for (const auto& [stored, label] :
         {std::pair{std::int64_t{-1000}, "C2"}, std::pair{std::int64_t{9}, "C4"}})
    {
        Patch p = controller->patch();
        p.dcoRange = stored;
        controller->setPatch(p);
        view->refresh();
        EXPECT_EQ(view->keys().front().label, label) << "stored " << stored;
    }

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

// A played note repaints its own key and what touches it, never the whole keyboard, and that area
// painted on its own (the keys away from it left out) looks as in a whole new paint.
TEST_F(KeyboardViewTest, APlayedNoteRepaintsOnlyItsKey)
{
    make().setKeyRoot(0);
    controller->setKeyScaleName("MAJOR");
    build(25, 0, true, 1200, 120).setVisible(true);     // repaints reach only a visible view
    for (const char32_t key : {U's', U'w', U'a', U'k'}) // D, then C sharp over it, C and the top C
    {
        const auto before = paintToImage(*view);
        RepaintCounter repaints(*view);
        repaints.reset(); // taking the image repaints all
        press(key);
        const auto after = paintToImage(*view);
        ASSERT_EQ(repaints.count(), 1);
        const auto area = repaints.area();
        const int played = queued.back().first;
        const auto keys = view->keys();
        const auto drawn =
            std::find_if(keys.begin(), keys.end(), [&](const auto& k) { return k.midi == played; });
        ASSERT_NE(drawn, keys.end());
        EXPECT_TRUE(area.toDouble().contains(
            juce::Rectangle<double>(drawn->rect.x, drawn->rect.y, drawn->rect.w, drawn->rect.h)));
        EXPECT_LT(area.getWidth(), view->getWidth() / 8);

        // Everything that changed is inside the area, and the area painted on its own matches
        // the whole paint (the renderer may differ by a shade on the clip's own edge).
        int outsideChanged = 0, insideDiffering = 0;
        juce::Image alone(juce::Image::ARGB, view->getWidth(), view->getHeight(), true);
        {
            juce::Graphics g(alone);
            g.reduceClipRegion(area);
            view->paintEntireComponent(g, false);
        }
        for (int y = 0; y < after.getHeight(); ++y)
            for (int x = 0; x < after.getWidth(); ++x)
            {
                if (!area.contains(x, y))
                    outsideChanged += before.getPixelAt(x, y) != after.getPixelAt(x, y);
                else if (area.reduced(1).contains(x, y))
                    insideDiffering += alone.getPixelAt(x, y) != after.getPixelAt(x, y);
            }
        EXPECT_EQ(outsideChanged, 0) << static_cast<char>(key);
        EXPECT_EQ(insideDiffering, 0) << static_cast<char>(key);
        release(key);
    }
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

TEST_F(KeyboardViewTest, TypingPlaysByPlace)
{
    build(13, 0, true);
    press(U'a');
    press(U'k');
    EXPECT_EQ(held(), (std::set<int>{48, 60}));
    release(U'a');
    EXPECT_EQ(held(), (std::set<int>{60}));
    press(U'q'); // not a typing key: passed on
    release(U'q');
    release(U'k');
    EXPECT_TRUE(held().empty());

    press(U';');
    EXPECT_EQ(held(), (std::set<int>{64})); // beyond the 13 keys shown: sounds, lights nothing
    release(U';');
    EXPECT_EQ(queued, (std::vector<std::pair<int, bool>>{
                          {48, true}, {60, true}, {48, false}, {60, false}, {64, true}, {64, false}}));
}

TEST_F(KeyboardViewTest, EveryLayoutPlaysTheSamePlaces)
{
    struct Case
    {
        const char* name;
        XLayout layout;
    };
    for (const auto& c :
         {Case{"US", usLayout()}, Case{"German", germanLayout()}, Case{"French", frenchLayout()}})
    {
        SCOPED_TRACE(c.name);
        x.setLayout(c.layout);
        build(13, 0, true);
        press(U'a'); // the place of the US a, whatever it types
        EXPECT_EQ(held(), (std::set<int>{48}));
        release(U'a');
        press(U'z'); // German y, French w: the octave goes down
        release(U'z');
        EXPECT_EQ(view->player().typeOctave(), -1);
        press(U';'); // French m
        EXPECT_EQ(held(), (std::set<int>{52}));
        release(U';');
    }
}

TEST_F(KeyboardViewTest, AHeldKeyPlaysOneNoteThroughItsRepeats)
{
    for (const bool detectable : {false, true})
    {
        SCOPED_TRACE(detectable ? "detectable repeat" : "release and press pairs");
        queued.clear();
        build(13, 0, true);
        press(U'a');
        repeat(U'a', detectable);
        EXPECT_EQ(held(), (std::set<int>{48}));
        release(U'a');
        EXPECT_EQ(queued, (std::vector<std::pair<int, bool>>{{48, true}, {48, false}}));
    }
}

TEST_F(KeyboardViewTest, AHeldKeysRepeatsStopAtTheViewUnlessAModifierIsDown)
{
    // A repeat changes no key: while a typing key is held it is used up here rather than handed on
    // to the window's key listeners; with a modifier down it goes on, for the window's shortcuts.
    build(13, 0, true);
    EXPECT_FALSE(view->keyStateChanged(true)); // nothing held
    press(U'a');
    EXPECT_TRUE(view->keyStateChanged(true));
    press(U'q', juce::ModifierKeys::ctrlModifier);
    EXPECT_FALSE(view->keyStateChanged(true));
    release(U'q');
    release(U'a');
    EXPECT_FALSE(view->keyStateChanged(false));
    EXPECT_EQ(queued, (std::vector<std::pair<int, bool>>{{48, true}, {48, false}}));
}

TEST_F(KeyboardViewTest, HeldControlKeysActOncePerPress)
{
    build(13, 0, true);
    press(U'x');
    repeat(U'x');
    release(U'x');
    EXPECT_EQ(view->player().typeOctave(), 1);
    press(U'v');
    repeat(U'v', true);
    release(U'v');
    EXPECT_FLOAT_EQ(view->player().typeVelocity(), 0.9f);
    press(U'z');
    release(U'z');
    press(U'z');
    release(U'z');
    EXPECT_EQ(view->player().typeOctave(), -1);
}

TEST_F(KeyboardViewTest, OctaveKeyWhileANoteIsHeldEndsItAndTheRepeatsDoNotRestartIt)
{
    build(13, 0, true);
    press(U'a');
    repeat(U'a', false, 3);
    press(U'x'); // X repeats the last key pressed: from here on x would repeat, not a
    release(U'x');
    EXPECT_TRUE(held().empty());
    repeat(U'a', false, 3);
    EXPECT_TRUE(held().empty());
    release(U'a'); // typed no longer holds it: nothing more
    EXPECT_EQ(queued, (std::vector<std::pair<int, bool>>{{48, true}, {48, false}}));
}

TEST_F(KeyboardViewTest, PanelOctaveChangeWhileANoteIsHeldEndsItOnce)
{
    build(13, 0, true);
    press(U'a');
    controller->setOctave(1);
    view->refresh(); // ends the typed note
    EXPECT_TRUE(held().empty());
    repeat(U'a');
    EXPECT_TRUE(held().empty()); // the repeating key does not start it again
    press(U's');
    EXPECT_EQ(held(), (std::set<int>{62}));
    release(U'a'); // its note already ended: nothing more
    EXPECT_EQ(queued, (std::vector<std::pair<int, bool>>{{48, true}, {48, false}, {62, true}}));
}

TEST_F(KeyboardViewTest, TwoKeysReadInOneGoBothPlayAtOnce)
{
    build(13, 0, true);
    x.deliver(*view, {{true, codeOf(U'a'), 2000}, {true, codeOf(U'd'), 2012}});
    EXPECT_EQ(queued, (std::vector<std::pair<int, bool>>{{48, true}, {52, true}}));
    x.deliver(*view, {{false, codeOf(U'a'), 2300}, {false, codeOf(U'd'), 2300}});
    EXPECT_TRUE(held().empty());
}

TEST_F(KeyboardViewTest, ModifiedKeysPassThrough)
{
    build(13, 0, true);
    const auto pressed = [&](char32_t key, juce::ModifierKeys mods)
    {
        x.deliver(*view, {{true, codeOf(key), time += 10}}, mods);
        const bool used =
            view->keyPressed(juce::KeyPress(static_cast<int>(key), mods, static_cast<juce::juce_wchar>(key)));
        x.deliver(*view, {{false, codeOf(key), time += 10}});
        return used;
    };
    EXPECT_FALSE(pressed(U'a', juce::ModifierKeys::ctrlModifier));
    EXPECT_FALSE(pressed(U's', juce::ModifierKeys::altModifier));
    x.super = true;
    EXPECT_FALSE(pressed(U'd', {}));
    x.super = false;
    EXPECT_TRUE(held().empty());
    EXPECT_FALSE(pressed(U'q', {}));
    x.deliver(*view, {{true, codeOf(U'a'), time += 10}}, juce::ModifierKeys::shiftModifier);
    EXPECT_EQ(held(), (std::set<int>{48})); // Shift counts for nothing
}

TEST_F(KeyboardViewTest, TypingOffPassesEverythingOn)
{
    build(13, 0, false);
    EXPECT_FALSE(view->getWantsKeyboardFocus());
    press(U'a');
    EXPECT_FALSE(view->keyPressed(juce::KeyPress('a', {}, 'a')));
    release(U'a');
    view->setTyping(true);
    EXPECT_TRUE(view->getWantsKeyboardFocus());
    press(U'a');
    press(U'd');
    view->setTyping(false);
    EXPECT_TRUE(held().empty()); // both typed notes end at once
    EXPECT_FALSE(view->keyStateChanged(false));
    EXPECT_EQ(queued.size(), 4u);
}

TEST_F(KeyboardViewTest, AKeyHeldAcrossAFocusChangeWithinTheWindowSoundsUntilItsRelease)
{
    // An overlay takes the focus while a is down and goes away before a is released: the note
    // lasts from the key's press to its release, and the repeats start nothing.
    build(13, 0, true);
    press(U'a');
    view->focusLost(juce::Component::focusChangedDirectly);
    EXPECT_EQ(held(), (std::set<int>{48}));
    for (int i = 0; i < 2; ++i) // repeats that went to the overlay
        x.elsewhere(codeOf(U'a'), true);
    x.arrive(*view);
    repeat(U'a', true, 2);
    release(U'a');
    EXPECT_EQ(queued, (std::vector<std::pair<int, bool>>{{48, true}, {48, false}}));
    press(U'a'); // a new press plays again
    EXPECT_EQ(held(), (std::set<int>{48}));
}

// The focus goes to another application with d down, d is released there and the focus comes
// back: JUCE's record of the keys still has d down until it reads the server's after the focus
// change. The next press of d plays.
TEST_F(KeyboardViewTest, AKeyReleasedInAnotherApplicationPlaysAtItsNextPress)
{
    build(13, 0, true);
    press(U'd');
    x.focusInApp = false;
    view->focusLost(juce::Component::focusChangedDirectly);
    x.outside(codeOf(U'd'), false);
    x.focusInApp = true;
    x.arrive(*view);
    press(U'd');
    EXPECT_EQ(queued, (std::vector<std::pair<int, bool>>{{52, true}, {52, false}, {52, true}}));
}

// Keys pressed in another application and still down when the focus comes play nothing: not at
// their repeats, not at another key's event; once released and pressed again they do.
TEST_F(KeyboardViewTest, KeysHeldFromAnotherApplicationPlayNothingUntilPressedAgain)
{
    build(13, 0, true);
    x.focusInApp = false;
    view->focusLost(juce::Component::focusChangedDirectly);
    x.outside(codeOf(U'a'), true);
    x.outside(codeOf(U's'), true);
    x.focusInApp = true;
    x.arrive(*view);
    repeat(U'a', true, 3);
    press(U'd');
    EXPECT_EQ(queued, (std::vector<std::pair<int, bool>>{{52, true}}));
    release(U'a');
    release(U's');
    press(U'a');
    EXPECT_EQ(held(), (std::set<int>{48, 52}));
}

// A menu blocks the keyboard: the keys go to the menu, whose key listener tells the keyboard. A
// release ends its note then; a press made under the menu plays nothing, also after it closed.
TEST_F(KeyboardViewTest, UnderAMenuReleasesEndNotesAndPressesPlayNothing)
{
    build(13, 0, true);
    press(U'g');
    x.elsewhere(codeOf(U'g'), false);
    view->heardElsewhere();
    EXPECT_EQ(queued, (std::vector<std::pair<int, bool>>{{55, true}, {55, false}}));
    x.elsewhere(codeOf(U'h'), true);
    view->heardElsewhere();
    repeat(U'h', true, 2); // the menu closed, h still down
    release(U'h');
    EXPECT_EQ(queued.size(), 2u);
}

// An overlay (or the manual) takes the focus while s is held: the note lasts until its key-up,
// heard by the window; a key pressed in the overlay's field never plays, also when the focus
// leaves the application with it still down and comes back.
TEST_F(KeyboardViewTest, AnOverlayLeavesHeldNotesToTheirKeyUpsAndItsKeysSilent)
{
    build(13, 0, true);
    press(U's');
    view->focusLost(juce::Component::focusChangedDirectly); // to a view of the window
    x.elsewhere(codeOf(U'd'), true);                        // typed into the field
    EXPECT_EQ(held(), (std::set<int>{50}));
    x.elsewhere(codeOf(U's'), false);
    view->heardElsewhere();
    EXPECT_TRUE(held().empty());
    x.focusInApp = false; // another application, d still down
    view->followKeysAway();
    x.focusInApp = true;
    x.arrive(*view);
    repeat(U'd', true, 2);
    release(U'd');
    EXPECT_EQ(queued, (std::vector<std::pair<int, bool>>{{50, true}, {50, false}}));
}

// The focus leaves the application from a field of ours with a typed note held: its release will
// not be heard, so the note ends when the focus goes.
TEST_F(KeyboardViewTest, TheFocusLeavingFromAFieldEndsTheTypedNotes)
{
    build(13, 0, true);
    press(U'a');
    view->focusLost(juce::Component::focusChangedDirectly);
    view->followKeysAway();
    EXPECT_EQ(held(), (std::set<int>{48}));
    x.focusInApp = false;
    view->followKeysAway();
    EXPECT_TRUE(held().empty());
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
