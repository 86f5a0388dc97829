#pragma once

#include <functional>

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/kit/PanelButton.h"
#include "ui/support/PanelText.h"

namespace q51
{

// A label on a chip with corners of radius 4 and a 1-pt outline, lit or unlit: its look gives the
// font, the label's inset, the height and the colours of each state. The label is centred in the
// inset; framed narrower than its ideal, the chip gives up its side inset first, then the label
// shrinks to 70 % before it is cut. A tap runs its action; the owner sets label and light.
class LitChip final : public PanelButton
{
public:
    struct Colours
    {
        juce::Colour fill, edge, text;
    };
    struct Look
    {
        juce::Font font;
        juce::Point<float> inset; // from the sides, and from top and bottom
        float height = 0.0f;
        Colours unlit, lit;
        // When set, a short row may take the chip down to this text's width (never above its
        // ideal); else down to its own label at 70 %.
        juce::String leastLabel;
        // When set (0 or more), a short row may take the chip down to its label whole with this
        // side inset; it takes the place of leastLabel.
        float leastInset = -1.0f;
    };

    LitChip(Look look, juce::String label, std::function<void()> action);

    const juce::String& label() const { return label_; }
    void setLabel(juce::String label);
    void setLit(bool lit);
    bool isLit() const { return lit_; }

    juce::Point<float> idealSize() const override;
    juce::Point<float> minimumSize() const override;
    // The width of the label's line alone: framed at least this wide, the label shows whole.
    float labelWidth() const;
    // The label as paint() draws it at the chip's width (whole, shrunk or cut).
    FittedLine drawnLabel() const;
    void paint(juce::Graphics& g) override;

private:
    juce::Rectangle<float> labelArea() const;

    Look look_;
    juce::String label_;
    bool lit_ = false;
};

} // namespace q51
