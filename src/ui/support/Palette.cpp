#include "ui/support/Palette.h"

namespace q51
{

juce::Colour makeColor(double red, double green, double blue)
{
    return juce::Colour::fromFloatRGBA(static_cast<float>(red), static_cast<float>(green),
                                       static_cast<float>(blue), 1.0f);
}

namespace
{
// One constant per entry (the index keeps entries of equal value apart), built on first use.
template <int Index, int Red, int Green, int Blue> const juce::Colour& entry()
{
    static const juce::Colour colour = makeColor(Red / 255.0, Green / 255.0, Blue / 255.0);
    return colour;
}
} // namespace

const juce::Colour& Palette::background()
{
    return entry<0, 19, 20, 23>();
}
const juce::Colour& Palette::slate()
{
    return entry<1, 51, 55, 62>();
}
const juce::Colour& Palette::sectionFill()
{
    return entry<2, 30, 33, 38>();
}
const juce::Colour& Palette::sectionEdge()
{
    return entry<3, 51, 55, 62>();
}
const juce::Colour& Palette::graphite()
{
    return entry<4, 51, 54, 60>();
}
const juce::Colour& Palette::bright()
{
    return entry<5, 242, 243, 245>();
}
const juce::Colour& Palette::silver()
{
    return entry<6, 200, 205, 212>();
}
const juce::Colour& Palette::label()
{
    return entry<7, 154, 161, 171>();
}
const juce::Colour& Palette::steel()
{
    return entry<8, 109, 116, 128>();
}
const juce::Colour& Palette::dim()
{
    return entry<9, 86, 93, 104>();
}
const juce::Colour& Palette::accent()
{
    return entry<10, 255, 107, 44>();
}
const juce::Colour& Palette::accentSoft()
{
    return entry<11, 255, 139, 82>();
}
const juce::Colour& Palette::litText()
{
    return entry<12, 23, 24, 26>();
}
const juce::Colour& Palette::brass()
{
    return entry<13, 209, 164, 77>();
}
const juce::Colour& Palette::brassText()
{
    return entry<14, 23, 24, 26>();
}
const juce::Colour& Palette::displayFill()
{
    return entry<15, 21, 6, 6>();
}
const juce::Colour& Palette::displayEdge()
{
    return entry<16, 44, 16, 16>();
}
const juce::Colour& Palette::red()
{
    return entry<17, 255, 59, 47>();
}
const juce::Colour& Palette::carbon()
{
    return entry<18, 35, 37, 41>();
}
const juce::Colour& Palette::chipEdge()
{
    return entry<19, 52, 55, 61>();
}
const juce::Colour& Palette::chipFill()
{
    return entry<20, 32, 34, 38>();
}
const juce::Colour& Palette::track()
{
    return entry<21, 8, 9, 10>();
}
const juce::Colour& Palette::tick()
{
    return entry<22, 61, 64, 70>();
}
const juce::Colour& Palette::capTop()
{
    return entry<23, 83, 87, 95>();
}
const juce::Colour& Palette::capMid()
{
    return entry<24, 43, 45, 50>();
}
const juce::Colour& Palette::capLow()
{
    return entry<25, 30, 32, 35>();
}
const juce::Colour& Palette::capEdge()
{
    return entry<26, 10, 10, 11>();
}
const juce::Colour& Palette::cream()
{
    return entry<27, 246, 245, 242>();
}
const juce::Colour& Palette::creamShade()
{
    return entry<28, 222, 220, 214>();
}
const juce::Colour& Palette::peach()
{
    return entry<29, 255, 211, 184>();
}
const juce::Colour& Palette::peachShade()
{
    return entry<30, 255, 185, 140>();
}
const juce::Colour& Palette::ebony()
{
    return entry<31, 46, 49, 54>();
}
const juce::Colour& Palette::ebonyShade()
{
    return entry<32, 23, 24, 27>();
}
const juce::Colour& Palette::paper()
{
    return entry<33, 245, 242, 236>();
}
const juce::Colour& Palette::paperInk()
{
    return entry<34, 28, 29, 32>();
}
const juce::Colour& Palette::paperAccent()
{
    return entry<35, 180, 71, 14>();
}
const juce::Colour& Palette::paperRule()
{
    return entry<36, 220, 214, 202>();
}
const juce::Colour& Palette::paperRule2()
{
    return entry<37, 220, 214, 202>();
}

} // namespace q51
