#pragma once

#include "ui/kit/PanelButton.h"

namespace q51
{

// The dark, outlined secondary button ("REST", "CANCEL" …): 12 pt semibold condensed silver text
// on carbon, 10 pt in from the sides and 7 pt from top and bottom, a 1-pt chip-edge outline on
// corners of radius 4. A tap runs `action`.
class DarkButton final : public PanelButton
{
public:
    DarkButton(juce::String label, std::function<void()> action);

    juce::Point<float> idealSize() const override;
    void paint(juce::Graphics& g) override;

private:
    juce::String label_;
};

} // namespace q51
