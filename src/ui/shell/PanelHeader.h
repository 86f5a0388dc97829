#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/manual/OstrelManualMark.h"
#include "ui/support/LongPress.h"
#include "ui/support/PanelContext.h"

namespace q51
{

// The whole face's top row, left to right: the Q-51 wordmark (opens the field manual), previous,
// the sound's name in a red display (opens the library; a right click or a long press asks for
// the panel's menu), next, and the tape button. The display lights a lamp while the sound has
// unsaved edits; its name shrinks to 65 % before it is cut. The wordmark carries the field
// manual's mark. Reads the controller in paint(); its owner calls refresh() on changes. Main
// thread only.
class PanelHeader final : public juce::Component
{
public:
    static constexpr float rowHeight = 34.0f;
    static constexpr float spacing = 8.0f;
    static constexpr float stepWidth = 26.0f;
    static constexpr float stepHeight = 30.0f;
    static constexpr float tapeSize = 30.0f;
    static constexpr auto longPress = std::chrono::milliseconds(500);

    // `onTape` runs for the tape button, `onMenu` for a right click or long press on the name.
    PanelHeader(const PanelContext& context, std::function<void()> onTape, std::function<void()> onMenu);
    ~PanelHeader() override;

    enum class Item
    {
        wordmark,
        previous,
        display,
        next,
        tape
    };
    // Where each item sits in this component (a row of rowHeight points).
    juce::Rectangle<float> area(Item item) const;
    // The wordmark's own size: it never gives up width.
    static juce::Point<float> wordmarkSize();
    // The name display's height: its line and 5 points above and below.
    static float displayHeight();

    // Takes the controller's state: the manual flag for the mark, and a repaint when the sound's
    // name or its edit lamp changes.
    void refresh();
    const OstrelManualMark& manualMark() const { return mark_; }

    void paint(juce::Graphics& g) override;
    void resized() override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;

    // Where the sound's name is fitted in the display at `r`: clear of the edit lamp while it shows.
    juce::Rectangle<float> nameArea(juce::Rectangle<float> r) const;
    // The edit lamp in the display at `r`.
    static juce::Rectangle<float> lampArea(juce::Rectangle<float> r);

private:
    std::optional<Item> itemAt(juce::Point<float> p) const;
    void paintWordmark(juce::Graphics& g, juce::Rectangle<float> r) const;
    void paintStepButton(juce::Graphics& g, juce::Rectangle<float> r, bool next) const;
    void paintDisplay(juce::Graphics& g, juce::Rectangle<float> r) const;
    void paintTape(juce::Graphics& g, juce::Rectangle<float> r) const;

    SynthController& synth_;
    std::function<void()> onTape_;
    std::function<void()> onMenu_;
    std::optional<Item> pressed_;
    LongPress press_;
    bool menuShown_ = false;
    juce::Component wordmark_; // the marked view: where the wordmark is
    OstrelManualMark mark_;
    std::string shownName_;
    bool shownEdited_ = false;
};

} // namespace q51
