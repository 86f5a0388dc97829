/*
 * Makes the panel's fonts from typefaces embedded in the binary: condensed and plain Roboto in
 * three cuts each, and JetBrains Mono in five. Each face has a DejaVu Sans fallback behind it and
 * is built once, on first use, in a function-local static, so later calls only size the shared
 * typeface. The five weights map onto whichever cuts a family has. withKerning turns a kerning
 * given in points into JUCE's height-relative factor.
 */
#include "ui/PanelFonts.h"

#include <Q51Resources.h>

#include "ui/PanelTypeface.h"

namespace q51
{
namespace
{

// Pairs resource bytes with their length; the resource sizes come as int and are widened to size_t
// here.
FontFile file(const char* data, int size)
{
    return {data, static_cast<std::size_t>(size)};
}

// A face of the panel with DejaVu Sans behind it for the characters it lacks (the sharp sign,
// arrows, box and math symbols); light weights take the book cut, heavier ones the bold.
juce::Typeface::Ptr embedded(const char* data, int size, FontWeight weight, PanelTypeface::Width width)
{
    using namespace Q51Resources;
    // Semibold and above count as heavy. For example, the condensed medium cut is created as
    // semibold, so it gets the bold DejaVu behind it, while the mono medium cut is created as
    // medium and gets the book one.
    const bool heavy = weight >= FontWeight::semibold;
    const auto fallback =
        heavy ? file(DejaVuSansBold_ttf, DejaVuSansBold_ttfSize) : file(DejaVuSans_ttf, DejaVuSans_ttfSize);
    // Typeface::Ptr is reference-counted, so it takes over the new object and frees it when the
    // last pointer to it goes.
    return new PanelTypeface(file(data, size), fallback, width);
}

constexpr auto condensedWidth = PanelTypeface::Width::condensed;
constexpr auto monoWidth = PanelTypeface::Width::monospaced;
constexpr auto plainWidth = PanelTypeface::Width::normal;

juce::Font sized(const juce::Typeface::Ptr& face, float points)
{
    // withPointHeight sets the size in points rather than in JUCE's default height units.
    return juce::Font(face).withPointHeight(points);
}

} // namespace

juce::Font PanelFonts::condensed(float points, FontWeight weight)
{
    using namespace Q51Resources;
    // These statics are built on the first call only; C++ initialises each of them once even if
    // first calls overlap. All three faces load on that first call, whatever weight is asked for.
    static const auto regular = embedded(RobotoCondensedRegular_ttf, RobotoCondensedRegular_ttfSize,
                                         FontWeight::regular, condensedWidth);
    static const auto medium = embedded(RobotoCondensedMedium_ttf, RobotoCondensedMedium_ttfSize,
                                        FontWeight::semibold, condensedWidth);
    static const auto bold =
        embedded(RobotoCondensedBold_ttf, RobotoCondensedBold_ttfSize, FontWeight::bold, condensedWidth);
    switch (weight)
    {
    case FontWeight::regular:
        return sized(regular, points);
    // Medium has no cut of its own here and shares semibold's. Bold and heavy fall through to the
    // bold cut after the switch, as would any value outside the enumerators.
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
    static const auto regular =
        embedded(JetBrainsMonoRegular_ttf, JetBrainsMonoRegular_ttfSize, FontWeight::regular, monoWidth);
    static const auto medium =
        embedded(JetBrainsMonoMedium_ttf, JetBrainsMonoMedium_ttfSize, FontWeight::medium, monoWidth);
    static const auto semibold =
        embedded(JetBrainsMonoSemiBold_ttf, JetBrainsMonoSemiBold_ttfSize, FontWeight::semibold, monoWidth);
    static const auto bold =
        embedded(JetBrainsMonoBold_ttf, JetBrainsMonoBold_ttfSize, FontWeight::bold, monoWidth);
    static const auto heavy =
        embedded(JetBrainsMonoExtraBold_ttf, JetBrainsMonoExtraBold_ttfSize, FontWeight::heavy, monoWidth);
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
    // Heavy falls through to the extra-bold file after the switch; mono has a separate cut for
    // each of the other weights.
    case FontWeight::heavy:
        break;
    }
    return sized(heavy, points);
}

juce::Font PanelFonts::plain(float points, FontWeight weight)
{
    using namespace Q51Resources;
    static const auto regular =
        embedded(RobotoRegular_ttf, RobotoRegular_ttfSize, FontWeight::regular, plainWidth);
    static const auto medium =
        embedded(RobotoMedium_ttf, RobotoMedium_ttfSize, FontWeight::semibold, plainWidth);
    static const auto bold = embedded(RobotoBold_ttf, RobotoBold_ttfSize, FontWeight::bold, plainWidth);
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
    // A zero height would divide by zero, so it gets no extra kerning. For example, 1.1 points on
    // a font 22 units high gives a factor of 0.05.
    return font.withExtraKerningFactor(height > 0.0f ? points / height : 0.0f);
}

} // namespace q51
