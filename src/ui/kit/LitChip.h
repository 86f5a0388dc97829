#pragma once

#include <functional>

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/kit/PanelButton.h"

namespace q51
{

// A label on a chip with corners of radius 4 and a 1-pt outline, lit or unlit: its look gives the
// font, the label's inset, the height and the colours of each state. The label is centred in the
// inset and shrinks to 70 % before it is cut. A tap runs its action; the owner sets label and light.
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
    };

    LitChip(Look look, juce::String label, std::function<void()> action);

    const juce::String& label() const { return label_; }
    void setLabel(juce::String label);
    void setLit(bool lit);
    bool isLit() const { return lit_; }

    juce::Point<float> idealSize() const override;
    juce::Point<float> minimumSize() const override;
    void paint(juce::Graphics& g) override;

private:
    Look look_;
    juce::String label_;
    bool lit_ = false;
};

} // namespace q51
