/*
 * Small drawing helpers over juce::Graphics for the panel widgets' paint code. Fitting and
 * measuring text is handed on to the PanelText functions. Gradients, shadows and inner outlines
 * are built here from paths and affine maps, and rounded and roundedBottom make the paths to pass
 * in. Each fill or stroke sets g's colour or gradient and leaves it set, so a caller that draws
 * afterwards must set its own again.
 */
#include "ui/support/FrontPanelPaint.h"

#include <algorithm>
#include <cmath>

#include "ui/support/PanelShapes.h"
#include "ui/support/PanelText.h"

namespace q51::frontPaint
{

float textWidth(const juce::Font& font, const juce::String& text)
{
    return textLineWidth(font, text);
}

void fittedText(juce::Graphics& g, const juce::String& text, const juce::Font& font,
                juce::Rectangle<float> area, juce::Justification justification, float minScale)
{
    if (text.isEmpty() || area.isEmpty()) return;
    drawLine(g, text, font, area, justification, minScale);
}

void fillVertical(juce::Graphics& g, const juce::Path& shape, juce::Rectangle<float> area,
                  std::initializer_list<juce::Colour> colours)
{
    if (colours.size() == 0) return;
    juce::ColourGradient gradient;
    gradient.point1 = {area.getCentreX(), area.getY()};
    gradient.point2 = {area.getCentreX(), area.getBottom()};
    gradient.isRadial = false;
    // Colour i sits at i/(n−1), with the divisor floored at 1 so it is never zero: three colours
    // sit at 0, 0.5 and 1.
    const auto last = static_cast<double>(std::max<std::size_t>(colours.size() - 1, 1));
    int i = 0;
    for (const auto& c : colours)
        gradient.addColour(colours.size() == 1 ? 0.0 : i++ / last, c);
    // A lone colour gets a stop at both ends, so the gradient is solid.
    if (colours.size() == 1) gradient.addColour(1.0, *colours.begin());
    g.setGradientFill(gradient);
    g.fillPath(shape);
}

void shadow(juce::Graphics& g, const juce::Path& shape, juce::Colour colour, float radius,
            juce::Point<float> offset)
{
    if (colour.isTransparent() || shape.isEmpty()) return;
    // A soft edge made of a few widening layers rather than a true blur: the shadows here are
    // one to three points wide, where the two look alike, and layers cost a fraction of a blur.
    const auto bounds = shape.getBounds();
    constexpr int layers = 4;
    for (int i = layers; i >= 1; --i)
    {
        // The widest layer comes first: a radius of 2 gives growths of 2, 1.5, 1 and 0.5 points.
        const float grow = radius * static_cast<float>(i) / layers;
        const auto grown = bounds.expanded(grow);
        const auto fit = juce::AffineTransform::fromTargetPoints(
            bounds.getTopLeft(), grown.getTopLeft(), bounds.getTopRight(), grown.getTopRight(),
            bounds.getBottomLeft(), grown.getBottomLeft());
        // Each coat carries a fifth of the colour's alpha. Where all five overlap (the four layers
        // and the plain copy below), the coats build up towards the full colour; the outer ring
        // gets one coat only.
        g.setColour(colour.withMultipliedAlpha(1.0f / (layers + 1)));
        g.fillPath(shape, fit.translated(offset));
    }
    g.setColour(colour.withMultipliedAlpha(1.0f / (layers + 1)));
    g.fillPath(shape, juce::AffineTransform::translation(offset));
}

void innerOutline(juce::Graphics& g, const juce::Path& shape, juce::Colour colour, float width)
{
    // The inside half of a stroke on the edge: a stroke half as wide, a quarter width inside.
    const auto bounds = shape.getBounds();
    // Skipped when the shape is no wider or no taller than width. For a width of 1, the stroke is
    // 0.5 wide on a copy shrunk by 0.25 on each side, so it covers about 0 to 0.5 inside the edge.
    if (bounds.getWidth() <= width || bounds.getHeight() <= width) return;
    const auto inner = bounds.reduced(width / 4.0f);
    g.setColour(colour);
    g.strokePath(shape, juce::PathStrokeType(width / 2.0f),
                 juce::AffineTransform::fromTargetPoints(bounds.getTopLeft(), inner.getTopLeft(),
                                                         bounds.getTopRight(), inner.getTopRight(),
                                                         bounds.getBottomLeft(), inner.getBottomLeft()));
}

juce::Path rounded(juce::Rectangle<float> r, float radius)
{
    juce::Path p;
    p.addRoundedRectangle(r, radius);
    return p;
}

juce::Path roundedBottom(juce::Rectangle<float> r, float radius)
{
    juce::Path p;
    // The four flags choose the top-left, top-right, bottom-left and bottom-right corners.
    p.addRoundedRectangle(r.getX(), r.getY(), r.getWidth(), r.getHeight(), radius, radius, false, false, true,
                          true);
    return p;
}

} // namespace q51::frontPaint
