// Pages of the drawing ground: the palette's swatches and the panel's three font families.
#include "Gallery.h"
#include "ui/support/Palette.h"
#include "ui/support/PanelFonts.h"

namespace q51::gallery
{
namespace
{

struct Swatch
{
    const char* name;
    const juce::Colour& (*colour)();
};

void paintSwatches(juce::Graphics& g, juce::Rectangle<float> area)
{
    const Swatch swatches[] = {
        {"background", Palette::background},
        {"slate", Palette::slate},
        {"sectionFill", Palette::sectionFill},
        {"sectionEdge", Palette::sectionEdge},
        {"graphite", Palette::graphite},
        {"bright", Palette::bright},
        {"silver", Palette::silver},
        {"label", Palette::label},
        {"steel", Palette::steel},
        {"dim", Palette::dim},
        {"accent", Palette::accent},
        {"accentSoft", Palette::accentSoft},
        {"litText", Palette::litText},
        {"brass", Palette::brass},
        {"brassText", Palette::brassText},
        {"displayFill", Palette::displayFill},
        {"displayEdge", Palette::displayEdge},
        {"red", Palette::red},
        {"carbon", Palette::carbon},
        {"chipEdge", Palette::chipEdge},
        {"chipFill", Palette::chipFill},
        {"track", Palette::track},
        {"tick", Palette::tick},
        {"capTop", Palette::capTop},
        {"capMid", Palette::capMid},
        {"capLow", Palette::capLow},
        {"capEdge", Palette::capEdge},
        {"cream", Palette::cream},
        {"creamShade", Palette::creamShade},
        {"peach", Palette::peach},
        {"peachShade", Palette::peachShade},
        {"ebony", Palette::ebony},
        {"ebonyShade", Palette::ebonyShade},
        {"paper", Palette::paper},
        {"paperInk", Palette::paperInk},
        {"paperAccent", Palette::paperAccent},
        {"paperRule", Palette::paperRule},
        {"paperRule2", Palette::paperRule2},
    };
    g.fillAll(juce::Colours::grey);
    const float w = area.getWidth() / 6.0f, h = 40.0f;
    int i = 0;
    for (const auto& s : swatches)
    {
        const juce::Rectangle<float> cell(static_cast<float>(i % 6) * w, static_cast<float>(i / 6) * h, w, h);
        g.setColour(s.colour());
        g.fillRect(cell.reduced(2.0f));
        g.setColour(s.colour().getPerceivedBrightness() > 0.5f ? juce::Colours::black : juce::Colours::white);
        g.setFont(PanelFonts::mono(9));
        g.drawText(s.name, cell.reduced(6.0f), juce::Justification::bottomLeft);
        ++i;
    }
}

void paintFonts(juce::Graphics& g, juce::Rectangle<float> area)
{
    g.fillAll(Palette::background());
    float y = 10.0f;
    const auto line = [&](const juce::Font& font, const juce::String& text)
    {
        g.setFont(font);
        g.setColour(Palette::label());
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

const bool registered = addGalleryPages({
    {"palette", 660, 280, [](GalleryContext&) { return paintedBy(paintSwatches); }},
    {"fonts", 520, 260, [](GalleryContext&) { return paintedBy(paintFonts); }},
});

} // namespace
} // namespace q51::gallery
