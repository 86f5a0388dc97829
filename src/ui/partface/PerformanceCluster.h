#pragma once

#include <functional>
#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/kit/LitChip.h"
#include "ui/partface/PerformanceActions.h"

namespace q51
{
class DarkButton;
class SynthController;

// The part face's performance row: OCT −, the octave, OCT +, then at the trailing edge the KEY,
// ARP and HOLD chips. The KEY chip's label is never cut: a short row takes room from the others
// first. KEY and ARP open their drawers (at most one); `onDrawersChanged` tells the
// owner to lay out again. refresh() takes the controller's state. Main thread only.
class PerformanceCluster final : public juce::Component
{
public:
    static constexpr float height = 32.0f;
    static constexpr float spacing = 5.0f;
    static constexpr float readoutMinWidth = 24.0f;
    static constexpr float minimumGap = 4.0f; // the spacer between the octave group and the chips
    // What a short row keeps: the items 2 apart, and 4 points of a chip's or button's side insets.
    static constexpr float leastSpacing = 2.0f;
    static constexpr float leastInset = 4.0f;

    PerformanceCluster(SynthController& synth, DrawerState& drawers, std::function<void()> onDrawersChanged);
    ~PerformanceCluster() override;

    void refresh();

    DarkButton& octaveDownButton() const { return *octDown_; }
    DarkButton& octaveUpButton() const { return *octUp_; }
    LitChip& keyChip() { return key_; }
    LitChip& arpChip() { return arp_; }
    LitChip& holdChip() { return hold_; }
    juce::Rectangle<float> readoutArea() const { return readout_; }

    void paint(juce::Graphics& g) override;
    void resized() override;

private:
    SynthController& synth_;
    DrawerState& drawers_;
    std::function<void()> onDrawersChanged_;
    std::unique_ptr<DarkButton> octDown_, octUp_;
    LitChip key_, arp_, hold_;
    juce::Rectangle<float> readout_;
};

} // namespace q51
