#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/support/SizedView.h"

namespace q51
{

class SynthController;

// The master volume strip: "VOL", a 14-pt capsule track over 0…2 with a mark at 1.0, and the
// volume in percent. A touch or drag sets (x / width) × 2, a double tap restores 1.0, both through
// SynthController::setMasterVolume; touches count within 10 pt around the track. Reads the
// controller in paint(). Main thread only.
class VolumeSlider final : public juce::Component, public SizedView
{
public:
    static constexpr float trackHeight = 14.0f;
    static constexpr float readoutWidth = 34.0f;
    static constexpr float touchMargin = 10.0f;

    explicit VolumeSlider(SynthController& synth);

    juce::Rectangle<float> trackArea() const;
    juce::Rectangle<float> litArea() const;
    juce::Rectangle<float> unityMark() const;
    juce::String readout() const;

    juce::Point<float> idealSize() const override;
    void paint(juce::Graphics& g) override;
    bool hitTest(int x, int y) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;

private:
    void write(float x);
    float height() const;

    SynthController& synth_;
};

} // namespace q51
