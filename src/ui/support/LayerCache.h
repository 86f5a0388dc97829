#pragma once

#include <any>
#include <cstdint>
#include <optional>
#include <type_traits>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

namespace q51
{

// One drawn layer kept as an image on the device's own pixel grid, so that what does not change is
// drawn once and then only copied. Any scale works (0.9, 1.25, 1.5 …): the image is drawn with the
// device's scale and sub-pixel offset and copied onto whole pixels, so the copy is the picture
// drawing afresh would give, as sharp. The layer is drawn from a look: a value holding what the
// picture shows (a text, a lamp, a value, the face it stands on), compared whole with ==, and handed
// to the paint, which takes what changes from it alone. An input the paint reads is then in the key
// by being read, and no key is folded by hand beside the paint. The layer is drawn again when the
// look, its area or its place on the pixel grid (a move by whole pixels keeps it) changes, or after
// invalidate(). Contexts that are not JUCE's software renderer, and rotated or mirrored ones, are
// drawn into directly. Main thread only.
class LayerCache
{
public:
    // Draws into `area` (the caller's coordinates, whole points) what `paint(g, look)` draws there,
    // from the image while it was drawn from an equal look. `Look` is any copyable value with ==.
    template <typename Look, typename Paint>
    void draw(juce::Graphics& g, juce::Rectangle<int> area, const Look& look, Paint&& paint)
    {
        static_assert(std::is_invocable_v<Paint&, juce::Graphics&, const Look&>,
                      "the paint takes the look it is drawn from");
        if (area.isEmpty()) return;
        const auto placement = directDepth_ > 0 ? std::nullopt : placementOf(g, area);
        if (!placement)
        {
            paint(g, look);
            return;
        }
        const auto* drawn = std::any_cast<Look>(&drawn_);
        if (drawn == nullptr || !(*drawn == look) || !matches(*placement))
        {
            {
                juce::Graphics layer(prepare(*placement));
                layer.addTransform(placement_.toImage);
                paint(layer, look);
            }
            drawn_ = look;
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
    bool matches(const Placement& placement) const;
    juce::Image& prepare(const Placement& placement);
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
    std::any drawn_; // the look the image was drawn from
};

} // namespace q51
