// Pages of the drawing ground: the palette's swatches and the panel's three font families.
#include "Gallery.h"
#include "ui/support/Palette.h"
#include "ui/support/PanelFonts.h"

namespace q51::gallery
{
namespace
{

// Lays the palette's entries out in rows of six, each 40 high. Entry i goes to column i % 6 and
// row i / 6, so on the 660-wide page entry 7 sits at x 110, y 40 in a 110-wide cell.
void paintSwatches(juce::Graphics& g, juce::Rectangle<float> area)
{
    // The grey ground shows through as gutters, because each swatch is drawn 2 points inside its
    // cell.
    g.fillAll(juce::Colours::grey);
    const float w = area.getWidth() / 6.0f, h = 40.0f;
    int i = 0;
    for (const auto& s : Palette::entries())
    {
        // Cells are placed from the origin, not from the area's position.
        const juce::Rectangle<float> cell(static_cast<float>(i % 6) * w, static_cast<float>(i / 6) * h, w, h);
        g.setColour(s.colour());
        g.fillRect(cell.reduced(2.0f));
        // Labels are black on swatches brighter than 0.5 and white on darker ones.
        g.setColour(s.colour().getPerceivedBrightness() > 0.5f ? juce::Colours::black : juce::Colours::white);
        g.setFont(PanelFonts::mono(9));
        // The label is built from the name's pointer and length, so the name need not end in a
        // nul.
        g.drawText(juce::String(s.name.data(), s.name.size()), cell.reduced(6.0f),
                   juce::Justification::bottomLeft);
        ++i;
    }
}

void paintFonts(juce::Graphics& g, juce::Rectangle<float> area)
{
    g.fillAll(Palette::background());
    float y = 10.0f;
    // Each line is as tall as its font and moves `y` down by that height plus 6, starting at 10.
    const auto line = [&](const juce::Font& font, const juce::String& text)
    {
        g.setFont(font);
        g.setColour(Palette::label());
        // The text has a 10-point margin on the left and on the right.
        g.drawText(text, area.withY(y).withHeight(font.getHeight()).reduced(10.0f, 0.0f),
                   juce::Justification::left);
        y += font.getHeight() + 6.0f;
    };
    line(PanelFonts::condensed(13, FontWeight::regular), "CONDENSED REGULAR 13 - OSCILLATOR FILTER ENVELOPE");
    line(PanelFonts::condensed(13, FontWeight::semibold),
         "CONDENSED SEMIBOLD 13 - LFO RATE DELAY PWM SUB NOISE");
    line(PanelFonts::condensed(13, FontWeight::bold), "CONDENSED BOLD 13 - CHORUS DELAY GLIDE TILT");
    line(withKerning(PanelFonts::condensed(11, FontWeight::semibold), 1.1f),
         "KERNING 1.1 - HOLD SOLO ARP KEY");
    line(PanelFonts::mono(11, FontWeight::regular), "MONO REGULAR 11 - 0123456789 INIT STRINGS");
    line(PanelFonts::mono(11, FontWeight::semibold), "MONO SEMIBOLD 11 - 0123456789 %02d");
    line(PanelFonts::mono(11, FontWeight::bold), "MONO BOLD 11 - Q-51 SYNTH");
    line(PanelFonts::plain(13, FontWeight::regular), "Plain regular 13 - The field manual's body text.");
    line(PanelFonts::plain(13, FontWeight::bold), "Plain bold 13 - Strong text in the manual.");
}

// `paintedBy` turns each paint function into a page component.
const bool registered = addGalleryPages({
    {"palette", 660, 280, [](GalleryContext&) { return paintedBy(paintSwatches); }},
    {"fonts", 520, 260, [](GalleryContext&) { return paintedBy(paintFonts); }},
});

} // namespace
} // namespace q51::gallery
