#pragma once

#include <functional>
#include <optional>

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/support/LayerCache.h"
#include "ui/support/ShownState.h"
#include "ui/support/SizedView.h"

namespace q51
{

// What a MiniKnob shows of the model: the value its pointer turns to.
struct MiniKnobShown
{
    double value;
    bool operator==(const MiniKnobShown&) const = default;
};

// A small rotary knob over a value in 0...1 that its creator reads and writes (`Binding`). A
// vertical drag turns it (140 pt upward for the whole range, from the value where the drag began);
// a double tap restores `home` when there is one. Only the disc takes touches. Main thread only.
class MiniKnob final : public juce::Component, public SizedView, public ShowsModel<MiniKnobShown>
{
public:
    struct Binding
    {
        std::function<double()> get;
        std::function<void(double)> set;
    };

    static constexpr float dragRange = 140.0f;

    MiniKnob(Binding value, float size, std::optional<double> home);

    // The pointer's angle in degrees, clockwise from straight up: −135 at 0, +135 at 1.
    static float pointerAngle(double value);

    void dragChanged(float dy);
    void dragEnded();
    void doubleTap();
    std::optional<double> dragStart() const { return dragStart_; }

    juce::Point<float> idealSize() const override { return {size_, size_}; }
    void paint(juce::Graphics& g) override;
    MiniKnobShown shown() const override;
    bool hitTest(int x, int y) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;

private:
    // What the knob's picture shows.
    struct Look
    {
        juce::Rectangle<float> disc;
        float size;
        double value;
        bool operator==(const Look&) const = default;
    };
    juce::Rectangle<float> disc() const;
    static void paintKnob(juce::Graphics& g, const Look& look);

    Binding value_;
    float size_;
    std::optional<double> home_;
    std::optional<double> dragStart_;
    LayerCache look_;
};

} // namespace q51
