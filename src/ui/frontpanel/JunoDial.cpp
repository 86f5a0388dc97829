/*
 * Draws a knob column made of a caption, a MiniKnob child, an optional printed dial scale and a
 * percentage readout, and works out the column's natural size. faceSize and knobArea both use
 * captionHeight and captionGap, so the reported size and the knob's position agree. The body
 * square is the larger of the knob size and the scale size; resized centres the smaller knob in
 * that square. Paint packs face, knob area, label and readout into Drawn for the layer cache,
 * which draws the caption, scale and readout; the knob paints itself.
 */
#include "ui/frontpanel/JunoDial.h"

#include "ui/display/DisplayReadouts.h"
#include "ui/frontpanel/DialScale.h"
#include "ui/kit/MiniKnob.h"
#include "ui/support/FrontPanelPaint.h"
#include "ui/support/Palette.h"
#include "ui/support/PanelFonts.h"

namespace q51
{
namespace
{
juce::Font captionFont()
{
    return withKerning(PanelFonts::condensed(8.0f, FontWeight::semibold), 0.48f);
}
juce::Font readoutFont()
{
    return PanelFonts::mono(8.0f, FontWeight::regular);
}
constexpr float readoutGap = 2.0f;
} // namespace

// Uses the default Look: a readout, no scale, a caption gap of 2 and no home value.
JunoDial::JunoDial(juce::String label, std::function<double()> value, float size,
                   std::function<void(double)> set)
    : JunoDial(std::move(label), std::move(value), size, std::move(set), Look{})
{
}

JunoDial::JunoDial(juce::String label, std::function<double()> value, float size,
                   std::function<void(double)> set, Look look)
    : label_(std::move(label)), value_(value), size_(size), look_(look),
      knob_(std::make_unique<MiniKnob>(MiniKnob::Binding{std::move(value), std::move(set)}, size, look.home))
{
    // The scale's numerals stand outside it.
    setBleed(juce::BorderSize<int>(look.scaleSize > 0 ? 12 : 3));
    setInterceptsMouseClicks(false, true); // only the knob takes presses
    addAndMakeVisible(*knob_);
}

JunoDial::~JunoDial() = default;

float JunoDial::captionGap() const
{
    // Without a caption there is no gap either.
    if (label_.isEmpty()) return 0.0f;
    // A printed scale's top numeral stands above the scale: the caption clears it.
    return look_.scaleSize > 0 ? std::max(look_.captionGap, std::ceil(dialNumeralReach()) + 1.0f)
                               : look_.captionGap;
}

float JunoDial::captionHeight() const
{
    return label_.isEmpty() ? 0.0f : captionFont().getHeight();
}

juce::Point<float> JunoDial::faceSize() const
{
    const float body = std::max(size_, look_.scaleSize);
    float width = std::max(body, frontPaint::textWidth(captionFont(), label_));
    float height = captionHeight() + captionGap() + body;
    if (look_.readout)
    {
        // Reserves the width of "100" so that the widest percentage fits under the knob.
        width = std::max(width, frontPaint::textWidth(readoutFont(), "100"));
        height += readoutGap + readoutFont().getHeight();
    }
    return {width, height};
}

juce::String JunoDial::readoutText() const
{
    // Without a getter the readout shows the percentage of 0.
    return readouts::percent(value_ ? value_() : 0.0);
}

juce::Rectangle<float> JunoDial::knobArea() const
{
    const auto f = face();
    const float body = std::max(size_, look_.scaleSize);
    const float top = f.getY() + captionHeight() + captionGap();
    // The square sits centred across the face, just below the caption and its gap.
    return {f.getCentreX() - body / 2.0f, top, body, body};
}

void JunoDial::resized()
{
    // A 30 px knob on a 40 px scale is set 5 px in from each side of the body square.
    knob_->setBounds(juce::Rectangle<float>(size_, size_).withCentre(knobArea().getCentre()).toNearestInt());
}

JunoDialShown JunoDial::shown() const
{
    // Stays empty without a readout, so the shown state changes only with the readout's text.
    return {look_.readout ? readoutText() : juce::String()};
}

void JunoDial::paint(juce::Graphics& g)
{
    layer_.draw(g, getLocalBounds(), Drawn{face(), knobArea(), label_, shown().readout},
                [this](juce::Graphics& layer, const Drawn& drawn) { paintDial(layer, drawn); });
}

void JunoDial::paintDial(juce::Graphics& g, const Drawn& drawn) const
{
    const auto f = drawn.face;
    const auto& readout = drawn.readout;
    if (drawn.label.isNotEmpty())
    {
        g.setColour(Palette::label());
        frontPaint::fittedText(g, drawn.label, captionFont(),
                               f.withHeight(captionHeight()).expanded(4.0f, 0.0f),
                               juce::Justification::centred);
    }
    const auto area = drawn.knobArea;
    if (look_.scaleSize > 0) paintDialScale(g, area);
    if (look_.readout)
    {
        g.setColour(Palette::accentSoft());
        g.setFont(readoutFont());
        // The readout sits readoutGap below the body square, which is the scale's square when the
        // dial has one, and is 4 px wider than the face on each side.
        g.drawText(readout,
                   juce::Rectangle<float>(f.getX() - 4.0f, area.getBottom() + readoutGap, f.getWidth() + 8.0f,
                                          readoutFont().getHeight()),
                   juce::Justification::centred, false);
    }
}

} // namespace q51
