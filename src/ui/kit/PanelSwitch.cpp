/*
 * A captioned switch: a column of chips, one per option, bound to a patch parameter. The lit chip
 * comes from readings::litChip over the patch value, and a tap writes the chip's index through
 * setParam. chipArea() is the one layout used by paint, chipAt and mouseUp, so what is drawn and
 * what takes touches match.
 */
#include "ui/kit/PanelSwitch.h"

#include "app/SynthController.h"
#include "ui/kit/PanelCaption.h"
#include "ui/kit/SwitchChip.h"
#include "ui/support/PanelGestures.h"
#include "ui/support/PanelReadout.h"
#include "ui/support/PatchReadings.h"

namespace q51
{

PanelSwitch::PanelSwitch(SynthController& synth, SwitchDef def)
    : synth_(synth), id_(def.id), label_(SwitchChip::label(def)), options_(SwitchChip::options(def))
{
}

std::optional<int> PanelSwitch::currentIndex() const
{
    // This may be empty; then no chip is drawn lit.
    return readings::litChip(synth_.patch().value(id_));
}

void PanelSwitch::select(int index)
{
    // The option's index itself is written as the parameter's value.
    synth_.setParam(id_, static_cast<double>(index));
}

juce::Point<float> PanelSwitch::idealSize() const
{
    // The width is the widest of the caption and the chips, each chip at least chipMinWidth.
    float w = PanelCaption::width(label_);
    for (const auto& option : options_)
        w = juce::jmax(w, SwitchChip::width(option, chipMinWidth));
    const float n = static_cast<float>(options_.size());
    // There is a spacing above the first chip and one between each pair; three chips take 4
    // spacings + 3 heights. With no options, only the caption band remains.
    const float chips =
        n > 0 ? SwitchChip::spacing + n * SwitchChip::height() + (n - 1) * SwitchChip::spacing : 0.0f;
    return {w, PanelCaption::band + chips};
}

juce::Point<float> PanelSwitch::origin() const
{
    const auto size = idealSize();
    return {(static_cast<float>(getWidth()) - size.x) * 0.5f,
            (static_cast<float>(getHeight()) - size.y) * 0.5f};
}

juce::Rectangle<float> PanelSwitch::chipArea(int index) const
{
    const auto o = origin();
    const float w = SwitchChip::width(options_[index], chipMinWidth);
    const float h = SwitchChip::height();
    // Each chip is centred across the switch's width, stacked one spacing apart under the caption
    // band.
    return {o.x + (idealSize().x - w) * 0.5f,
            o.y + PanelCaption::band + SwitchChip::spacing +
                static_cast<float>(index) * (h + SwitchChip::spacing),
            w, h};
}

void PanelSwitch::paint(juce::Graphics& g)
{
    const auto o = origin();
    PanelCaption::draw(g, label_, {o.x, o.y, idealSize().x, PanelCaption::band});
    const auto lit = currentIndex();
    for (int i = 0; i < options_.size(); ++i)
        SwitchChip::draw(g, chipArea(i), options_[i], lit && *lit == i);
}

std::optional<int> PanelSwitch::chipAt(juce::Point<float> p) const
{
    // The first chip that contains the point; touches in the gaps find none.
    for (int i = 0; i < options_.size(); ++i)
        if (chipArea(i).contains(p)) return i;
    return std::nullopt;
}

void PanelSwitch::mouseDown(const juce::MouseEvent& e)
{
    if (isSecondaryClick(e)) return; // the panel's menu, nothing else
    // A press in a gap records nothing, so its release selects nothing.
    pressed_ = chipAt(e.position);
}

void PanelSwitch::mouseUp(const juce::MouseEvent& e)
{
    if (isSecondaryClick(e)) return; // the panel's menu, nothing else
    // A chip is a button: it fires when the press ends on the chip it began on.
    if (pressed_ && isButtonRelease(e, chipArea(*pressed_))) select(*pressed_);
    // The press is forgotten whether or not a chip fired.
    pressed_.reset();
}

} // namespace q51
