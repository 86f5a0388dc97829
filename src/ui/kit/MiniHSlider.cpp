/*
 * Draws a compact horizontal slider for one patch parameter and turns touches into values. All
 * geometry comes from origin(), which centres the fixed-size block from idealSize() in the
 * component. That means trackArea() is the same for paint, hitTest and write. The value is read
 * from the patch at each paint and written through setParam on every touch or drag; nothing is
 * cached locally.
 */
#include "ui/kit/MiniHSlider.h"
#include "ui/support/PanelGestures.h"

#include "app/SynthController.h"
#include "ui/support/Palette.h"
#include "ui/support/PanelFonts.h"
#include "ui/support/PanelReadout.h"
#include "ui/support/PanelShapes.h"
#include "ui/support/PanelText.h"

namespace q51
{

namespace
{
// The two gaps: stackSpacing lies between the caption row and the track, and rowSpacing between
// the label and the readout.
constexpr float stackSpacing = 3.0f;
constexpr float rowSpacing = 4.0f;

juce::Font labelFont()
{
    return withKerning(PanelFonts::condensed(9.0f, FontWeight::semibold), 0.72f);
}
juce::Font readoutFont()
{
    return PanelFonts::mono(9.0f, FontWeight::regular);
}
} // namespace

MiniHSlider::MiniHSlider(SynthController& synth, juce::String label, std::string id,
                         std::function<juce::String(double)> display)
    : synth_(synth), label_(std::move(label)), id_(std::move(id)), display_(std::move(display))
{
}

double MiniHSlider::value() const
{
    return synth_.patch().value(id_);
}

float MiniHSlider::rowHeight() const
{
    // The row is as tall as the taller font, so label and readout share one band.
    return juce::jmax(textLineHeight(labelFont()), textLineHeight(readoutFont()));
}

juce::Point<float> MiniHSlider::idealSize() const
{
    return {width, rowHeight() + stackSpacing + trackHeight};
}

juce::Point<float> MiniHSlider::origin() const
{
    const auto size = idealSize();
    // Half the spare room on each axis; this goes negative when the component is smaller than the
    // ideal size.
    return {(static_cast<float>(getWidth()) - size.x) * 0.5f,
            (static_cast<float>(getHeight()) - size.y) * 0.5f};
}

juce::Rectangle<float> MiniHSlider::trackArea() const
{
    const auto o = origin();
    return {o.x, o.y + rowHeight() + stackSpacing, width, trackHeight};
}

juce::Rectangle<float> MiniHSlider::litArea() const
{
    const auto track = trackArea();
    // The value is clamped before scaling, so the lit part never overshoots the track. The 4-pt
    // floor keeps a sliver visible at 0. For example, 0.5 on the 92-pt track lights 46 pt.
    return track.withWidth(juce::jmax(static_cast<float>(unitClamped(value())) * track.getWidth(), 4.0f));
}

void MiniHSlider::paint(juce::Graphics& g)
{
    const auto o = origin();
    // Without a display function the readout is empty, and the row centres on the label alone.
    const auto text = display_ ? display_(value()) : juce::String();
    const float labelW = textLineWidth(labelFont(), label_);
    const float readoutW = textLineWidth(readoutFont(), text);
    const float rowW = labelW + rowSpacing + readoutW;
    // Label, gap and readout are centred together as one row over the track's width.
    const float x = o.x + (width - rowW) * 0.5f;
    const float h = rowHeight();

    g.setColour(Palette::label());
    drawLine(g, label_, labelFont(), {x, o.y, labelW, h}, juce::Justification::centred);
    g.setColour(Palette::accentSoft());
    drawLine(g, text, readoutFont(), {x + labelW + rowSpacing, o.y, readoutW, h},
             juce::Justification::centred);

    g.setColour(Palette::track());
    g.fillPath(capsule(trackArea()));
    g.setColour(Palette::accent());
    g.fillPath(capsule(litArea()));
}

bool MiniHSlider::hitTest(int x, int y)
{
    // Only the track takes touches; the caption row lets them pass.
    return trackArea().contains(static_cast<float>(x), static_cast<float>(y));
}

void MiniHSlider::mouseDown(const juce::MouseEvent& e)
{
    if (isSecondaryClick(e)) return; // the panel's menu, nothing else
    write(e.position.x);
}

void MiniHSlider::mouseDrag(const juce::MouseEvent& e)
{
    if (isSecondaryClick(e)) return; // the panel's menu, nothing else
    write(e.position.x);
}

void MiniHSlider::write(float x)
{
    const auto track = trackArea();
    // The touch's distance from the track's left edge is divided by the track width and clamped. A
    // touch 46 pt in gives 0.5, and touches past either end write 0 or 1.
    synth_.setParam(
        id_, unitClamped(static_cast<double>(x - track.getX()) / static_cast<double>(track.getWidth())));
}

} // namespace q51
