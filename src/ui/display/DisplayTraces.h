#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include <juce_gui_basics/juce_gui_basics.h>

namespace q51
{
class ScopeRing;

// The display's four pictures of the sound. Each draws into the area it is given; the paint
// functions serve other views too (the manual's figures, the part face's display). The scope fills
// the clip with `ground` first, when given.
void paintScopeTrace(juce::Graphics& g, juce::Rectangle<float> area, std::span<const float> samples,
                     bool wide, std::optional<juce::Colour> ground = std::nullopt);
// Where the scope's silence hint goes: under the flat line of silence, clear of its glow; empty
// when the area is too low for a line of the hint there.
juce::Rectangle<float> scopeHintBox(juce::Rectangle<float> area);
void paintFilterCurve(juce::Graphics& g, juce::Rectangle<float> area, double freq, double res, int hpf,
                      double env);
void paintEnvelopeShape(juce::Graphics& g, juce::Rectangle<float> area, double a, double d, double s,
                        double r);
void paintEchoTrace(juce::Graphics& g, juce::Rectangle<float> area, double time, double feedback,
                    double level, bool on);

// A live oscilloscope of the engine's output. Given a `ground` it fills its bounds with it and is
// opaque, so that a frame repaints nothing behind it; without one it draws over its parent. While
// it is on screen it takes a snapshot of the ring up to 30 times a second, on the display's frames
// (no timer of its own), and redraws only when
// the trace it would draw differs from the one on screen (silence costs one comparison a frame);
// other repaints reuse the snapshot.
class ScopeTrace final : public juce::Component
{
public:
    static constexpr int bufferLength = 1536; // longer than the widest window
    static constexpr int framesPerSecond = 30;

    ScopeTrace(const ScopeRing& ring, bool wide, std::optional<juce::Colour> ground);
    ~ScopeTrace() override;

    // Takes another form: `wide` and `ground` as at construction.
    void setForm(bool wide, std::optional<juce::Colour> ground);
    bool isRunning() const { return running_; }
    // Copies the newest samples from the ring and keeps them when the trace they draw differs from
    // the last one kept (by an eighth of a point at the current height); true when it does.
    bool takeSnapshot();
    void paint(juce::Graphics& g) override;
    void visibilityChanged() override { followVisibility(); }
    void parentHierarchyChanged() override { followVisibility(); }

private:
    void onFrame();
    void followVisibility();

    // Hears every change that can show or hide the scope: its own visibility, an ancestor's
    // (JUCE tells only the component whose flag changed) and a window coming or going.
    class ShowingWatcher final : public juce::ComponentMovementWatcher
    {
    public:
        explicit ShowingWatcher(ScopeTrace& scope) : juce::ComponentMovementWatcher(&scope), scope_(scope) {}
        using juce::ComponentMovementWatcher::componentMovedOrResized;
        using juce::ComponentMovementWatcher::componentVisibilityChanged;
        void componentMovedOrResized(bool, bool) override {}
        void componentPeerChanged() override { scope_.followVisibility(); }
        void componentVisibilityChanged() override { scope_.followVisibility(); }

    private:
        ScopeTrace& scope_;
    };

    const ScopeRing& ring_;
    bool wide_;
    std::optional<juce::Colour> ground_;
    std::array<float, bufferLength> samples_{};
    std::array<float, bufferLength> fresh_{};
    // What the kept samples draw: the trace's heights in eighths of a point, the hint, the height.
    struct Shape
    {
        std::array<std::int16_t, 1024> heights{};
        int count = -1;
        bool hint = false;
        int height = -1;
        bool operator==(const Shape&) const = default;
    };
    Shape shapeOf(std::span<const float> samples) const;
    Shape shown_;
    juce::VBlankAttachment frames_;
    bool running_ = false;
    double lastFrameMs_ = 0.0;
    ShowingWatcher watcher_{*this};
};

} // namespace q51
