#pragma once

#include "ui/kit/StyledTextButton.h"

namespace q51
{

// The accent-filled text button of the overlays: 12 pt semibold condensed dark text on the accent,
// 11 pt in from the sides and 7 pt from top and bottom, corners of radius 4. A tap runs `action`.
class OrangeButton final : public StyledTextButton
{
public:
    OrangeButton(juce::String label, std::function<void()> action);
    static TextButtonStyle style();
};

} // namespace q51
