#pragma once

#include <functional>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/shell/MenuClickShield.h"

namespace q51
{
class FaceMode;
class SynthController;

// The panel's menu (right click, or a long press on the panel): SAVE…, SOUNDS, PATCH SHEET,
// PATTERN EDITOR, IMPORT PATTERN… and, in the container application, WHOLE FACE / PART FACE.
// Main thread.
class PanelMenu
{
public:
    enum Item
    {
        save = 1,
        sounds,
        patchSheet,
        patternEditor,
        importPattern,
        wholeFace,
        partFace,
    };

    struct Entry
    {
        Item item;
        juce::String text;
        bool ticked = false;
    };

    // `face` is the container's choice of face; none in a plugin host.
    PanelMenu(SynthController& synth, FaceMode* face, std::function<void()> importPattern);

    // Whether the face shown has the pattern editor (the part face has none): only then does the
    // menu offer it.
    void setOffersPatternEditor(bool offers) { offersPatternEditor_ = offers; }

    // The entries as they stand now; a separator goes before the face entries.
    std::vector<Entry> entries() const;
    void perform(int item);
    // Shows the menu at the mouse and performs the choice, if the caller still exists then. While
    // it is up a shield lies over `over`: the press that dismisses the menu works nothing under it.
    void show(juce::Component& over);
    // The shield over the panel while the menu is up (and until the press that dismissed it ends).
    const MenuClickShield& shield() const { return shield_; }

    // Opens SAVE with the current sound's name proposed (the menu and Ctrl+S).
    static void openSave(SynthController& synth);

private:
    SynthController& synth_;
    FaceMode* face_;
    std::function<void()> importPattern_;
    bool offersPatternEditor_ = true;
    MenuClickShield shield_;
};

} // namespace q51
