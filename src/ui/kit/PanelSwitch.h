#pragma once

#include <optional>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "core/PanelSections.h"
#include "ui/support/SizedView.h"

namespace q51
{

class SynthController;

// A switch parameter shown as a column of chips, one per position, the current one lit; a tap on
// a chip selects that position through SynthController::setParam. Reads the patch in paint().
// Main thread only.
class PanelSwitch final : public juce::Component, public SizedView
{
public:
    static constexpr float chipMinWidth = 36.0f;

    PanelSwitch(SynthController& synth, SwitchDef def);

    // The lit position: the stored value truncated toward zero; none when it is not finite or
    // out of range (then no chip is lit, like any value outside the options).
    std::optional<int> currentIndex() const;
    void select(int index);

    // Chip `index` within this component.
    juce::Rectangle<float> chipArea(int index) const;

    juce::Point<float> idealSize() const override;
    void paint(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;

private:
    std::optional<int> chipAt(juce::Point<float> p) const;
    juce::Point<float> origin() const;

    SynthController& synth_;
    std::string id_;
    juce::String label_;
    juce::StringArray options_;
    std::optional<int> pressed_;
};

} // namespace q51
