#pragma once

#include "ui/kit/StyledTextButton.h"

namespace q51
{

// The dark, outlined secondary button ("REST", "CANCEL" …): 12 pt semibold condensed silver text
// on carbon, 10 pt in from the sides and 7 pt from top and bottom, a 1-pt chip-edge outline on
// corners of radius 4. A tap runs `action`.
class DarkButton final : public StyledTextButton
{
public:
    DarkButton(juce::String label, std::function<void()> action);
    static TextButtonStyle style();
};

} // namespace q51
