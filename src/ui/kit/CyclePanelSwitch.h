#pragma once

#include <string>

#include <juce_gui_basics/juce_gui_basics.h>

#include "core/PanelSections.h"
#include "ui/support/SizedView.h"

namespace q51
{

class SynthController;

// A switch parameter shown as one chip with the current position; a tap steps to the next
// position, from the last back to the first. Lit unless the position reads exactly "OFF".
// Without options it shows its caption alone and a tap does nothing. Main thread only.
class CyclePanelSwitch final : public juce::Component, public SizedView
{
public:
    static constexpr float chipMinWidth = 40.0f;

    CyclePanelSwitch(SynthController& synth, SwitchDef def);

    // The shown position: the stored value truncated toward zero and clamped to the options (a
    // value that is not a number shows the first); 0 without options.
    int currentIndex() const;
    void advance();

    juce::Rectangle<float> chipArea() const;
    bool hasOptions() const { return !options_.isEmpty(); }

    juce::Point<float> idealSize() const override;
    void paint(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;

private:
    float chipWidth() const;
    juce::Point<float> origin() const;

    SynthController& synth_;
    std::string id_;
    juce::String label_;
    juce::StringArray options_;
    bool pressed_ = false;
};

} // namespace q51
