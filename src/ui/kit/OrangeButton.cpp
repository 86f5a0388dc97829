/*
 * Builds the accent-filled button's style once per call and hands it, with the label and action,
 * to StyledTextButton.
 */
#include "ui/kit/OrangeButton.h"

#include "ui/support/Palette.h"
#include "ui/support/PanelFonts.h"
#include "ui/support/PanelText.h"

namespace q51
{

TextButtonStyle OrangeButton::style()
{
    // A 12-pt semibold condensed face kerned at 0.96, dark text on the accent, radius 4, and
    // insets of 11 from the sides and 7 from top and bottom.
    return {withKerning(PanelFonts::condensed(12.0f, FontWeight::semibold), 0.96f),
            Palette::litText(),
            Palette::accent(),
            std::nullopt,
            4.0f,
            11.0f,
            7.0f};
}

OrangeButton::OrangeButton(juce::String label, std::function<void()> action)
    : StyledTextButton(std::move(label), style(), std::move(action))
{
}

} // namespace q51
