/*
 * Paints the scale selector's arrow buttons and name boxes and turns clicks on them into their
 * actions. Each paint() hands its LayerCache the widget's full bounds, a Look value (the face
 * rectangle plus what is shown, comparable with ==) and a routine that draws that Look into a
 * layer. A click acts on release, and only when both the press and the release lie on the face; a
 * secondary click is left to the panel's menu.
 */
#include "ui/frontpanel/ScaleSelector.h"
#include "ui/support/PanelGestures.h"

#include "ui/support/FrontPanelPaint.h"
#include "ui/support/Palette.h"
#include "ui/support/PanelFonts.h"

namespace q51
{

ArrowButton::ArrowButton(juce::String arrow, std::function<void()> action)
    : arrow_(std::move(arrow)), action_(std::move(action))
{
}

void ArrowButton::paint(juce::Graphics& g)
{
    // The Look carries the face and the arrow text, so the drawing lambda needs no captures; it
    // draws only an inner outline and centred bold condensed text, with no fill.
    look_.draw(g, getLocalBounds(), Look{face(), arrow_},
               [](juce::Graphics& layer, const Look& look)
               {
                   const auto f = look.face;
                   frontPaint::innerOutline(layer, frontPaint::rounded(f, 3.0f), Palette::chipEdge());
                   layer.setColour(Palette::label());
                   frontPaint::fittedText(layer, look.text, PanelFonts::condensed(11.0f, FontWeight::bold), f,
                                          juce::Justification::centred);
               });
}

void ArrowButton::mouseUp(const juce::MouseEvent& e)
{
    if (isSecondaryClick(e)) return; // the panel's menu, nothing else
    // Requiring both positions on the face means a press in the bleed, or a press that slides off
    // the face before release, fires nothing.
    if (action_ && face().contains(e.position) && face().contains(e.mouseDownPosition)) action_();
}

NameBox::NameBox(float width, std::function<juce::String()> text, std::function<bool()> lit,
                 std::function<void()> action)
    : width_(width), text_(std::move(text)), lit_(std::move(lit)), action_(std::move(action))
{
    // A box without an action only displays: clicks go through to whatever lies beneath it, and
    // its mouseUp is never reached.
    if (!action_) setInterceptsMouseClicks(false, false);
}

void NameBox::paint(juce::Graphics& g)
{
    // The callbacks are read once through shown(), so the text and the lit state come from the
    // same moment.
    const auto shown = this->shown();
    look_.draw(g, getLocalBounds(), Look{face(), shown.text, shown.lit}, paintBox);
}

void NameBox::paintBox(juce::Graphics& g, const Look& look)
{
    const auto f = look.face;
    const bool lit = look.lit;
    const auto& name = look.text;
    const auto shape = frontPaint::rounded(f, 3.0f);
    // A lit box is filled and outlined in brass, so its outline merges into the fill; an unlit one
    // gets a track fill with a slate outline.
    g.setColour(lit ? Palette::brass() : Palette::track());
    g.fillPath(shape);
    frontPaint::innerOutline(g, shape, lit ? Palette::brass() : Palette::slate());
    g.setColour(lit ? Palette::brassText() : Palette::label());
    // The text fits inside the corners, so the longest name ("HARMONIC MINOR") stays off the outline.
    frontPaint::fittedText(g, name, PanelFonts::mono(9.0f, FontWeight::bold), f.reduced(textInset, 0.0f),
                           juce::Justification::centred, 0.6f);
}

void NameBox::mouseUp(const juce::MouseEvent& e)
{
    if (isSecondaryClick(e)) return; // the panel's menu, nothing else
    // The same click rule as the arrow button; with no action this is never reached, since clicks
    // pass through.
    if (action_ && face().contains(e.position) && face().contains(e.mouseDownPosition)) action_();
}

} // namespace q51
