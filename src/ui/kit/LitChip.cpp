/*
 * Implements the lit chip's state, sizing and drawing. The two setters repaint only on a real
 * change. The size methods tell a row how wide the chip wants to be and how narrow it may go.
 * paint() clips to the rounded shape, then fills it, outlines it and draws the label in the
 * current state's colours. labelArea() is shared by paint() and drawnLabel(), so the reported
 * label always matches the drawn one.
 */
#include "ui/kit/LitChip.h"

#include <cmath>

#include "ui/support/PanelShapes.h"
#include "ui/support/PanelText.h"

namespace q51
{

LitChip::LitChip(Look look, juce::String label, std::function<void()> action)
    : PanelButton(std::move(action)), look_(std::move(look)), label_(std::move(label))
{
}

void LitChip::setLabel(juce::String label)
{
    // An equal label returns early, so there is no needless repaint.
    if (label == label_) return;
    label_ = std::move(label);
    repaint();
}

void LitChip::setLit(bool lit)
{
    if (lit == lit_) return;
    lit_ = lit;
    repaint();
}

juce::Point<float> LitChip::idealSize() const
{
    // The label's line width is rounded up, then both side insets are added: a 40.3-pt label with
    // inset.x 8 gives 41 + 16 = 57.
    return {std::ceil(textLineWidth(look_.font, label_)) + 2.0f * look_.inset.x, look_.height};
}

juce::Point<float> LitChip::minimumSize() const
{
    const float sides = 2.0f * look_.inset.x;
    // leastInset takes priority over leastLabel. jmin caps the result at the ideal width, so a
    // leastInset wider than inset.x never raises the minimum.
    if (look_.leastInset >= 0.0f)
        return {juce::jmin(idealSize().x, std::ceil(labelWidth()) + 2.0f * look_.leastInset), look_.height};
    // With no leastLabel, the chip may shrink to its own label at 70 %, the same scale paint()
    // allows, plus the full side insets.
    if (look_.leastLabel.isEmpty()) return {textLineWidth(look_.font, label_) * 0.7f + sides, look_.height};
    return {juce::jmin(idealSize().x, textLineWidth(look_.font, look_.leastLabel) + sides), look_.height};
}

void LitChip::paint(juce::Graphics& g)
{
    const auto& colours = lit_ ? look_.lit : look_.unlit;
    const auto bounds = getLocalBounds().toFloat();
    const auto shape = roundedRect(bounds, 4.0f);
    // The save state restores the clip when paint() returns. The clip keeps the outer half of the
    // 1-pt stroke from spilling past the rounded corners.
    juce::Graphics::ScopedSaveState clip(g);
    g.reduceClipRegion(shape);
    g.setColour(colours.fill);
    g.fillPath(shape);
    g.setColour(colours.edge);
    g.strokePath(shape, juce::PathStrokeType(1.0f));
    g.setColour(colours.text);
    drawLine(g, label_, look_.font, labelArea(), juce::Justification::centred, 0.7f);
}

float LitChip::labelWidth() const
{
    return textLineWidth(look_.font, label_);
}

juce::Rectangle<float> LitChip::labelArea() const
{
    const auto bounds = getLocalBounds().toFloat();
    // The side inset gives way first: it is half the spare width, held between 0 and inset.x. For
    // example, a 60-pt chip with a 50-pt label and inset 8 gets an inset of 5.
    const float insetX = juce::jlimit(0.0f, look_.inset.x, (bounds.getWidth() - labelWidth()) / 2.0f);
    return bounds.reduced(insetX, look_.inset.y);
}

FittedLine LitChip::drawnLabel() const
{
    return fitLine(label_, look_.font, labelArea().getWidth(), 0.7f);
}

} // namespace q51
