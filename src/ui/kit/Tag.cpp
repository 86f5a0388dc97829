/*
 * Paints a chip-shaped toggle and reports its size from the label, the active flag, the colour and
 * the enabled state the caller set. The ideal width is the label's measured width plus 12 pt on
 * each side, at the fixed tag height. setActive repaints only when the flag actually changes.
 */
#include "ui/kit/Tag.h"

#include "ui/support/Palette.h"
#include "ui/support/PanelFonts.h"
#include "ui/support/PanelShapes.h"
#include "ui/support/PanelText.h"

namespace q51
{

namespace
{
juce::Font labelFont()
{
    return withKerning(PanelFonts::mono(11.0f, FontWeight::semibold), 1.1f);
}
} // namespace

Tag::Tag(juce::String label, bool active, juce::Colour activeColor, bool enabled,
         std::function<void()> action)
    : PanelButton(std::move(action)), label_(std::move(label)), active_(active), activeColor_(activeColor)
{
    setActionEnabled(enabled);
}

void Tag::setActive(bool active)
{
    if (active_ == active) return;
    active_ = active;
    repaint();
}

juce::Point<float> Tag::idealSize() const
{
    return {textLineWidth(labelFont(), label_) + 24.0f, height};
}

void Tag::paint(juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const auto shape = roundedRect(bounds, 6.0f);
    // The inner clip block closes before endTransparencyLayer, so a disabled tag is composited at
    // 35 % with the clip already lifted.
    juce::Graphics::ScopedSaveState state(g);
    if (!actionEnabled()) g.beginTransparencyLayer(0.35f);
    {
        juce::Graphics::ScopedSaveState clip(g);
        // The 1-pt stroke straddles the shape's edge, so clipping to the same shape cuts away its
        // outer half.
        g.reduceClipRegion(shape);
        if (active_)
        {
            g.setColour(activeColor_);
            g.fillPath(shape);
        }
        g.setColour(active_ ? activeColor_ : Palette::chipEdge());
        g.strokePath(shape, juce::PathStrokeType(1.0f));
        g.setColour(active_ ? Palette::litText() : Palette::label());
        drawLine(g, label_, labelFont(), bounds.reduced(12.0f, 0.0f), juce::Justification::centred);
    }
    if (!actionEnabled()) g.endTransparencyLayer();
}

} // namespace q51
