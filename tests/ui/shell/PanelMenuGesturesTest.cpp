/*
 * Checks how the panel handles right clicks, menu-dismissing presses and long presses, and how its
 * menu looks. The helpers `collect` and `all` find every visible control of one type; `view`
 * builds a laid-out ContentView on either face; `state` records the patch, octave and hold so a
 * test can tell whether a gesture edited anything. Each test calls `make()` first, and only then
 * builds views on the fixture's `context()`.
 */
#include <chrono>
#include <vector>

#include <gtest/gtest.h>

#include "UiPanelFixture.h"
#include "app/SynthController.h"
#include "ui/display/SoundDisplay.h"
#include "ui/frontpanel/JunoKey.h"
#include "ui/frontpanel/JunoPanel.h"
#include "ui/frontpanel/JunoStepFader.h"
#include "ui/frontpanel/JunoToggle.h"
#include "ui/keyboard/KeyboardView.h"
#include "ui/kit/CyclePanelSwitch.h"
#include "ui/kit/MiniKnob.h"
#include "ui/kit/PanelButton.h"
#include "ui/kit/PanelSlider.h"
#include "ui/kit/SectionPanel.h"
#include "ui/kit/SectionTitle.h"
#include "ui/partface/PartFace.h"
#include "ui/shell/ContentView.h"
#include "ui/shell/MenuClickShield.h"
#include "ui/shell/PanelMenu.h"
#include "ui/shell/WholeFace.h"
#include "ui/support/Palette.h"

namespace q51::test
{
namespace
{

using namespace std::chrono_literals;

// Walks the tree depth first. An invisible child is skipped together with its whole subtree, so
// controls inside a hidden parent are never collected; a match still has its own children
// searched.
template <class T> void collect(juce::Component& c, std::vector<T*>& out)
{
    for (auto* child : c.getChildren())
    {
        if (!child->isVisible()) continue;
        if (auto* t = dynamic_cast<T*>(child)) out.push_back(t);
        collect(*child, out);
    }
}

template <class T> std::vector<T*> all(juce::Component& root)
{
    std::vector<T*> out;
    collect(root, out);
    return out;
}

class PanelMenuGesturesTest : public UiPanelTest
{
protected:
    // `part` true builds the part face and false the whole face. The view is laid out at w by h
    // and the caller owns it.
    std::unique_ptr<ContentView> view(bool part, int w, int h)
    {
        auto v = std::make_unique<ContentView>(context());
        v->setPartFace(part);
        laidOut(*v, w, h);
        return v;
    }

    // What a control could change: the patch and the controller's playing state.
    struct State
    {
        Patch patch;
        int octave;
        bool hold;
        // The defaulted comparison checks patch, octave and hold member by member, so Patch must
        // itself be equality-comparable.
        bool operator==(const State&) const = default;
    };
    State state() { return {synth().patch(), synth().octave(), synth().holdOn()}; }

    // A right click that drags a little, as a player's hand does, on `target`.
    void rightClick(juce::Component& root, juce::Component& target)
    {
        // The target's centre, converted into root's coordinates so the gesture can start from the
        // root.
        const auto at = root.getLocalPoint(&target, target.getLocalBounds().toFloat().getCentre());
        MouseGesture gesture(root, at, juce::ModifierKeys::rightButtonModifier);
        // This ASSERT only ends this helper, not the test. It makes sure the press really hit
        // `target` and not something lying over its centre.
        ASSERT_EQ(&gesture.target(), &target);
        // Drags 20 points down in 2 steps, enough to move a fader if a right drag were ever taken
        // as an edit.
        gesture.dragTo(at + juce::Point<float>(0.0f, 20.0f), 2);
        gesture.release();
    }

