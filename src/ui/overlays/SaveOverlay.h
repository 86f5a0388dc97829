#pragma once

#include <memory>
#include <string>

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/kit/DarkButton.h"
#include "ui/kit/OrangeButton.h"
#include "ui/overlays/OverlayFrame.h"
#include "ui/overlays/Scrim.h"

namespace q51
{
class SynthController;

// The dialog that names the current patch and saves it into the user library: "SAVE PATCH", a
// name field bound to the controller's saveName (selected whole when the dialog opens, so that
// typing replaces it), CANCEL and SAVE; Return does nothing. CANCEL and the backdrop close
// it keeping what was typed; SAVE saves, which closes it. Shown while the controller's showSave
// is set. Main thread.
class SaveOverlay : public juce::Component
{
public:
    static constexpr int panelWidth = 340;
    static constexpr int padding = 16;
    static constexpr int spacing = 10;

    explicit SaveOverlay(SynthController& synth);
    ~SaveOverlay() override;

    // Takes the controller's saveName when it was changed elsewhere (not by this field).
    void refresh();

    void resized() override;
    void parentHierarchyChanged() override;
    // Gives the name field the key focus.
    void focusName();

    juce::TextEditor& nameField() { return nameField_; }
    juce::Component& panel() { return panel_; }
    // What this overlay hides of the panel under it, in its coordinates: its card but the corners.
    juce::RectangleList<int> hiddenUnder() const;
    juce::Component& cancelButton() { return *cancel_; }
    juce::Component& saveButton() { return *save_; }

private:
    class Panel : public OverlayFrame
    {
    public:
        explicit Panel(SaveOverlay& owner) : owner_(owner) {}
        void paintContent(juce::Graphics& g) override;
        void resized() override;

    private:
        SaveOverlay& owner_;
    };

    int panelHeight() const;
    void cancel();

    SynthController& synth_;
    Scrim scrim_;
    Panel panel_{*this};
    juce::TextEditor nameField_;
    std::unique_ptr<DarkButton> cancel_;
    std::unique_ptr<OrangeButton> save_;
    bool focused_ = false;
    std::string known_; // the saveName this dialog last wrote or took
};

} // namespace q51
