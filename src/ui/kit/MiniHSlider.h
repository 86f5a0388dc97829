#pragma once

#include <functional>
#include <string>

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/support/SizedView.h"

namespace q51
{

class SynthController;

// A 92-pt horizontal slider for one patch parameter: caption and live readout above a 10-pt
// capsule track lit from the left. A touch or drag on the track sets x / width through
// SynthController::setParam. Reads the patch in paint(). Main thread only.
class MiniHSlider final : public juce::Component, public SizedView
{
public:
    static constexpr float width = 92.0f;
    static constexpr float trackHeight = 10.0f;

    MiniHSlider(SynthController& synth, juce::String label, std::string id,
                std::function<juce::String(double)> display);

    double value() const;
    juce::Rectangle<float> trackArea() const;
    // The lit part of the track: from its left edge, v × width but at least 4 pt.
    juce::Rectangle<float> litArea() const;

    juce::Point<float> idealSize() const override;
    void paint(juce::Graphics& g) override;
    bool hitTest(int x, int y) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;

private:
    void write(float x);
    float rowHeight() const;
    juce::Point<float> origin() const;

    SynthController& synth_;
    juce::String label_;
    std::string id_;
    std::function<juce::String(double)> display_;
};

} // namespace q51
