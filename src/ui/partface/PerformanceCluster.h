#pragma once

#include <functional>
#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/kit/PanelButton.h"
#include "ui/partface/PerformanceActions.h"

namespace q51
{
class DarkButton;
class SynthController;

// One of the cluster's chips: 12 pt semibold condensed label at its ideal size, carbon and silver
// while unlit, filled with its lit colour while lit. A tap runs its action.
class ClusterChip final : public PanelButton
{
public:
    ClusterChip(juce::String label, juce::Colour litFill, juce::Colour litText, std::function<void()> action);

    void setLabel(juce::String label);
    const juce::String& label() const { return label_; }
    void setLit(bool lit);
    bool isLit() const { return lit_; }

    juce::Point<float> idealSize() const override;
    // A row too short for the whole label shrinks it to 70 %, then cuts it: the least is a
    // chip as wide as "KEY".
    juce::Point<float> minimumSize() const override;
    void paint(juce::Graphics& g) override;

private:
    juce::String label_;
    juce::Colour litFill_, litText_;
    bool lit_ = false;
};

// The part face's performance row: OCT −, the octave, OCT +, then at the trailing edge the KEY,
// ARP and HOLD chips. KEY and ARP open their drawers (at most one); `onDrawersChanged` tells the
// owner to lay out again. refresh() takes the controller's state. Main thread only.
class PerformanceCluster final : public juce::Component
{
public:
    static constexpr float height = 32.0f;
    static constexpr float spacing = 5.0f;
    static constexpr float readoutMinWidth = 24.0f;
    static constexpr float minimumGap = 4.0f; // the spacer between the octave group and the chips

    PerformanceCluster(SynthController& synth, DrawerState& drawers, std::function<void()> onDrawersChanged);
    ~PerformanceCluster() override;

    void refresh();

    DarkButton& octaveDownButton() const { return *octDown_; }
    DarkButton& octaveUpButton() const { return *octUp_; }
    ClusterChip& keyChip() { return key_; }
    ClusterChip& arpChip() { return arp_; }
    ClusterChip& holdChip() { return hold_; }
    juce::Rectangle<float> readoutArea() const { return readout_; }

    void paint(juce::Graphics& g) override;
    void resized() override;

private:
    SynthController& synth_;
    DrawerState& drawers_;
    std::function<void()> onDrawersChanged_;
    std::unique_ptr<DarkButton> octDown_, octUp_;
    ClusterChip key_, arp_, hold_;
    juce::Rectangle<float> readout_;
};

} // namespace q51
