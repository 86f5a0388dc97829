#pragma once

#include <functional>
#include <optional>

#include "ui/frontpanel/PanelWidget.h"
#include "ui/support/EaseOut.h"
#include "ui/support/ShownState.h"

namespace q51
{

// What a JunoStepFader shows of the model: the step the cap rests on (it glides there).
struct JunoStepFaderShown
{
    int step;
    bool operator==(const JunoStepFaderShown&) const = default;
};

// A fader that rests on whole steps (the high-pass switch): a caption over a slot with the step
// numbers beside it. While dragged the cap follows the finger and `pick` reports each new whole
// step; on release the cap returns to the step `value()` gives.
class JunoStepFader final : public PanelWidget, public ShowsModel<JunoStepFaderShown>
{
public:
    static constexpr float trackWidth = 34.0f;
    static constexpr float captionGap = 3.0f;

    JunoStepFader(juce::String label, int steps, float trackHeight, std::function<int()> value,
                  std::function<void(int)> pick);

    juce::Point<float> faceSize() const override;
    // The track area in this component's coordinates.
    juce::Rectangle<float> track() const;
    // How far the cap's top stands below the track's top now.
    float capOffset() { return capOffset(shown()); }
    std::optional<double> dragFraction() const { return dragFraction_; }

    void paint(juce::Graphics& g) override;
    JunoStepFaderShown shown() const override { return {value_ ? value_() : 0}; }
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;

private:
    float captionHeight() const;
    // Where the cap stands, a drag's finger or the glide to the step shown.
    float capOffset(const JunoStepFaderShown& shown);
    void dragAt(float y);
    // What the caption, slot and numerals show.
    struct Frame
    {
        juce::Rectangle<float> face, track;
        juce::String label;
        float captionHeight;
        int steps;
        bool operator==(const Frame&) const = default;
    };
    static void paintFrame(juce::Graphics& g, const Frame& frame);
    static void paintCap(juce::Graphics& g, const juce::Rectangle<float>& cap);

    juce::String label_;
    int steps_;
    float trackHeight_;
    std::function<int()> value_;
    std::function<void(int)> pick_;
    std::optional<double> dragFraction_;
    bool dragging_ = false;
    EaseOut cap_;
    // Caption, slot and numerals stay put; the cap is drawn again when it moves.
    LayerCache frameLayer_, capLayer_;
};

} // namespace q51
