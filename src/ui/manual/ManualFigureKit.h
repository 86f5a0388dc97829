#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/support/PanelFonts.h"

// The drawing vocabulary the manual's figures share: fonts with kerning, text that shrinks to a
// floor before it is cut, outlined rounded boxes, glows, the chip and the legend line.
namespace q51::figurekit
{

juce::Font mono(float points, FontWeight weight, float kerning = 0.0f);
juce::Font condensed(float points, FontWeight weight, float kerning = 0.0f);
juce::Font system(float points, FontWeight weight, float kerning = 0.0f);

float textWidth(const juce::Font& font, const juce::String& text);
inline float lineHeight(const juce::Font& font)
{
    return font.getHeight();
}

// Draws `text` on one line in `area`, scaled down as far as `minScale` to fit and then cut with an
// ellipsis. Vertically centred; `justification` places it horizontally.
void drawFitted(juce::Graphics& g, const juce::String& text, juce::Font font, juce::Rectangle<float> area,
                juce::Colour colour, float minScale = 1.0f,
                juce::Justification justification = juce::Justification::centredLeft);

// Fill and 1-pt outline of a rounded box; an outline is drawn inside the box's edge.
void fillRounded(juce::Graphics& g, juce::Rectangle<float> box, float radius, juce::Colour fill);
void outlineRounded(juce::Graphics& g, juce::Rectangle<float> box, float radius, juce::Colour edge);

// A soft glow around a path, like a shadow without offset.
void glow(juce::Graphics& g, const juce::Path& path, juce::Colour colour, float radius);

// The chip: a panel button in small (condensed 10 semibold, kerning 0.6; at least `minWidth` wide;
// 5 above and below the text; outlined in the chip edge on radius 3).
struct Chip
{
    juce::String title;
    juce::Colour text;
    juce::Colour fill;
    float minWidth = 40.0f;
};
Chip figureChip(const juce::String& title, bool lit);
juce::Font chipFont();
float chipHeight();
float chipWidth(const Chip& chip);
void drawChip(juce::Graphics& g, const Chip& chip, juce::Point<float> topLeft, float minScale = 1.0f);

// The legend line: a 6-pt dot and a caption in mono 8 (kerning 0.64), never shrunk.
juce::Font legendFont();
float legendWidth(const juce::String& caption);
float legendHeight();
void drawLegend(juce::Graphics& g, juce::Colour dot, const juce::String& caption, juce::Point<float> topLeft);
// A column of legend lines (spacing 5); returns its height.
float legendColumnHeight(int lines);

} // namespace q51::figurekit
