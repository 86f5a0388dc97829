#include "ui/PanelFonts.h"

#include <Q51Resources.h>

namespace q51
{
namespace
{

juce::Typeface::Ptr embedded(const char* data, int size)
{
    return juce::Typeface::createSystemTypefaceFor(data, static_cast<size_t>(size));
}

juce::Font sized(const juce::Typeface::Ptr& face, float points)
{
    return juce::Font(face).withPointHeight(points);
}

} // namespace

juce::Font PanelFonts::condensed(float points, FontWeight weight)
{
    using namespace Q51Resources;
    static const auto regular = embedded(RobotoCondensedRegular_ttf, RobotoCondensedRegular_ttfSize);
    static const auto medium = embedded(RobotoCondensedMedium_ttf, RobotoCondensedMedium_ttfSize);
    static const auto bold = embedded(RobotoCondensedBold_ttf, RobotoCondensedBold_ttfSize);
    switch (weight)
    {
    case FontWeight::regular:
        return sized(regular, points);
    case FontWeight::medium:
    case FontWeight::semibold:
        return sized(medium, points);
    case FontWeight::bold:
    case FontWeight::heavy:
        break;
    }
    return sized(bold, points);
}

juce::Font PanelFonts::mono(float points, FontWeight weight)
{
    using namespace Q51Resources;
    static const auto regular = embedded(JetBrainsMonoRegular_ttf, JetBrainsMonoRegular_ttfSize);
    static const auto medium = embedded(JetBrainsMonoMedium_ttf, JetBrainsMonoMedium_ttfSize);
    static const auto semibold = embedded(JetBrainsMonoSemiBold_ttf, JetBrainsMonoSemiBold_ttfSize);
    static const auto bold = embedded(JetBrainsMonoBold_ttf, JetBrainsMonoBold_ttfSize);
    static const auto heavy = embedded(JetBrainsMonoExtraBold_ttf, JetBrainsMonoExtraBold_ttfSize);
    switch (weight)
    {
    case FontWeight::regular:
        return sized(regular, points);
    case FontWeight::medium:
        return sized(medium, points);
    case FontWeight::semibold:
        return sized(semibold, points);
    case FontWeight::bold:
        return sized(bold, points);
    case FontWeight::heavy:
        break;
    }
    return sized(heavy, points);
}

juce::Font PanelFonts::plain(float points, FontWeight weight)
{
    using namespace Q51Resources;
    static const auto regular = embedded(RobotoRegular_ttf, RobotoRegular_ttfSize);
    static const auto medium = embedded(RobotoMedium_ttf, RobotoMedium_ttfSize);
    static const auto bold = embedded(RobotoBold_ttf, RobotoBold_ttfSize);
    switch (weight)
    {
    case FontWeight::regular:
        return sized(regular, points);
    case FontWeight::medium:
    case FontWeight::semibold:
        return sized(medium, points);
    case FontWeight::bold:
    case FontWeight::heavy:
        break;
    }
    return sized(bold, points);
}

juce::Font withKerning(juce::Font font, float points)
{
    // JUCE's kerning is a fraction of the font's height.
    const auto height = font.getHeight();
    return font.withExtraKerningFactor(height > 0.0f ? points / height : 0.0f);
}

} // namespace q51
