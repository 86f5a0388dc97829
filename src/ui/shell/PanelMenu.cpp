/*
 * Builds and runs the panel's popup menu. entries() lists the items from the controller and face
 * state at the time of asking. show() turns them into a JUCE PopupMenu laid over a shield, and the
 * chosen id comes back to perform(). perform() flips the controller's show flags, runs the import
 * callback or sets the face. The Item values double as the menu's item ids.
 */
#include "ui/shell/PanelMenu.h"

#include "app/FaceMode.h"
#include "app/PatchNames.h"
#include "app/SynthController.h"

namespace q51
{

PanelMenu::PanelMenu(SynthController& synth, FaceMode* face, std::function<void()> importPattern)
    : synth_(synth), face_(face), importPattern_(std::move(importPattern))
{
}

void PanelMenu::openSave(SynthController& synth)
{
    // The name the sound would be saved under: a stored name may run to any length, and the
    // dialog would show, and save, only its first characters anyway.
    synth.setSaveName(savedName(synth.patch().name));
    synth.setShowSave(true);
}

std::vector<PanelMenu::Entry> PanelMenu::entries() const
{
    // The ids start at 1 because PopupMenu reports 0 when the menu is dismissed without a choice.
    std::vector<Entry> list{
        {save, juce::String::fromUTF8("SAVE\u2026")},
        {sounds, "SOUNDS"},
        {patchSheet, "PATCH SHEET"},
    };
    if (offersPatternEditor_) list.push_back({patternEditor, "PATTERN EDITOR", synth_.showPatternEditor()});
    list.push_back({importPattern, juce::String::fromUTF8("IMPORT PATTERN\u2026")});
    // The face entries appear only when a face mode was given, and exactly one of the two is
    // ticked.
    if (face_ != nullptr)
    {
        list.push_back({wholeFace, "WHOLE FACE", !face_->part()});
        list.push_back({partFace, "PART FACE", face_->part()});
    }
    return list;
}

void PanelMenu::perform(int item)
{
    switch (item)
    {
    case save:
        openSave(synth_);
        break;
    case sounds:
        synth_.setShowLibrary(true);
        break;
    case patchSheet:
        synth_.setShowSheet(true);
        break;
    case patternEditor:
        // A toggle: the entry is ticked while the editor shows, and choosing it again closes it.
        synth_.setShowPatternEditor(!synth_.showPatternEditor());
        break;
    case importPattern:
        if (importPattern_) importPattern_();
        break;
    case wholeFace:
        if (face_ != nullptr) face_->setPart(false);
        break;
    case partFace:
        if (face_ != nullptr) face_->setPart(true);
        break;
    // Ids outside Item, including the 0 of a dismissed menu, do nothing.
    default:
        break;
    }
}

void PanelMenu::show(juce::Component& over)
{
    juce::PopupMenu menu;
    menu.setLookAndFeel(&over.getLookAndFeel()); // the panel's colours, not JUCE's grey
    for (const auto& entry : entries())
    {
        if (entry.item == wholeFace) menu.addSeparator();
        menu.addItem(entry.item, entry.text, true, entry.ticked);
    }
    shield_.raise(over);
    menu.showMenuAsync(juce::PopupMenu::Options().withMousePosition(),
                       [this, alive = juce::Component::SafePointer<juce::Component>(&over)](int chosen)
                       {
                           // The callback comes on a later turn; if `over` was deleted meanwhile
                           // it returns before touching the shield or the controller.
                           if (alive == nullptr) return;
                           // The shield is told first, so the chosen action runs with the menu
                           // already counted as closed.
                           shield_.menuClosed();
                           if (chosen != 0) perform(chosen);
                       });
}

} // namespace q51
