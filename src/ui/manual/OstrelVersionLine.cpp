/*
 * Draws the manual's closing line: this instance's plate, then the version and build text, in a
 * small kerned monospaced font. text() builds its string on the first call, and every instance
 * shares it. heightForWidth() reports the same top pad plus one font line that paint() draws
 * under, so the layout reserves exactly the space the drawing uses.
 */
#include "ui/manual/OstrelVersionLine.h"

#include "ui/manual/OstrelManualShade.h"
#include "ui/support/BuildInfo.h"
#include "ui/support/PanelFonts.h"

namespace q51
{
namespace
{
constexpr float padTop = 6.0f;
const juce::String dot = juce::String::fromUTF8(" \xC2\xB7 ");

juce::Font lineFont()
{
    return withKerning(PanelFonts::mono(9.0f, FontWeight::medium), 1.5f);
}

juce::String known(const char* part)
{
    // A null part reads as empty, so it falls to "?" below, the same as a blank one.
    const juce::String s = juce::String::fromUTF8(part != nullptr ? part : "");
    return s.trim().isEmpty() ? juce::String("?") : s;
}
} // namespace

OstrelVersionLine::OstrelVersionLine(juce::String plate) : plate_(std::move(plate))
{
    setComponentID("version-line");
    // The accessible title joins the plate with a comma instead of the painted dot and lowercases
    // the version text.
    setTitle(plate_ + ", " + text().toLowerCase());
}

const juce::String& OstrelVersionLine::text()
{
    static const juce::String line =
        "VERSION " + known(buildinfo::version()) + dot + "BUILD " + known(buildinfo::number());
    return line;
}

juce::String OstrelVersionLine::shown() const
{
    return plate_ + dot + text();
}

int OstrelVersionLine::heightForWidth(int) const
{
    return static_cast<int>(std::ceil(padTop + lineFont().getHeight()));
}

void OstrelVersionLine::paint(juce::Graphics& g)
{
    g.setColour(OstrelManualShade::dim().withAlpha(0.75f));
    g.setFont(lineFont());
    g.drawText(shown(), getLocalBounds().toFloat().withTrimmedTop(padTop), juce::Justification::centredTop,
               true);
}

} // namespace q51
