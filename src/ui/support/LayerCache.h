#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

namespace q51
{

// One drawn layer kept as an image on the device's own pixel grid, so that what does not change is
// drawn once and then only copied. Any scale works (0.9, 1.25, 1.5 …): the image is drawn with the
// device's scale and sub-pixel offset and copied onto whole pixels, so the copy is the picture
// drawing afresh would give, as sharp. The layer is drawn again when its area, its place on the
// pixel grid (a move by whole pixels keeps it) or the caller's `state` (whatever the drawing depends
// on, hashed) changes, or after invalidate(). Contexts that are not JUCE's software renderer, and
// rotated or mirrored ones, are drawn into directly. Main thread only.
class LayerCache
{
public:
    // Draws into `area` (the caller's coordinates, whole points) what `paint` draws there, from the
    // image when it is still good.
    template <typename Paint>
    void draw(juce::Graphics& g, juce::Rectangle<int> area, std::uint64_t state, Paint&& paint)
    {
        if (area.isEmpty()) return;
        const auto placement = directDepth_ > 0 ? std::nullopt : placementOf(g, area);
        if (!placement)
        {
            paint(g);
            return;
        }
        if (!matches(*placement, state))
        {
            {
                juce::Graphics layer(prepare(*placement, state));
                layer.addTransform(placement_.toImage);
                paint(layer);
            }
            findRuns();
        }
        blit(g, *placement);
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
    // The map from the caller's coordinates to the device's pixels, when `g` is a software
    // renderer; none for any other context.
    static std::optional<juce::AffineTransform> deviceTransform(juce::Graphics& g);

    // Where a layer lands on the device: the whole pixels that cover its area, and the maps from the
    // caller's coordinates to the device and into an image of those pixels.
    struct Placement
    {
        juce::Rectangle<int> area;
        juce::AffineTransform device;
        juce::Rectangle<int> pixels;
        juce::AffineTransform toImage;
    };
    static std::optional<Placement> placementOf(juce::Graphics& g, juce::Rectangle<int> area);
    bool matches(const Placement& placement, std::uint64_t state) const;
    juce::Image& prepare(const Placement& placement, std::uint64_t state);
    void blit(juce::Graphics& g, const Placement& placement) const;
    // The copy by runs, when `g` renders into memory under a clip of whole rectangles; false
    // when it can't (JUCE's own copy does).
    bool copyByRuns(juce::Graphics& g, const Placement& placement) const;
    void findRuns();
    // Asks the cache for the pixels a row's copy will write between the layer's columns `left` and
    // `right` (`target` at column `left`), and the layer's own pixels it reads (all but
    // the filled stretches), so that the copy does not wait on memory row after row.
    void prefetchRow(std::uint8_t* target, int targetStride, const std::uint8_t* source, int row, int left,
                     int right) const;

    // The image's rows as runs of clear pixels (skipped by the copy), opaque ones (copied) and
    // translucent ones (blended, as JUCE blends them): most of a layer is clear or opaque. Short
    // opaque runs and short clear gaps join the translucent runs around them, as blending leaves
    // the same pixels (an opaque pixel replaces, a clear one changes nothing) in fewer, longer runs.
    // Long stretches of one opaque colour (a plate's flat face) are filled rather than copied, which
    // leaves the layer's image unread.
    enum class RunKind : std::uint8_t
    {
        clear,
        opaque,
        translucent,
        solid,
    };
    struct Run
    {
        int start, end;
        RunKind kind;
        juce::PixelARGB colour{}; // a solid run's
    };
    void addOpaqueRun(const juce::PixelARGB* row, int start, int end);
    std::vector<Run> runs_;
    std::vector<std::size_t> rowRuns_; // the first run of each row, and the end of the last

    static inline int directDepth_ = 0;

    juce::Image image_;
    Placement placement_;
    std::uint64_t state_ = 0;
};

// Folds values into a layer's state key.
constexpr std::uint64_t layerState(std::uint64_t seed, std::uint64_t value)
{
    return (seed ^ value) * 0x100000001b3ull + 0x9e3779b97f4a7c15ull;
}

} // namespace q51
