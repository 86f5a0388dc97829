/*
 * Builds and draws a small set of named line symbols as filled outlines. symbolNamed turns a name
 * into a Symbol, symbolSize gives each symbol's box as multiples of the point size, and symbolPath
 * draws a centre line inside that box and strokes it at a width set by the FontWeight. drawSymbol
 * centres that box in an area and fills the stroked outline there. The magnifying glass strokes
 * its handle thicker than its ring, and the cloud is joined from three circle arcs cut where they
 * cross.
 */
#include "ui/support/PanelSymbols.h"

#include <cmath>

namespace q51
{

namespace
{

// The stroke grows with weight as a fraction of the size: 12 points regular gives 1.02, bold 1.56;
// heavy falls through to 0.15.
float strokeFor(FontWeight weight, float points)
{
    switch (weight)
    {
    case FontWeight::regular:
        return 0.085f * points;
    case FontWeight::medium:
        return 0.098f * points;
    case FontWeight::semibold:
        return 0.112f * points;
    case FontWeight::bold:
        return 0.13f * points;
    case FontWeight::heavy:
        break;
    }
    return 0.15f * points;
}

// JUCE's arc angles: 0 at twelve o'clock, clockwise.
float angleOf(juce::Point<float> centre, juce::Point<float> p)
{
    // Swapping atan2's arguments to (dx, -dy) puts 0 straight up and turns angles clockwise in
    // y-down coordinates: a point due right of the centre gives π/2.
    return std::atan2(p.x - centre.x, centre.y - p.y);
}

// The upper of the two points where circles (a, ra) and (b, rb) cross.
juce::Point<float> upperCrossing(juce::Point<float> a, float ra, juce::Point<float> b, float rb)
{
    const float d = a.getDistanceFrom(b);
    // `along` is the distance from a to the chord joining the crossings, and `h` is half that
    // chord; h is clamped to 0 so circles that do not meet yield the chord's foot instead of NaN.
    const float along = (ra * ra - rb * rb + d * d) / (2.0f * d);
    const float h = std::sqrt(std::max(0.0f, ra * ra - along * along));
    const auto dir = (b - a) / d;
    const auto mid = a + dir * along;
    const juce::Point<float> n{dir.y, -dir.x};
    const auto p1 = mid + n * h, p2 = mid - n * h;
    // Upper means the smaller y, since y grows downward.
    return p1.y < p2.y ? p1 : p2;
}

juce::Path cloudOutline(float p)
{
    // Left, top and right lobes, all scaled by p; lt and tr are where neighbouring lobes meet
    // above.
    const juce::Point<float> l{0.30f * p, 0.58f * p}, t{0.62f * p, 0.40f * p}, r{0.97f * p, 0.60f * p};
    const float rl = 0.22f * p, rt = 0.30f * p, rr = 0.20f * p;
    const auto lt = upperCrossing(l, rl, t, rt);
    const auto tr = upperCrossing(t, rt, r, rr);
    const float pi = juce::MathConstants<float>::pi;
    // wrapAbove lifts an angle below `from` by 2π so the left arc runs clockwise from six o'clock,
    // over the left side, up to its crossing.
    auto wrapAbove = [pi](float a, float from) { return a < from ? a + 2.0f * pi : a; };

    juce::Path cloud;
    // Only the first arc starts a new sub-path; the other two join on, and closing draws the flat
    // base from the right lobe's bottom back to the left's.
    cloud.addCentredArc(l.x, l.y, rl, rl, 0.0f, pi, wrapAbove(angleOf(l, lt), pi), true);
    cloud.addCentredArc(t.x, t.y, rt, rt, 0.0f, angleOf(t, lt), angleOf(t, tr), false);
    cloud.addCentredArc(r.x, r.y, rr, rr, 0.0f, angleOf(r, tr), pi, false);
    cloud.closeSubPath();
    return cloud;
}

} // namespace

std::optional<Symbol> symbolNamed(std::string_view name)
{
    // Names must match exactly; any other gives nullopt.
    if (name == "chevron.down") return Symbol::chevronDown;
    if (name == "chevron.left") return Symbol::chevronLeft;
    if (name == "chevron.right") return Symbol::chevronRight;
    if (name == "xmark") return Symbol::xmark;
    if (name == "magnifyingglass") return Symbol::magnifyingGlass;
    if (name == "recordingtape") return Symbol::recordingTape;
    if (name == "icloud.and.arrow.up") return Symbol::icloudAndArrowUp;
    return std::nullopt;
}

// Width in x, height in y; the cloud's box is the fallthrough after the switch.
juce::Point<float> symbolSize(Symbol symbol, float points)
{
    switch (symbol)
    {
    case Symbol::chevronDown:
        return {0.86f * points, 0.5f * points};
    case Symbol::chevronLeft:
    case Symbol::chevronRight:
        return {0.52f * points, 0.9f * points};
    case Symbol::xmark:
        return {0.76f * points, 0.76f * points};
    case Symbol::magnifyingGlass:
        return {0.95f * points, 0.95f * points};
    case Symbol::recordingTape:
        return {1.3f * points, 0.62f * points};
    case Symbol::icloudAndArrowUp:
        break;
    }
    return {1.25f * points, 0.86f * points};
}

juce::Path symbolPath(Symbol symbol, float points, FontWeight weight)
{
    const float p = points;
    const float sw = strokeFor(weight, points);
    // Insetting the ends by half a stroke keeps the round caps inside the box: at 10 points
    // regular the inset is 0.425 in a chevron box of 8.6 × 5.
    const float h = sw * 0.5f;
    const auto size = symbolSize(symbol, points);
    const float w = size.x, ht = size.y;
    juce::Path line;
    switch (symbol)
    {
    case Symbol::chevronDown:
        line.startNewSubPath(h, h);
        line.lineTo(w * 0.5f, ht - h);
        line.lineTo(w - h, h);
        break;
    case Symbol::chevronLeft:
        line.startNewSubPath(w - h, h);
        line.lineTo(h, ht * 0.5f);
        line.lineTo(w - h, ht - h);
        break;
    case Symbol::chevronRight:
        line.startNewSubPath(h, h);
        line.lineTo(w - h, ht * 0.5f);
        line.lineTo(h, ht - h);
        break;
    case Symbol::xmark:
        line.startNewSubPath(h, h);
        line.lineTo(w - h, ht - h);
        line.startNewSubPath(w - h, h);
        line.lineTo(h, ht - h);
        break;
    case Symbol::magnifyingGlass:
    {
        const float r = 0.32f * p;
        const juce::Point<float> c{0.4f * p, 0.4f * p};
        line.addEllipse(c.x - r, c.y - r, 2 * r, 2 * r);
        juce::Path handle;
        // r × 0.7071 reaches the ring at 45°, so the handle leaves it towards the bottom-right
        // corner, stopping 0.65 of a stroke short of it.
        const float d = r * 0.7071f;
        handle.startNewSubPath(c.x + d, c.y + d);
        handle.lineTo(w - sw * 0.65f, ht - sw * 0.65f);
        juce::Path out;
        juce::PathStrokeType(sw, juce::PathStrokeType::curved, juce::PathStrokeType::rounded)
            .createStrokedPath(out, line);
        // The handle's 1.3× stroke differs from the ring's, so this case strokes its two parts
        // separately and returns early.
        juce::Path thick;
        juce::PathStrokeType(sw * 1.3f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded)
            .createStrokedPath(thick, handle);
        out.addPath(thick);
        // Non-zero winding fills where the ring and handle overlap instead of cutting a hole
        // there.
        out.setUsingNonZeroWinding(true);
        return out;
    }
    case Symbol::recordingTape:
    {
        // Two reels of radius 0.24p, at x 0.31p and 0.99p, joined by the tape along their bottoms.
        const float r = 0.24f * p;
        const float y = 0.31f * p;
        line.addEllipse(0.31f * p - r, y - r, 2 * r, 2 * r);
        line.addEllipse(0.99f * p - r, y - r, 2 * r, 2 * r);
        line.startNewSubPath(0.31f * p, y + r);
        line.lineTo(0.99f * p, y + r);
        break;
    }
    case Symbol::icloudAndArrowUp:
    {
        line = cloudOutline(p);
        // A shaft up the cloud's middle from 0.70p to 0.34p, and a head of two 0.12p strokes
        // meeting at its top.
        const float x = 0.62f * p;
        line.startNewSubPath(x, 0.70f * p);
        line.lineTo(x, 0.34f * p);
        line.startNewSubPath(x - 0.12f * p, 0.46f * p);
        line.lineTo(x, 0.34f * p);
        line.lineTo(x + 0.12f * p, 0.46f * p);
        break;
    }
    }
    juce::Path out;
    // Curved joints and round caps on every open end and corner.
    juce::PathStrokeType(sw, juce::PathStrokeType::curved, juce::PathStrokeType::rounded)
        .createStrokedPath(out, line);
    out.setUsingNonZeroWinding(true);
    return out;
}

void drawSymbol(juce::Graphics& g, Symbol symbol, juce::Rectangle<float> area, float points,
                FontWeight weight, juce::Colour colour)
{
    const auto size = symbolSize(symbol, points);
    // The box is centred on the area but sized only by `points`, so a large symbol can overhang a
    // small area.
    const auto box = juce::Rectangle<float>(size.x, size.y).withCentre(area.getCentre());
    g.setColour(colour);
    g.fillPath(symbolPath(symbol, points, weight), juce::AffineTransform::translation(box.getPosition()));
}

} // namespace q51
