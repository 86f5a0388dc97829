#pragma once

#include <cmath>
#include <cstdint>

#include <juce_gui_basics/juce_gui_basics.h>

namespace q51
{

// One drawn layer kept as an image at the device's pixel scale, so that what does not change is
// drawn once and then only copied. At a scale that is not a whole number it draws directly. The layer is
// drawn again when its area, the scale or the caller's `state` (whatever the drawing depends on, hashed)
// changes, or after invalidate(). Main thread only.
class LayerCache
{
public:
    // Draws into `area` (the caller's coordinates, whole points) what `paint` draws there, from the
    // image when it is still good.
    template <typename Paint>
    void draw(juce::Graphics& g, juce::Rectangle<int> area, std::uint64_t state, Paint&& paint)
    {
        if (area.isEmpty()) return;
        const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
        if (directDepth_ > 0 || !onWholePixels(scale))
        {
            paint(g);
            return;
        }
        if (!matches(area, scale, state))
        {
            juce::Graphics layer(prepare(area, scale, state));
            layer.addTransform(juce::AffineTransform::translation(static_cast<float>(-area.getX()),
                                                                  static_cast<float>(-area.getY()))
                                   .scaled(scale));
            paint(layer);
        }
        blit(g);
    }

    void invalidate() { image_ = {}; }

    // While one lives, every layer draws straight into the caller's context (a renderer that
    // reads what is drawn, as a test's census of printed words does).
    class ScopedDirectDrawing
    {
    public:
        ScopedDirectDrawing() { ++directDepth_; }
        ~ScopedDirectDrawing() { --directDepth_; }
        ScopedDirectDrawing(const ScopedDirectDrawing&) = delete;
        ScopedDirectDrawing& operator=(const ScopedDirectDrawing&) = delete;
    };

private:
    // Whole points land on whole pixels only at a whole scale: at any other the copy would be
    // resampled and look softer than drawing afresh.
    static bool onWholePixels(float scale)
    {
        return scale >= 1.0f && std::abs(scale - std::round(scale)) < 1.0e-4f;
    }
    bool matches(juce::Rectangle<int> area, float scale, std::uint64_t state) const;
    juce::Image& prepare(juce::Rectangle<int> area, float scale, std::uint64_t state);
    void blit(juce::Graphics& g) const;

    static inline int directDepth_ = 0;

    juce::Image image_;
    juce::Rectangle<int> area_;
    float scale_ = 0.0f;
    std::uint64_t state_ = 0;
};

// Folds values into a layer's state key.
constexpr std::uint64_t layerState(std::uint64_t seed, std::uint64_t value)
{
    return (seed ^ value) * 0x100000001b3ull + 0x9e3779b97f4a7c15ull;
}

} // namespace q51