    template <class T> void expectRightClicksEditNothing(ContentView& v, const char* what)
    {
        const auto controls = all<T>(v);
        // Without this, a type with no visible controls at this size would pass without checking
        // anything.
        ASSERT_FALSE(controls.empty()) << what;
        for (auto* c : controls)
        {
            // A fresh snapshot for each control, so a failure names the one control by its bounds.
            const auto before = state();
            rightClick(v, *c);
            EXPECT_TRUE(state() == before) << what << " at " << c->getBounds().toString();
        }
    }
};

TEST_F(PanelMenuGesturesTest, ASecondaryClickOnAnyControlEditsNothing)
{
    make();
    {
        auto v = view(false, 1224, 676);
        expectRightClicksEditNothing<PanelSlider>(*v, "whole face fader");
        expectRightClicksEditNothing<JunoStepFader>(*v, "step fader");
        expectRightClicksEditNothing<JunoToggle>(*v, "lever");
        expectRightClicksEditNothing<MiniKnob>(*v, "knob");
        expectRightClicksEditNothing<JunoKey>(*v, "key");
        // Nothing is held before the keyboard click, so any note found afterwards can only come
        // from the right click.
        EXPECT_TRUE(synth().heldNotes().empty());
        rightClick(*v, v->wholeFace()->keyboard());
        EXPECT_TRUE(synth().heldNotes().empty()) << "no note from a right click";
    }
    {
        // The part face at 1000x700 shows a different set of kit controls, so it is checked on its
        // own.
        auto v = view(true, 1000, 700);
        expectRightClicksEditNothing<PanelSlider>(*v, "part face fader");
        expectRightClicksEditNothing<CyclePanelSwitch>(*v, "cycle switch");
        expectRightClicksEditNothing<PanelButton>(*v, "button");
    }
}

// The press that dismisses the menu (JUCE hands it on to what lies under it) is spent on the
// dismissal: on the panel it lands on the menu's shield, whatever control is under it, and
// works nothing, drag and release included, however the menu's closing falls within it. The next
// press works the control.
TEST_F(PanelMenuGesturesTest, ThePressThatDismissesTheMenuWorksNothingUnderIt)
{
    make();
    auto v = view(false, 1224, 676);
    const auto faders = all<PanelSlider>(*v);
    ASSERT_FALSE(faders.empty());
    const auto centreOf = [&](juce::Component* c)
    { return v->getLocalPoint(c, c->getLocalBounds().toFloat().getCentre()); };
    // Covers both orders: the menu closing while the press is held, and closing after the release.
    // Either way the shield drops only once the press has ended and the menu has closed.
    for (const bool closesWhileHeld : {true, false})
        for (auto* fader : faders)
        {
            // A new shield for each fader, so every pass starts raised, with nothing left over.
            MenuClickShield shield;
            shield.raise(*v);
            const auto before = state();
            MouseGesture press(*v, centreOf(fader));
            EXPECT_EQ(&press.target(), &shield);
            if (closesWhileHeld) shield.menuClosed();
            press.dragTo(centreOf(fader).translated(0.0f, 30.0f), 3);
            // Even when the menu closed partway through the press, the shield stays up through the
            // drag, so the drag never reaches the fader.
            EXPECT_TRUE(shield.raised());
            press.release();
            if (!closesWhileHeld)
            {
                EXPECT_TRUE(shield.raised()) << "up until the menu closes";
                shield.menuClosed();
            }
            EXPECT_FALSE(shield.raised());
            EXPECT_TRUE(state() == before) << fader->getBounds().toString();
        }
    // A menu closed by its own items or keys, with no press on the shield, takes it away at once;
    // the next press works the fader.
    MenuClickShield shield;
    shield.raise(*v);
    shield.menuClosed();
    EXPECT_FALSE(shield.raised());
    const auto before = state();
    // Counter-check: with no shield, the same 30-point drag does change the state. This shows the
    // drag was large enough to edit when nothing blocks it.
    mouseDrag(*v, centreOf(faders.front()), centreOf(faders.front()).translated(0.0f, 30.0f), 3);
    EXPECT_FALSE(state() == before);
}

TEST_F(PanelMenuGesturesTest, LongPressOnTheDisplayAndOnSectionsBetweenControlsOpensTheMenu)
{
    make();
    auto whole = view(false, 1224, 676);
    auto part = view(true, 1000, 900);
    auto& panel = whole->wholeFace()->frontPanel();
    auto& section = *part->partFaceView()->sectionPanels().front();
    // A point dx, dy from c's top-left corner, in c's own coordinates.
    const auto inside = [](juce::Component& c, float dx, float dy)
    { return c.getLocalBounds().toFloat().getTopLeft() + juce::Point<float>(dx, dy); };
    // Each press gives the root view, the component the point is measured in, and the point in
    // that component's coordinates.
    const struct
    {
        const char* what;
        ContentView& root;
        juce::Component& on;
        juce::Point<float> at;
    } presses[] = {
        {"whole face display", *whole, panel.display(),
         panel.display().getLocalBounds().toFloat().getCentre()},
        {"front panel block caption", *whole, *panel.block("FILTER"), inside(*panel.block("FILTER"), 30, 10)},
        {"part face display", *part, *part->partFaceView()->display(),
         part->partFaceView()->display()->getLocalBounds().toFloat().getCentre()},
        {"section title", *part, section.title(), section.title().getLocalBounds().toFloat().getCentre()},
        {"section card", *part, section, inside(section, 3, section.getHeight() - 3.0f)},
    };
    for (const auto& p : presses)
    {
        MouseGesture press(p.root, p.root.getLocalPoint(&p.on, p.at));
        // The root itself receiving the press means no child took the mouse, so ContentView
        // handles the long press.
        EXPECT_EQ(&press.target(), &p.root) << p.what;
        // Advances the fixture's `main` clock by 400 ms while the press is held.
        main.advance(400ms);
        EXPECT_TRUE(p.root.menuPending()) << p.what;
        press.release();
        // Releasing the press clears the pending menu.
        EXPECT_FALSE(p.root.menuPending());
    }

    // On a fader a long press stays the fader's.
    auto& fader = section.slider(0);
    MouseGesture press(*part, part->getLocalPoint(&fader, fader.getLocalBounds().toFloat().getCentre()));
    // The fader takes the press itself, so the ContentView never starts timing a long press.
    EXPECT_EQ(&press.target(), &fader);
    main.advance(400ms);
    EXPECT_FALSE(part->menuPending());
    press.release();
}

TEST_F(PanelMenuGesturesTest, MenuOffersWhatTheFaceShowsInThePanelsColours)
{
    make();
    // True if any menu entry is the pattern editor item.
    const auto offersEditor = [](ContentView& v)
    {
        for (const auto& e : v.menu().entries())
            if (e.item == PanelMenu::patternEditor) return true;
        return false;
    };
    auto whole = view(false, 1224, 676);
    EXPECT_TRUE(offersEditor(*whole));
    auto part = view(true, 1000, 700);
    EXPECT_FALSE(offersEditor(*part)) << "the part face has no pattern editor to show";
    // Switching the same view back to the whole face brings the entry back, so the entries follow
    // the face currently shown.
    part->setPartFace(false);
    EXPECT_TRUE(offersEditor(*part));

    // JUCE's menu, alerts and buttons take the palette, not JUCE's grey.
    auto& look = whole->getLookAndFeel();
    EXPECT_EQ(look.findColour(juce::PopupMenu::backgroundColourId), Palette::sectionFill());
    EXPECT_EQ(look.findColour(juce::PopupMenu::highlightedBackgroundColourId), Palette::accent());
    EXPECT_EQ(look.findColour(juce::PopupMenu::textColourId), Palette::bright());
    EXPECT_EQ(look.findColour(juce::AlertWindow::backgroundColourId), Palette::sectionFill());
    EXPECT_EQ(look.findColour(juce::TextButton::buttonColourId), Palette::carbon());
    // WholeFace gets the panel's colours through JUCE's look-and-feel lookup from its parent.
    EXPECT_EQ(whole->wholeFace()->getLookAndFeel().findColour(juce::PopupMenu::backgroundColourId),
              Palette::sectionFill())
        << "everything inside the panel inherits it";
}

} // namespace
} // namespace q51::test
