#include "ui/support/PanelFonts.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <vector>

#include <Q51Resources.h>

#include "ui/support/PanelTypeface.h"

namespace q51
{
namespace
{

FontFile file(const char* data, int size)
{
    return {data, static_cast<std::size_t>(size)};
}

// A face of the panel with DejaVu Sans behind it for the characters it lacks (the sharp sign,
// arrows, box and math symbols); light weights take the book cut, heavier ones the bold.
juce::Typeface::Ptr embedded(const char* data, int size, FontWeight weight, PanelTypeface::Width width)
{
    using namespace Q51Resources;
    const bool heavy = weight >= FontWeight::semibold;
    const auto fallback =
        heavy ? file(DejaVuSansBold_ttf, DejaVuSansBold_ttfSize) : file(DejaVuSans_ttf, DejaVuSans_ttfSize);
    return new PanelTypeface(file(data, size), fallback, width);
}

juce::Font sized(const juce::Typeface::Ptr& face, float points)
{
    return juce::Font(face).withPointHeight(points);
}

// One embedded face and the weight it is cut for (that weight picks its fallback cut).
struct FaceFile
{
    const char* data;
    int size;
    FontWeight weight;
};

constexpr std::size_t weightCount = 5;

// A family's faces, loaded together on first use, and which face draws each weight.
class Family
{
public:
    Family(std::initializer_list<FaceFile> files, std::array<std::size_t, weightCount> faceForWeight,
           PanelTypeface::Width width)
        : faceForWeight_(faceForWeight)
    {
        for (const auto& f : files)
            faces_.push_back(embedded(f.data, f.size, f.weight, width));
    }

    juce::Font font(float points, FontWeight weight) const
    {
        const auto w = std::min(static_cast<std::size_t>(weight), weightCount - 1);
        return sized(faces_[faceForWeight_[w]], points);
    }

private:
    std::vector<juce::Typeface::Ptr> faces_;
    std::array<std::size_t, weightCount> faceForWeight_;
};

} // namespace

juce::Font PanelFonts::condensed(float points, FontWeight weight)
{
    using namespace Q51Resources;
    // No SemiBold cut: medium and semibold draw Medium, bold and heavy draw Bold.
    static const Family family(
        {{RobotoCondensedRegular_ttf, RobotoCondensedRegular_ttfSize, FontWeight::regular},
         {RobotoCondensedMedium_ttf, RobotoCondensedMedium_ttfSize, FontWeight::semibold},
         {RobotoCondensedBold_ttf, RobotoCondensedBold_ttfSize, FontWeight::bold}},
        {0, 1, 1, 2, 2}, PanelTypeface::Width::condensed);
    return family.font(points, weight);
}

juce::Font PanelFonts::mono(float points, FontWeight weight)
{
    using namespace Q51Resources;
    // Readouts (regular, medium) in Noto Mono, whose zero is open; the heavier cuts of the titles
    // in JetBrains Mono. Both advance 0.6 em a character.
    static const Family family(
        {{NotoMonoRegular_ttf, NotoMonoRegular_ttfSize, FontWeight::regular},
         {JetBrainsMonoSemiBold_ttf, JetBrainsMonoSemiBold_ttfSize, FontWeight::semibold},
         {JetBrainsMonoBold_ttf, JetBrainsMonoBold_ttfSize, FontWeight::bold},
         {JetBrainsMonoExtraBold_ttf, JetBrainsMonoExtraBold_ttfSize, FontWeight::heavy}},
        {0, 0, 1, 2, 3}, PanelTypeface::Width::monospaced);
    return family.font(points, weight);
}

juce::Font PanelFonts::plain(float points, FontWeight weight)
{
    using namespace Q51Resources;
    // Like the condensed family: medium and semibold draw Medium, bold and heavy draw Bold.
    static const Family family({{RobotoRegular_ttf, RobotoRegular_ttfSize, FontWeight::regular},
                                {RobotoMedium_ttf, RobotoMedium_ttfSize, FontWeight::semibold},
                                {RobotoBold_ttf, RobotoBold_ttfSize, FontWeight::bold}},
                               {0, 1, 1, 2, 2}, PanelTypeface::Width::normal);
    return family.font(points, weight);
}

juce::Font withKerning(juce::Font font, float points)
{
    // JUCE's kerning is a fraction of the font's height.
    const auto height = font.getHeight();
    return font.withExtraKerningFactor(height > 0.0f ? points / height : 0.0f);
}

} // namespace q51
