#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "core/PanelSections.h"
#include "ui/kit/PanelSlider.h"
#include "ui/support/SizedView.h"

namespace q51
{

class SynthController;

// One section of the synthesizer on a rounded, outlined card: its title, then its faders and
// switches side by side. Switches are chip columns (PanelSwitch) or one-chip cycle switches
// (CyclePanelSwitch); three or more may be split into two columns. Its faders are as tall as
// asked when there is room, else as tall as the panel allows. It only composes its controls; they
// read and write the controller. Main thread only.
class SectionPanel final : public juce::Component, public SizedView
{
public:
    struct Options
    {
        float trackHeight = 116.0f;
        bool compactSwitches = false;
        bool cycleSwitches = false;
        bool scrollable = false;
        float sliderW = 36.0f;
        bool bareTitle = false;
        std::function<void()> onTitleTap;
    };

    static constexpr float inset = 6.0f;
    static constexpr float stackSpacing = 6.0f;

    SectionPanel(SynthController& synth, SectionDef def, Options options);
    ~SectionPanel() override;

    // Refits the faders: the wanted track height and the fader column width. The panel lays them
    // out at its next place().
    void setFaderSizes(float trackHeight, float sliderWidth);
    // Frames the panel at `bounds` and lays it out once, whether the bounds or the faders changed.
    void place(juce::Rectangle<int> bounds);

    // The fader for one slider of the section, as the panel sizes it.
    std::unique_ptr<PanelSlider> makeSlider(SliderDef slider) const;

    // How n switches split into two columns: the first takes (n + 1) / 2, the second the rest.
    static std::pair<int, int> switchColumns(int n);

    // The gap between the controls of the row: 4 when faders are 33 pt or wider, else 3.
    float rowSpacing() const;

    // Where each child sits, in this component's coordinates, before rounding to whole points.
    struct Layout
    {
        juce::Rectangle<float> title;
        std::vector<juce::Rectangle<float>> sliders;
        std::vector<juce::Rectangle<float>> switches;
    };
    Layout layout(juce::Rectangle<float> bounds) const;

    juce::Component& title() const { return *title_; }
    juce::Component& slider(int i) const { return *sliders_.at(static_cast<size_t>(i)); }
    juce::Component& switchView(int i) const { return *switches_.at(static_cast<size_t>(i)); }

    // The fader track that fits a panel `height` high: the wanted one when there is room, down to
    // the shortest usable fader.
    float fittedTrack(float height) const;

    // At the wanted track height; the minimum at the shortest usable one.
    juce::Point<float> idealSize() const override;
    juce::Point<float> minimumSize() const override;
    void paint(juce::Graphics& g) override;
    void resized() override;

private:
    struct Block; // one item of the control row: a slider, a switch or a stack of switches
    std::vector<Block> rowBlocks(float track) const;
    juce::Point<float> sizeWithTrack(float track) const;

    SynthController& synth_;
    SectionDef def_;
    Options options_;
    std::unique_ptr<juce::Component> title_;
    std::vector<std::unique_ptr<juce::Component>> sliders_;
    std::vector<std::unique_ptr<juce::Component>> switches_;
    bool refitted_ = false; // fader sizes changed since the last layout
};

} // namespace q51
