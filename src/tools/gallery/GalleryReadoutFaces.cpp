// A page for choosing the readouts' monospaced face: the faces installed on this machine side by
// side, each drawing the readouts that are hard to tell apart ("00" and "88", "30" and "38") at the
// sizes the panel uses, painted at 1× as a 1× screen shows them.
#include <map>
#include <string>

#include "Gallery.h"
#include "ui/support/Palette.h"
#include "ui/support/PanelFonts.h"

namespace q51::gallery
{
namespace
{

struct Candidate
{
    const char* name;
    const char* file; // empty: the panel's own mono face
};

constexpr Candidate candidates[] = {
    {"PANEL (EMBEDDED)", ""},
    {"JETBRAINS MONO", "/usr/share/fonts/truetype/jetbrains-mono/JetBrainsMono-Regular.ttf"},
    {"DEJAVU SANS MONO", "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"},
    {"LIBERATION MONO", "/usr/share/fonts/truetype/liberation/LiberationMono-Regular.ttf"},
    {"NOTO MONO", "/usr/share/fonts/truetype/noto/NotoMono-Regular.ttf"},
    {"NOTO SANS MONO", "/usr/share/fonts/truetype/noto/NotoSansMono-Regular.ttf"},
    {"HACK", "/usr/share/fonts/truetype/hack/Hack-Regular.ttf"},
};

juce::Font faceAt(const Candidate& c, float points)
{
    if (*c.file == '\0') return PanelFonts::mono(points);
    static std::map<std::string, juce::Typeface::Ptr> loaded;
    auto& face = loaded[c.file];
    if (face == nullptr)
    {
        juce::MemoryBlock bytes;
        if (!juce::File(c.file).loadFileAsData(bytes)) return {};
        face = juce::Typeface::createSystemTypefaceFor(bytes.getData(), bytes.getSize());
    }
    return juce::Font(face).withPointHeight(points);
}

void paintFaces(juce::Graphics& g, juce::Rectangle<float> area)
{
    g.fillAll(Palette::background());
    const auto names = PanelFonts::condensed(10.0f, FontWeight::semibold);
    float y = 8.0f;
    for (const auto& c : candidates)
    {
        if (*c.file != '\0' && !juce::File(c.file).existsAsFile()) continue;
        g.setColour(Palette::label());
        g.setFont(names);
        g.drawText(c.name, juce::Rectangle<float>(10.0f, y, 130.0f, 14.0f), juce::Justification::centredLeft);
        float x = 140.0f;
        for (const float points : {8.0f, 9.0f, 10.0f})
        {
            const auto font = faceAt(c, points);
            g.setFont(font);
            g.setColour(Palette::accentSoft());
            g.drawText("00 08 30 38 80 88 100", juce::Rectangle<float>(x, y, 150.0f, 14.0f),
                       juce::Justification::centredLeft);
            x += 160.0f;
        }
        y += 22.0f;
    }

    // The 9-point row of each face as 1× pixels, magnified four times so each pixel shows.
    juce::Image pixels(juce::Image::RGB, 140, 22 * static_cast<int>(std::size(candidates)), true);
    {
        juce::Graphics p(pixels);
        p.fillAll(Palette::background());
        float row = 4.0f;
        for (const auto& c : candidates)
        {
            if (*c.file != '\0' && !juce::File(c.file).existsAsFile()) continue;
            p.setFont(faceAt(c, 9.0f));
            p.setColour(Palette::accentSoft());
            p.drawText("00 08 30 38 88", juce::Rectangle<float>(4.0f, row, 130.0f, 14.0f),
                       juce::Justification::centredLeft);
            row += 18.0f;
        }
    }
    g.setImageResamplingQuality(juce::Graphics::lowResamplingQuality);
    g.drawImageTransformed(pixels, juce::AffineTransform::scale(4.0f).translated(10.0f, y + 6.0f));
    juce::ignoreUnused(area);
}

const bool registered = addGalleryPages({
    {"readout-faces", 620, 560, [](GalleryContext&) { return paintedBy(paintFaces); }, 1.0f},
});

} // namespace
} // namespace q51::gallery
