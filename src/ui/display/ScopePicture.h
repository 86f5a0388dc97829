#pragma once

#include <optional>
#include <span>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

namespace q51
{

// What one scope frame draws, below its silence hint: an optional ground over the whole clip,
// three grid lines and the trace, a soft wide stroke under a narrow one.
struct ScopePicture
{
    juce::Rectangle<float> area;
    std::optional<juce::Colour> ground;
    std::vector<juce::Point<float>> trace; // in the area's coordinates, left to right; may be empty

    // The picture of `samples` (from the trigger on) in `area`.
    static ScopePicture of(juce::Rectangle<float> area, std::span<const float> samples, bool wide,
                           std::optional<juce::Colour> ground);

    // Writes the pixels itself where it can (JUCE's software renderer, upright at an even scale,
    // clipped to whole rectangles, into an ARGB or RGB image); false, drawing nothing, where it
    // can't. Cheaper than JUCE's paths, which build and fill an edge table for each stroke; the
    // pixels come within a few levels of theirs (see TraceStroke).
    bool drawOnDevice(juce::Graphics& g) const;
    // The same picture through JUCE's own path filling, in any context.
    void drawWithPaths(juce::Graphics& g) const;
    void draw(juce::Graphics& g) const
    {
        if (!drawOnDevice(g)) drawWithPaths(g);
    }

    static constexpr float glowWidth = 3.0f, lineWidth = 1.2f, gridWidth = 0.5f;
};

} // namespace q51
