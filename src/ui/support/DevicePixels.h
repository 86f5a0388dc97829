#pragma once

#include <optional>

#include <juce_graphics/juce_graphics.h>

namespace q51
{

// The pixels under a Graphics context when it is JUCE's software renderer, for views that write
// pixels themselves (a cached layer's copy, the scope's trace): the image it draws into, the map
// from the context's coordinates to that image's pixels, and its clip. Valid until the context's
// state changes. Main thread only.
struct DevicePixels
{
    juce::Image image;
    juce::AffineTransform transform;
    // The clip in the image's pixels; null when it is not a list of whole rectangles (a path's).
    const juce::RectangleList<int>* clip = nullptr;
    bool nothingShows = false; // the clip is empty

    // Whether the map only scales (by a positive factor) and shifts, so that rectangles stay upright.
    bool upright() const
    {
        return transform.mat01 == 0.0f && transform.mat10 == 0.0f && transform.mat00 > 0.0f &&
               transform.mat11 > 0.0f;
    }
};

// None for any other context.
std::optional<DevicePixels> devicePixels(juce::Graphics& g);

} // namespace q51
