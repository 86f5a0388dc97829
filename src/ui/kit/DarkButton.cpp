/*
 * Gives dark buttons a shared text style and hands it, with the label and action, to
 * StyledTextButton. style() builds a new style value on each call.
 */
#include "ui/kit/DarkButton.h"

#include "ui/support/Palette.h"
#include "ui/support/PanelFonts.h"
#include "ui/support/PanelText.h"

namespace q51
{

TextButtonStyle DarkButton::style()
{
    return {withKerning(PanelFonts::condensed(12.0f, FontWeight::semibold), 0.96f),
            Palette::silver(),
            Palette::carbon(),
            Palette::chipEdge(),
            4.0f,
            10.0f,
            7.0f};
}

DarkButton::DarkButton(juce::String label, std::function<void()> action)
    : StyledTextButton(std::move(label), style(), std::move(action))
{
}

} // namespace q51
