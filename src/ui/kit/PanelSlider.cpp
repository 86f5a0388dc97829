/*
 * Implements the vertical fader bound to a patch parameter by id. origin() centres the ideal
 * block; faderArea() sits under the caption band. valueAt() maps a y in fader coordinates to a
 * value, and capTop() maps a value back to the cap's top, with fixed margins. paint() splits into
 * three layer caches (frame, cap, readout), so a moving cap leaves the caption, rails and track
 * alone. dragging_ chooses between writing at once and writing on lift in a scrolling container;
 * every write goes through write() and setParam.
 */
#include "ui/kit/PanelSlider.h"

#include "ui/support/PanelGestures.h"

#include "app/SynthController.h"
#include "ui/kit/PanelCaption.h"
#include "ui/kit/SliderCap.h"
#include "ui/kit/TickRail.h"
#include "ui/support/Palette.h"
#include "ui/support/PanelFonts.h"
#include "ui/support/PanelReadout.h"
#include "ui/support/PanelShapes.h"
#include "ui/support/PanelText.h"

namespace q51
{

namespace
{
constexpr float stackSpacing = 3.0f;

juce::Font readoutFont()
{
    return PanelFonts::mono(10.0f, FontWeight::regular);
}
} // namespace

PanelSlider::PanelSlider(SynthController& synth, SliderDef def, Sizes sizes, bool scrollable)
    : synth_(synth), id_(def.id), label_(juceString(def.label)), sizes_(sizes), scrollable_(scrollable)
{
    // The component repaints only when sizes or values change, not on hover or press.
    setRepaintsOnMouseActivity(false);
}

double PanelSlider::valueAt(float y, float trackHeight)
{
    // The travel leaves 8 pt at top and bottom: y 8 gives 1 and y trackHeight − 8 gives 0. With
    // trackHeight 116, y 62 gives 1 − 54/100 = 0.46.
    return unitClamped(1.0 - (static_cast<double>(y) - 8.0) / (static_cast<double>(trackHeight) - 16.0));
}

// The cap runs from 4 at value 1 down to trackHeight − capH − 4 at value 0. With 116 and 15, value
// 0 puts its top at 97.
float PanelSlider::capTop(double v, float trackHeight, float capH)
{
    // A value outside 0...1 (or not a number) keeps the cap inside the fader area.
    return (trackHeight - capH - 8.0f) * static_cast<float>(1.0 - unitClamped(v)) + 4.0f;
}

namespace
{
float readoutHeight()
{
    return textLineHeight(readoutFont());
}
} // namespace

float PanelSlider::chromeHeight()
{
    // The caption band, two gaps and one readout line: 14 + 6 + the readout font's height.
    return PanelCaption::band + 2.0f * stackSpacing + readoutHeight();
}

void PanelSlider::setTrackHeight(float height)
{
    // An unchanged height skips the repaint.
    if (height == sizes_.trackHeight) return;
    sizes_.trackHeight = height;
    repaint();
}

void PanelSlider::setColumnWidth(float width)
{
    if (width == sizes_.colW) return;
    sizes_.colW = width;
    repaint();
}

juce::Point<float> PanelSlider::idealSize() const
{
    return {sizes_.colW, chromeHeight() + sizes_.trackHeight};
}

juce::Point<float> PanelSlider::origin() const
{
    const auto size = idealSize();
    return {(static_cast<float>(getWidth()) - size.x) * 0.5f,
            (static_cast<float>(getHeight()) - size.y) * 0.5f};
}

juce::Rectangle<float> PanelSlider::faderArea() const
{
    const auto o = origin();
    // The fader area is centred across the column (36 − 30 leaves 3 pt a side) and sits one gap
    // below the caption band.
    return {o.x + (sizes_.colW - sizes_.trackW) * 0.5f, o.y + PanelCaption::band + stackSpacing,
            sizes_.trackW, sizes_.trackHeight};
}

double PanelSlider::value() const
{
    return synth_.patch().value(id_);
}

juce::String PanelSlider::readout() const
{
    return percentReadout(value());
}

void PanelSlider::paint(juce::Graphics& g)
{
    // The value is read once, so cap and readout agree within one paint.
    const auto shown = this->shown();
    const auto o = origin();
    const auto fader = faderArea();
    // Caption, rails and track stay put for as long as the fader's size does.
    frame_.draw(g, getLocalBounds(), FrameLook{label_, o, fader, sizes_.colW, sizes_.trackHeight},
                paintFrame);

    // The cap with its shadow, drawn again when it moves.
    const float capY = fader.getY() + capTop(shown.value, sizes_.trackHeight, sizes_.capH);
    const juce::Rectangle<float> capFrame{fader.getCentreX() - sizes_.capW * 0.5f, capY, sizes_.capW,
                                          sizes_.capH};
    // The cap's layer spans the cap grown 6 pt on every side plus 3 more at the bottom, rounded
    // out to whole pixels, so its shadow fits.
    cap_.draw(g, capFrame.expanded(6.0f).withTrimmedBottom(-3.0f).getSmallestIntegerContainer(), capFrame,
              [](juce::Graphics& layer, const juce::Rectangle<float>& frame)
              { SliderCap::draw(layer, frame); });

    const juce::Rectangle<float> readoutArea{o.x, fader.getBottom() + stackSpacing, sizes_.colW,
                                             readoutHeight()};
    // The readout has its own layer and look of text and area, apart from the frame and the cap.
    readout_.draw(g, readoutArea.getSmallestIntegerContainer(),
                  ReadoutLook{percentReadout(shown.value), readoutArea},
                  [](juce::Graphics& layer, const ReadoutLook& look)
                  {
                      layer.setColour(Palette::accentSoft());
                      drawLine(layer, look.text, readoutFont(), look.area, juce::Justification::centredTop);
                  });
}

void PanelSlider::paintFrame(juce::Graphics& g, const FrameLook& look)
{
    const auto o = look.origin;
    PanelCaption::draw(g, look.label, {o.x, o.y, look.colW, PanelCaption::band});

    const auto fader = look.fader;
    // The rails are inset 2 pt from the fader's sides and 6 pt from top and bottom. There is one
    // rail at each side, TickRail::width wide.
    const auto rails = fader.reduced(2.0f, 6.0f);
    TickRail::draw(g, rails.withWidth(TickRail::width));
    TickRail::draw(g, rails.withTrimmedLeft(rails.getWidth() - TickRail::width));

    // The track is 5 pt wide and 8 pt shorter than the fader area, centred in it.
    const auto trackRect = juce::Rectangle<float>(5.0f, look.trackHeight - 8.0f)
                               .withCentre({fader.getCentreX(), fader.getY() + look.trackHeight * 0.5f});
    const auto track = roundedRect(trackRect, 2.0f);
    // The shadow is drawn first, so the fill covers it inside the track's outline.
    drawShadow(g, track, juce::Colours::black, 1.0f);
    g.setColour(Palette::track());
    g.fillPath(track);
}

bool PanelSlider::hitTest(int x, int y)
{
    // Only the fader area takes touches; caption and readout let them pass.
    return faderArea().contains(static_cast<float>(x), static_cast<float>(y));
}

void PanelSlider::mouseDown(const juce::MouseEvent& e)
{
    if (isSecondaryClick(e)) return; // the panel's menu, nothing else
    // Without a scrolling container the drag starts at once: the touch itself sets the value.
    dragging_ = !scrollable_;
    if (dragging_) dragChanged(e.position);
}

void PanelSlider::mouseDrag(const juce::MouseEvent& e)
{
    if (isSecondaryClick(e)) return; // the panel's menu, nothing else
    // In a scrolling container nothing is written until the touch has moved 12 pt from where it
    // landed. After that, every drag event writes until the touch lifts.
    if (!dragging_ && e.position.getDistanceFrom(e.mouseDownPosition) >= minimumScrollDrag) dragging_ = true;
    if (dragging_) dragChanged(e.position);
}

void PanelSlider::mouseUp(const juce::MouseEvent& e)
{
    if (isSecondaryClick(e)) return; // the panel's menu, nothing else
    // A scrollable press that never became a drag counts as a tap and writes where it lifts. A
    // fixed fader has already written on touch.
    if (scrollable_ && !dragging_) tapEnded(e.position);
    dragging_ = false;
}

void PanelSlider::dragChanged(juce::Point<float> at)
{
    write(at);
}

void PanelSlider::tapEnded(juce::Point<float> at)
{
    write(at);
}

void PanelSlider::write(juce::Point<float> at)
{
    // The touch's y is turned into fader coordinates before mapping it to a value.
    synth_.setParam(id_, valueAt(at.y - faderArea().getY(), sizes_.trackHeight));
}

} // namespace q51
