#pragma once

#include <list>
#include <memory>
#include <optional>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/kit/DarkButton.h"
#include "ui/kit/MiniHSlider.h"
#include "ui/pattern/PatternBarCells.h"
#include "ui/support/PanelContext.h"

namespace q51
{

// The editor of the current patch's 16-step sequence and of the eight pattern memories: the step
// cells, "REST", TEMPO and GATE, and under "PTN" the memory slots (tap recalls, long press
// stores and flashes the slot for 0.35 s). `wide`: one row 86 pt high; otherwise two rows of
// eight steps, 148 pt high. Reads the controller in refresh(); writes only through its
// operations. Main thread.
class PatternBar : public juce::Component
{
public:
    static constexpr int wideHeight = 86; // the steps and controls of the one-row layout
    static constexpr int narrowHeight = 148;
    static constexpr auto flashTime = std::chrono::milliseconds(350);

    PatternBar(const PanelContext& context, bool wide);
    ~PatternBar() override;

    // The one-row layout's memory column (caption over four slots) stands taller than its 86-pt
    // row; the bar is as tall as that column so every slot shows and takes touches.
    static int heightFor(bool wide);
    void setWide(bool wide);
    bool wide() const { return wide_; }

    // Takes the controller's sequence, selection, playhead and memories.
    void refresh();

    void paint(juce::Graphics& g) override;
    void resized() override;

    std::optional<int> flashSlot() const { return flashSlot_; }
    PatternStepCell& cell(int step) { return *cells_[static_cast<std::size_t>(step)]; }
    PatternMemorySlot& slot(int index) { return *slots_[static_cast<std::size_t>(index)]; }
    juce::Component& restButton() { return *rest_; }
    juce::Component& tempoSlider() { return *tempo_; }
    juce::Component& gateSlider() { return *gate_; }

    // The readouts of the two sliders.
    static juce::String tempoText(double value); // the tempo in BPM, rounded
    static juce::String gateText(double value);  // value × 100, rounded

private:
    void rest();
    void stored(int slot);

    PanelContext context_;
    bool wide_;
    std::vector<std::unique_ptr<PatternStepCell>> cells_;
    std::vector<std::unique_ptr<PatternMemorySlot>> slots_;
    std::unique_ptr<DarkButton> rest_;
    std::unique_ptr<MiniHSlider> tempo_;
    std::unique_ptr<MiniHSlider> gate_;
    juce::Rectangle<int> caption_; // "PTN"
    std::optional<int> flashSlot_;
    std::list<std::unique_ptr<RepeatingTimer>> flashes_; // one-shots of the flashes still lit
};

} // namespace q51
