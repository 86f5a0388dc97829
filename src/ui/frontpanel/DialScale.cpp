/*
 * Paints a dial's printed scale into `area`: the tick end points come from junoMaths::dialTicks as
 * offsets from the area's top-left and are stroked as one path, then the numerals 0, 5 and 10 are
 * drawn at the centres dialNumeralCentre gives. numeralFont is shared by the painter and
 * dialNumeralReach, so the room callers leave always matches the font that is drawn.
 */
#include "ui/frontpanel/DialScale.h"

#include "ui/support/JunoWidgetMaths.h"
#include "ui/support/Palette.h"
#include "ui/support/PanelFonts.h"

namespace q51
{

namespace
{
juce::Font numeralFont()
{
    return PanelFonts::condensed(7.0f, FontWeight::semibold);
}
} // namespace

float dialNumeralReach()
{
    // The 5 pt the numerals' centres stand out from the scale, plus half the numeral font's
    // height, reaches their outer edge.
    return 5.0f + numeralFont().getHeight() / 2.0f;
}

void paintDialScale(juce::Graphics& g, juce::Rectangle<float> area)
{
    const float x0 = area.getX(), y0 = area.getY();
    const auto ticks = junoMaths::dialTicks(area.getWidth(), area.getHeight());
    juce::Path path;
    // Every tick is a separate sub-path of one path, so all are stroked together in a single
    // 1-pixel call.
    for (const auto& t : ticks)
    {
        path.startNewSubPath(x0 + static_cast<float>(t.innerX), y0 + static_cast<float>(t.innerY));
        path.lineTo(x0 + static_cast<float>(t.outerX), y0 + static_cast<float>(t.outerY));
    }
    g.setColour(Palette::tick());
    g.strokePath(path, juce::PathStrokeType(1.0f));

    g.setColour(Palette::dim());
    g.setFont(numeralFont());
    for (int i : {0, 5, 10})
    {
        const auto c = junoMaths::dialNumeralCentre(i, area.getWidth(), area.getHeight());
        // A fixed 16 × 10 box centred on each numeral point; text too wide for it is not
        // ellipsised.
        const auto box = juce::Rectangle<float>(16.0f, 10.0f)
                             .withCentre({x0 + static_cast<float>(c[0]), y0 + static_cast<float>(c[1])});
        g.drawText(juce::String(i), box, juce::Justification::centred, false);
    }
}

} // namespace q51
