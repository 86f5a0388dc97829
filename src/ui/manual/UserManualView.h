#pragma once

#include <functional>
#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/manual/OstrelManualPages.h"

namespace q51
{
class SynthController;

// The field manual as the panel shows it: the pages filled with this instrument's plate, colours,
// search hint, figures and the process-wide book. Closing it clears the controller's manual flag.
class UserManualView : public juce::Component
{
public:
    explicit UserManualView(std::function<void()> dismiss);

    static OstrelManualInk ink();
    static constexpr const char* plate = "Q-51";
    static constexpr const char* hint = "SPLICE, ARP, TAPE";

    OstrelManualPages& pages() { return pages_; }
    void resized() override;

private:
    OstrelManualPages pages_;
};

// The manual's sheet over the whole editor (not scaled with the face): a dimmed backdrop and the
// pages in a page-sized panel rising from the bottom edge, 0.97 of the editor's height, with a
// drag indicator. The sheet's button, Escape, a click on the backdrop and a drag of the indicator
// strip downwards close it.
class UserManualSheet : public juce::Component
{
public:
    explicit UserManualSheet(SynthController& controller);

    // Shows or removes the sheet over `editor` to follow the controller's manual flag. Call it from
    // the root's change callback; `slot` keeps the shown sheet.
    static void follow(juce::Component& editor, SynthController& controller,
                       std::unique_ptr<UserManualSheet>& slot);

    juce::Rectangle<int> panelBounds() const;
    UserManualView& view() { return view_; }
    // What this sheet hides of the editor under it, in its coordinates: the page but its corners.
    juce::RectangleList<int> hiddenUnder() const;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void mouseUp(const juce::MouseEvent& e) override;
    bool keyPressed(const juce::KeyPress& key) override;
    void parentSizeChanged() override;

    static constexpr int maxPanelWidth = 820;

private:
    void dismiss();
    bool onIndicator(juce::Point<int> p) const;
    SynthController& controller_;
    UserManualView view_;
};

} // namespace q51
