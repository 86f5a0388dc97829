/*
 * Draws a push key, with an optional lamp above a shaded cap and its label, and calls its action
 * when a release lands on the face. The label and the lit state come from getters on each paint
 * through shown(). paint packs them with the face, the lamp flag and the cap colouring into a Look
 * for the layer cache. The static paintKey draws only from that Look. The key stores no on state
 * of its own.
 */
#include "ui/frontpanel/JunoKey.h"

#include "ui/support/PanelGestures.h"

#include "ui/support/FixedColours.h"
#include "ui/support/FrontPanelPaint.h"
#include "ui/support/LayerCache.h"
#include "ui/support/Palette.h"
#include "ui/support/PanelFonts.h"

namespace q51
{

JunoKey::JunoKey(std::function<juce::String()> label, std::function<bool()> on, bool lamp, JunoCap cap,
                 float width, std::function<void()> action)
    : label_(std::move(label)), on_(std::move(on)), lamp_(lamp), cap_(cap), width_(width),
      action_(std::move(action))
{
    // Leaves room outside the face for the lamp's glow and the cap's drop shadow.
    setBleed(juce::BorderSize<int>(4));
}

JunoKey::JunoKey(juce::String label, std::function<bool()> on, bool lamp, JunoCap cap, float width,
                 std::function<void()> action)
    : JunoKey([label] { return label; }, std::move(on), lamp, cap, width, std::move(action))
{
}

namespace
{
struct CapLook
{
    juce::Colour top, bottom, text;
};

// Cream caps ignore the lit state, and accent caps brighten when lit. Dark caps leave the switch
// and take the colours below it: faint accent tints with accent text when lit, the fixed key
// colours when not.
CapLook capLook(JunoCap cap, bool on)
{
    switch (cap)
    {
    case JunoCap::cream:
        return {Palette::cream(), Palette::creamShade(), Palette::litText()};
    case JunoCap::accent:
        if (on) return {Palette::accentSoft(), Palette::accent(), Palette::litText()};
        return {Palette::accent().withAlpha(0.62f), Palette::accent().withAlpha(0.45f), Palette::litText()};
    case JunoCap::dark:
        break;
    }
    if (on)
        return {Palette::accent().withAlpha(0.30f), Palette::accent().withAlpha(0.18f), Palette::accent()};
    return {FixedColours::keyCapTop(), FixedColours::keyCapBottom(), Palette::label()};
}
} // namespace

void JunoKey::paint(juce::Graphics& g)
{
    // The key looks the same for as long as its lamp and label do: drawn once per look.
    const auto shown = this->shown();
    look_.draw(g, getLocalBounds(), Look{face(), shown.label, shown.on, lamp_, cap_}, paintKey);
}

void JunoKey::paintKey(juce::Graphics& g, const Look& key)
{
    const auto f = key.face;
    const bool on = key.on;
    if (key.lamp)
    {
        // The lamp is centred across the face with its top on the face's top edge.
        const auto lamp =
            juce::Rectangle<float>(lampSize, lampSize).withCentre({f.getCentreX(), f.getY() + lampSize / 2});
        juce::Path dot;
        dot.addEllipse(lamp);
        // The red glow is added only while the lamp is lit.
        if (on) frontPaint::shadow(g, dot, Palette::red().withAlpha(0.9f), 3.0f);
        g.setColour(on ? Palette::red() : FixedColours::lampOff());
        g.fillPath(dot);
    }

    // The cap fills the bottom capHeight of the face, so with a lamp the lamp and lampGap lie
    // above it.
    const auto capArea = f.withTop(f.getBottom() - capHeight);
    const auto shape = frontPaint::rounded(capArea, 2.0f);
    const auto look = capLook(key.cap, on);
    frontPaint::shadow(g, shape, juce::Colours::black.withAlpha(0.5f), 1.0f, {0.0f, 1.0f});
    frontPaint::fillVertical(g, shape, capArea, {look.top, look.bottom});
    // A lit dark cap has only a faint tint, so its accent outline is what marks it as on.
    const bool accentEdge = key.cap == JunoCap::dark && on;
    frontPaint::innerOutline(g, shape,
                             accentEdge ? Palette::accent() : juce::Colours::black.withAlpha(0.55f));

    g.setColour(look.text);
    frontPaint::fittedText(g, key.label,
                           withKerning(PanelFonts::condensed(9.0f, FontWeight::semibold), 0.36f), capArea,
                           juce::Justification::centred, 0.7f);
}

void JunoKey::mouseUp(const juce::MouseEvent& e)
{
    // A secondary click never fires the action.
    if (isSecondaryClick(e)) return; // the panel's menu, nothing else
    // A release outside the face, for example after dragging off the key, does nothing; the bleed
    // around the face does not count.
    if (action_ && face().contains(e.position)) action_();
}

} // namespace q51
