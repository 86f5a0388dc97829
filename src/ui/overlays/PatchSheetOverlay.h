#pragma once

#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/overlays/PatchSheetCard.h"
#include "ui/overlays/Scrim.h"

namespace q51
{
class SynthController;

// The patch sheet of the current patch in a scrolling paper panel over the instrument. CLOSE and
// the backdrop clear the controller's showSheet; "PNG ↓" asks where to save an image of the card.
// Shown while showSheet is set. Main thread.
class PatchSheetOverlay : public juce::Component
{
public:
    static constexpr int maxPanelWidth = 560;
    static constexpr int panelPadY = 20;
    static constexpr float cornerRadius = 8.0f;

    explicit PatchSheetOverlay(SynthController& synth);
    ~PatchSheetOverlay() override;

    // Follows the controller's current patch.
    void refresh();

    void resized() override;

    PatchSheetCard& card() { return card_; }
    juce::Component& panel() { return panel_; }
    // What this overlay hides of the panel under it, in its coordinates: the paper but the corners.
    juce::RectangleList<int> hiddenUnder() const;

    // Writes the card of `patch`, `width` points wide, as a PNG at twice its size on paper.
    static bool writePng(const Patch& patch, int width, const juce::File& file);
    // The image that writePng writes.
    static juce::Image renderImage(const Patch& patch, int width);

private:
    class Panel : public juce::Component
    {
    public:
        void paint(juce::Graphics& g) override;
    };

    void dismiss();
    void exportImage();
    void layoutCard();

    SynthController& synth_;
    Scrim scrim_;
    Panel panel_;
    juce::Viewport viewport_;
    PatchSheetCard card_;
    std::unique_ptr<juce::FileChooser> chooser_;
};

} // namespace q51
