#include "ui/OverlayButtons.h"

#include "ui/Palette.h"
#include "ui/PanelFonts.h"

namespace q51
{

std::unique_ptr<StyledTextButton> makeDarkButton(const juce::String& label, std::function<void()> action,
                                                 ButtonSymbol symbol)
{
    // The style is moved into the button, which keeps its own copy; the action is moved in too and
    // runs on each click.
    TextButtonStyle style{withKerning(PanelFonts::condensed(12, FontWeight::semibold), 0.96f),
                          Palette::silver(),
                          Palette::carbon(),
                          Palette::chipEdge(),
                          4.0f,
                          10.0f,
                          7.0f,
                          symbol};
    return std::make_unique<StyledTextButton>(label, std::move(style), std::move(action));
}

std::unique_ptr<StyledTextButton> makeOrangeButton(const juce::String& label, std::function<void()> action)
{
    // std::nullopt leaves the edge unset, so StyledTextButton::paintButton draws the fill alone
    // with no outline around it.
    TextButtonStyle style{withKerning(PanelFonts::condensed(12, FontWeight::semibold), 0.96f),
                          Palette::litText(),
                          Palette::accent(),
                          std::nullopt,
                          4.0f,
                          11.0f,
                          7.0f};
    return std::make_unique<StyledTextButton>(label, std::move(style), std::move(action));
}

} // namespace q51
