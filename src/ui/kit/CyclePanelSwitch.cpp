/*
 * Shows one switch parameter as a caption with a chip for its current option and steps it on a
 * tap. Every draw and hit test recomputes the layout from idealSize, centred in the component, so
 * the chip tracks the current option's width. The option index is read from the patch each time,
 * never cached.
 */
#include "ui/kit/CyclePanelSwitch.h"

#include <cmath>

#include "app/SynthController.h"
#include "ui/kit/PanelCaption.h"
#include "ui/kit/SwitchChip.h"
#include "ui/support/PanelGestures.h"
#include "ui/support/PatchReadings.h"

namespace q51
{

CyclePanelSwitch::CyclePanelSwitch(SynthController& synth, SwitchDef def)
    : synth_(synth), id_(def.id), label_(SwitchChip::label(def)), options_(SwitchChip::options(def))
{
}

int CyclePanelSwitch::currentIndex() const
{
    // Reads the stored value afresh on every call, so a change made elsewhere shows at the next
    // paint.
    return readings::cyclePosition(synth_.patch().value(id_), options_.size());
}

void CyclePanelSwitch::advance()
{
    if (options_.isEmpty()) return;
    // Wraps to the first option: with three options, index 2 steps to (2 + 1) % 3 = 0.
    synth_.setParam(id_, static_cast<double>((currentIndex() + 1) % options_.size()));
}

float CyclePanelSwitch::chipWidth() const
{
    // The chip's width follows the option now shown, so it can change after each step.
    return options_.isEmpty() ? 0.0f : SwitchChip::width(options_[currentIndex()], chipMinWidth);
}

juce::Point<float> CyclePanelSwitch::idealSize() const
{
    // Without options only the caption band is asked for.
    if (options_.isEmpty()) return {PanelCaption::width(label_), PanelCaption::band};
    return {juce::jmax(PanelCaption::width(label_), chipWidth()),
            PanelCaption::band + SwitchChip::spacing + SwitchChip::height()};
}

juce::Point<float> CyclePanelSwitch::origin() const
{
    const auto size = idealSize();
    // Centres the whole block; it is negative when the component is smaller than its ideal size.
    return {(static_cast<float>(getWidth()) - size.x) * 0.5f,
            (static_cast<float>(getHeight()) - size.y) * 0.5f};
}

juce::Rectangle<float> CyclePanelSwitch::chipArea() const
{
    if (options_.isEmpty()) return {};
    const auto o = origin();
    const float w = chipWidth();
    // Centred horizontally within the block and placed below the caption band plus the spacing.
    return {o.x + (idealSize().x - w) * 0.5f, o.y + PanelCaption::band + SwitchChip::spacing, w,
            SwitchChip::height()};
}

void CyclePanelSwitch::paint(juce::Graphics& g)
{
    const auto o = origin();
    PanelCaption::draw(g, label_, {o.x, o.y, idealSize().x, PanelCaption::band});
    if (options_.isEmpty()) return;
    const auto& shown = options_[currentIndex()];
    SwitchChip::draw(g, chipArea(), shown, shown != "OFF");
}

void CyclePanelSwitch::mouseDown(const juce::MouseEvent& e)
{
    if (isSecondaryClick(e)) return; // the panel's menu, nothing else
    // Remembers whether the press began on the chip, so a press that starts off the chip never
    // advances.
    pressed_ = chipArea().contains(e.position);
}

void CyclePanelSwitch::mouseUp(const juce::MouseEvent& e)
{
    if (isSecondaryClick(e)) return; // the panel's menu, nothing else
    if (pressed_ && isButtonRelease(e, chipArea())) advance();
    // Cleared on every primary release so the next press starts fresh.
    pressed_ = false;
}

} // namespace q51
