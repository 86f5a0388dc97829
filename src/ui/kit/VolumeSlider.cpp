/*
 * Draws the master volume strip and turns touches into volume. trackArea places the track between
 * the caption and the readout, and litArea and readout read the controller's volume on every
 * paint. write maps a touch's x back onto 0…2. Secondary clicks return early in every mouse
 * handler, so they never change the volume.
 */
#include "ui/kit/VolumeSlider.h"
#include "ui/support/PanelGestures.h"

#include <cmath>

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
constexpr float spacing = 8.0f;
constexpr float idealTrackWidth = 120.0f;
const juce::String caption = "VOL";

juce::Font captionFont()
{
    return withKerning(PanelFonts::condensed(11.0f, FontWeight::bold), 1.1f);
}
juce::Font readoutFont()
{
    return PanelFonts::mono(11.0f, FontWeight::regular);
}
} // namespace

VolumeSlider::VolumeSlider(SynthController& synth) : synth_(synth) {}

float VolumeSlider::height() const
{
    // The strip is as tall as the tallest of caption, track and readout.
    return juce::jmax(textLineHeight(captionFont()), trackHeight, textLineHeight(readoutFont()));
}

juce::Point<float> VolumeSlider::idealSize() const
{
    return {textLineWidth(captionFont(), caption) + spacing + idealTrackWidth + spacing + readoutWidth,
            height()};
}

juce::Rectangle<float> VolumeSlider::trackArea() const
{
    const auto bounds = getLocalBounds().toFloat();
    const float left = textLineWidth(captionFont(), caption) + spacing;
    // Clamped at zero, so a strip narrower than caption plus readout gets an empty track rather
    // than a negative width.
    const float w = juce::jmax(0.0f, bounds.getWidth() - left - spacing - readoutWidth);
    return {left, bounds.getCentreY() - trackHeight * 0.5f, w, trackHeight};
}

juce::Rectangle<float> VolumeSlider::litArea() const
{
    const auto track = trackArea();
    // Volume 0…2 is halved to a 0…1 fill, so 1.0 lights half the track; the 5-pt floor keeps a
    // sliver lit at 0.
    const double f = unitClamped(synth_.masterVolume() * 0.5);
    return track.withWidth(juce::jmax(static_cast<float>(f) * track.getWidth(), 5.0f));
}

juce::Rectangle<float> VolumeSlider::unityMark() const
{
    const auto track = trackArea();
    // A 1.5-pt bar centred on the track's midpoint, where volume 1.0 sits.
    return {track.getX() + track.getWidth() * 0.5f - 0.75f, track.getY(), 1.5f, trackHeight};
}

juce::String VolumeSlider::readout() const
{
    const auto percent = readings::percent(synth_.masterVolume());
    // Shows "--" when readings::percent gives no value.
    return percent ? juce::String(*percent) : juce::String("--");
}

void VolumeSlider::paint(juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    g.setColour(Palette::silver());
    juce::GlyphArrangement vol; // always at its natural size
    const auto font = captionFont();
    vol.addLineOfText(font, caption, 0.0f,
                      bounds.getCentreY() - textLineHeight(font) * 0.5f + font.getAscent());
    vol.draw(g);

    g.setColour(Palette::track());
    g.fillPath(capsule(trackArea()));
    g.setColour(Palette::accent());
    g.fillPath(capsule(litArea()));
    g.setColour(Palette::dim());
    g.fillRect(unityMark());

    g.setColour(Palette::accentSoft());
    drawLine(g, readout(), readoutFont(),
             {bounds.getRight() - readoutWidth, bounds.getY(), readoutWidth, bounds.getHeight()},
             juce::Justification::centredRight);
}

bool VolumeSlider::hitTest(int x, int y)
{
    return trackArea().expanded(touchMargin).contains(static_cast<float>(x), static_cast<float>(y));
}

void VolumeSlider::mouseDown(const juce::MouseEvent& e)
{
    if (isSecondaryClick(e)) return; // the panel's menu, nothing else
    write(e.position.x);
}

void VolumeSlider::mouseDrag(const juce::MouseEvent& e)
{
    if (isSecondaryClick(e)) return; // the panel's menu, nothing else
    write(e.position.x);
}

void VolumeSlider::mouseUp(const juce::MouseEvent& e)
{
    if (isSecondaryClick(e)) return; // the panel's menu, nothing else
    // The double tap's first press has already written its position in mouseDown; the second
    // release overrides it with 1.0.
    if (e.getNumberOfClicks() == 2) synth_.setMasterVolume(1.0);
}

void VolumeSlider::write(float x)
{
    const auto track = trackArea();
    // E.g. a 120-pt track touched 90 pt from its left gives f = 0.75 and volume 1.5. A zero-width
    // track touched at its left gives 0/0, a NaN that becomes 0; other touches beyond the ends
    // clamp to 0 or 2.
    const double f = static_cast<double>(x - track.getX()) / static_cast<double>(track.getWidth());
    synth_.setMasterVolume(std::isnan(f) ? 0.0 : std::clamp(f * 2.0, 0.0, 2.0));
}

} // namespace q51
