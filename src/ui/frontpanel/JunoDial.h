#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "ui/frontpanel/PanelWidget.h"
#include "ui/support/ShownState.h"

namespace q51
{
class MiniKnob;

// What a JunoDial itself shows of the model: its readout (empty without one); the knob shows its own.
struct JunoDialShown
{
    juce::String readout;
    bool operator==(const JunoDialShown&) const = default;
};

// A knob of the front panel in a column: an optional caption, the knob (optionally over a printed
// dial scale) and, for JunoDial, the value's percentage below it. The knob reports every change
// of a drag through `set`, already limited to 0…1; a double click restores `home` when given.
class JunoDial final : public PanelWidget, public ShowsModel<JunoDialShown>
{
public:
    struct Look
    {
        bool readout = true; // the percentage under the knob
        float scaleSize = 0; // > 0: a printed dial scale of this size behind the knob
        float captionGap = 2.0f;
        std::optional<double> home;
    };

    JunoDial(juce::String label, std::function<double()> value, float size, std::function<void(double)> set);
    JunoDial(juce::String label, std::function<double()> value, float size, std::function<void(double)> set,
             Look look);
    ~JunoDial() override;

    juce::Point<float> faceSize() const override;
    juce::String readoutText() const;
    MiniKnob& knob() { return *knob_; }
    // The caption's band and the knob's square (the scale's when it has one), in this component.
    juce::Rectangle<float> captionArea() const { return face().withHeight(captionHeight()); }
    juce::Rectangle<float> knobArea() const;

    void paint(juce::Graphics& g) override;
    JunoDialShown shown() const override;
    void resized() override;

private:
    float captionHeight() const;
    float captionGap() const;
    // What the layer shows; the form (look_) and the caption's height are fixed.
    struct Drawn
    {
        juce::Rectangle<float> face, knobArea;
        juce::String label, readout;
        bool operator==(const Drawn&) const = default;
    };
    void paintDial(juce::Graphics& g, const Drawn& drawn) const;

    juce::String label_;
    std::function<double()> value_;
    float size_;
    Look look_;
    std::unique_ptr<MiniKnob> knob_;
    LayerCache layer_; // caption, scale and readout
};

} // namespace q51
