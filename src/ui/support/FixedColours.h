#pragma once

#include <juce_graphics/juce_graphics.h>

namespace q51
{

// The views' fixed colours outside Palette: opaque sRGB values that a view gives itself, each named
// for its role and made once on first use. Together with Palette they are every colour the views
// draw with; a colour given anywhere else in the views fails the build's check
// (scripts/colour-check.sh). Safe from any thread.
struct FixedColours
{
    // Library and save overlays.
    static const juce::Colour& overlayFrameEdge(); // outline of the overlay frames, #2f3238
    static const juce::Colour& libraryRowFill();   // #1e2025 (not Palette::sectionFill, #1e2126)
    static const juce::Colour& libraryRowEdge();   // #2c2f35
    static const juce::Colour& libraryNameInk();   // #eceef1
    static const juce::Colour& scrim();            // behind an overlay, drawn at 85 %
    static const juce::Colour& patchSheetMutedInk();

    // The mini knob's disc, lit from up and left.
    static const juce::Colour& miniKnobLight();
    static const juce::Colour& miniKnobShade();

    // Pattern bar.
    static const juce::Colour& patternNoteFill(); // a step cell holding a note
    static const juce::Colour& patternSlotFill(); // a memory slot holding a pattern

    // Front panel.
    static const juce::Colour& blockRule(); // hairlines of a block, drawn at 50 %
    static const juce::Colour& keyCapTop(); // dark key cap, top of its gradient
    static const juce::Colour& keyCapBottom();
    static const juce::Colour& lampOff(); // an unlit key lamp

    // Playing keyboard, given as fractions.
    static const juce::Colour& keyBrassTint(); // what the scale's keys are tinted towards
    static const juce::Colour& whiteKeyTop();
    static const juce::Colour& whiteKeyBottom();
    static const juce::Colour& whiteKeySoundingTop();
    static const juce::Colour& whiteKeySoundingBottom();
    static const juce::Colour& whiteKeyLabel();
    static const juce::Colour& blackKeyTop();
    static const juce::Colour& blackKeyBottom();
    static const juce::Colour& blackKeySounding();
    static const juce::Colour& keyEdge();
    // `c` moved towards keyBrassTint by `t` (0 … 1), channel by channel; a negative share leaves it.
    static juce::Colour towardBrass(juce::Colour c, double t);

    // Field manual: its neutral shades that are not palette entries, and the figures' key labels.
    static const juce::Colour& manualWell();
    static const juce::Colour& manualBright();
    static const juce::Colour& manualDim();
    static const juce::Colour& manualFaint();
    static const juce::Colour& manualBody();
    static const juce::Colour& figureKeyLabel();
};

} // namespace q51
