/*
 * Hands out each fixed colour as a reference to a static juce::Colour that is built the first time
 * its accessor runs. The channel values come as template arguments: bytes takes 0–255 integers and
 * fractions takes 0–1 floats. The leading index gives each accessor its own instantiation, and
 * with it its own static. towardBrass is the only function here that builds a new colour on every
 * call; it blends the colour it is given with keyBrassTint. C++ initialises a function-local
 * static once, even when first calls come at the same time, so the references can be taken from
 * any thread and stay valid for the program's life.
 */
#include "ui/support/FixedColours.h"

namespace q51
{
namespace
{
// One constant per entry (the index keeps entries of equal value apart), built on first use.
template <int Index, int Red, int Green, int Blue> const juce::Colour& bytes()
{
    // fromRGB gives full alpha, so every bytes entry is opaque.
    static const juce::Colour colour = juce::Colour::fromRGB(Red, Green, Blue);
    return colour;
}
// Float non-type template parameters need C++20. As with the integers above, the floats are part
// of what tells one instantiation from another.
template <int Index, float Red, float Green, float Blue> const juce::Colour& fractions()
{
    static const juce::Colour colour = juce::Colour::fromFloatRGBA(Red, Green, Blue, 1.0f);
    return colour;
}
} // namespace

const juce::Colour& FixedColours::overlayFrameEdge()
{
    return bytes<0, 0x2f, 0x32, 0x38>();
}
const juce::Colour& FixedColours::libraryRowFill()
{
    return bytes<1, 0x1e, 0x20, 0x25>();
}
const juce::Colour& FixedColours::libraryRowEdge()
{
    return bytes<2, 0x2c, 0x2f, 0x35>();
}
const juce::Colour& FixedColours::libraryNameInk()
{
    return bytes<3, 0xec, 0xee, 0xf1>();
}
const juce::Colour& FixedColours::scrim()
{
    return bytes<4, 5, 6, 8>();
}
const juce::Colour& FixedColours::patchSheetMutedInk()
{
    return bytes<5, 107, 101, 88>();
}

const juce::Colour& FixedColours::patternNoteFill()
{
    return bytes<6, 36, 38, 44>();
}
const juce::Colour& FixedColours::patternSlotFill()
{
    return bytes<7, 42, 45, 51>();
}

const juce::Colour& FixedColours::blockRule()
{
    return bytes<8, 0x4a, 0x4e, 0x55>();
}
const juce::Colour& FixedColours::keyCapTop()
{
    return bytes<9, 0x2b, 0x2e, 0x34>();
}
const juce::Colour& FixedColours::keyCapBottom()
{
    return bytes<10, 0x1b, 0x1d, 0x21>();
}
const juce::Colour& FixedColours::lampOff()
{
    return bytes<11, 0x3a, 0x16, 0x14>();
}

const juce::Colour& FixedColours::keyBrassTint()
{
    return fractions<12, 0.82f, 0.643f, 0.302f>();
}
const juce::Colour& FixedColours::whiteKeyTop()
{
    return fractions<13, 0.965f, 0.96f, 0.95f>();
}
const juce::Colour& FixedColours::whiteKeyBottom()
{
    return fractions<14, 0.87f, 0.86f, 0.84f>();
}
const juce::Colour& FixedColours::whiteKeySoundingTop()
{
    return fractions<15, 1.0f, 0.83f, 0.72f>();
}
const juce::Colour& FixedColours::whiteKeySoundingBottom()
{
    return fractions<16, 1.0f, 0.73f, 0.55f>();
}
const juce::Colour& FixedColours::whiteKeyLabel()
{
    return fractions<17, 0.48f, 0.51f, 0.55f>();
}
const juce::Colour& FixedColours::blackKeyTop()
{
    return fractions<18, 0.18f, 0.19f, 0.21f>();
}
const juce::Colour& FixedColours::blackKeyBottom()
{
    return fractions<19, 0.09f, 0.094f, 0.106f>();
}
const juce::Colour& FixedColours::blackKeySounding()
{
    return fractions<20, 0.886f, 0.376f, 0.122f>();
}
const juce::Colour& FixedColours::keyEdge()
{
    // greyLevel gives an opaque grey with all three channels equal. Like the others, it is built
    // once and kept.
    static const juce::Colour colour = juce::Colour::greyLevel(0.03f);
    return colour;
}

juce::Colour FixedColours::towardBrass(juce::Colour c, double t)
{
    // A negative t returns c unchanged, alpha included. Any other t blends the two, and the
    // result's alpha is always 1.
    if (t < 0.0) return c;
    const juce::Colour& brass = keyBrassTint();
    const float k = static_cast<float>(t);
    // The blend is linear per channel: a t of 0.5 on a red of 0.2 gives 0.2 × 0.5 + 0.82 × 0.5 =
    // 0.51.
    const auto mix = [k](float a, float b) { return a * (1.0f - k) + b * k; };
    return juce::Colour::fromFloatRGBA(mix(c.getFloatRed(), brass.getFloatRed()),
                                       mix(c.getFloatGreen(), brass.getFloatGreen()),
                                       mix(c.getFloatBlue(), brass.getFloatBlue()), 1.0f);
}

const juce::Colour& FixedColours::manualWell()
{
    return bytes<21, 0x0a, 0x0b, 0x0d>();
}
const juce::Colour& FixedColours::manualBright()
{
    return bytes<22, 0xe9, 0xe6, 0xdf>();
}
const juce::Colour& FixedColours::manualDim()
{
    return bytes<23, 0x8a, 0x8f, 0x97>();
}
const juce::Colour& FixedColours::manualFaint()
{
    return bytes<24, 0x56, 0x5b, 0x63>();
}
const juce::Colour& FixedColours::manualBody()
{
    return bytes<25, 0xa4, 0xa9, 0xb1>();
}
const juce::Colour& FixedColours::figureKeyLabel()
{
    return bytes<26, 0x7a, 0x80, 0x87>();
}

const juce::Colour& FixedColours::miniKnobLight()
{
    return bytes<27, 46, 49, 56>();
}
const juce::Colour& FixedColours::miniKnobShade()
{
    return bytes<28, 25, 27, 31>();
}

} // namespace q51
