/*
 * Shows a message chip that hides itself. show() sets the text, makes the chip visible and lays
 * out the parent again. The first paint after that starts a one-shot that hides the chip after
 * showTime.
 */
#include "ui/overlays/PanelNotice.h"

#include "app/MainThread.h"
#include "ui/kit/StyledTextButton.h"
#include "ui/support/Palette.h"
#include "ui/support/PanelFonts.h"

namespace q51
{
namespace
{
juce::Font noticeFont()
{
    return withKerning(PanelFonts::condensed(11, FontWeight::semibold), 1.1f);
}
constexpr int padX = 14;
constexpr int padY = 8;
} // namespace

PanelNotice::PanelNotice(MainThread& main) : main_(main)
{
    // The chip never takes clicks, so the controls beneath it stay usable.
    setInterceptsMouseClicks(false, false);
    setVisible(false);
}

PanelNotice::~PanelNotice() = default;

int PanelNotice::naturalWidth() const
{
    // The text's width plus padding on both sides: 80 pt of text gives 108.
    return roundedTextWidth(noticeFont(), text_) + 2 * padX;
}

int PanelNotice::naturalHeight()
{
    return roundedLineHeight(noticeFont()) + 2 * padY;
}

void PanelNotice::show(const juce::String& text)
{
    text_ = text;
    setVisible(true);
    if (auto* parent = getParentComponent()) parent->resized();
    repaint();
    // A later notice is timed afresh from its own first frame.
    timer_.reset();
}

void PanelNotice::paint(juce::Graphics& g)
{
    // Timed from the first frame drawn, not from show(). Because show() clears timer_, each notice
    // gets a fresh one-shot.
    if (!timer_) timer_ = main_.startOneShot(showTime, [this] { setVisible(false); });
    const auto bounds = getLocalBounds().toFloat();
    g.setColour(Palette::carbon());
    g.fillRoundedRectangle(bounds, 6.0f);
    g.setColour(Palette::accent());
    g.drawRoundedRectangle(bounds.reduced(0.5f), 6.0f, 1.0f);
    g.setFont(noticeFont());
    g.setColour(Palette::bright());
    g.drawText(text_, getLocalBounds(), juce::Justification::centred, false);
}

} // namespace q51
