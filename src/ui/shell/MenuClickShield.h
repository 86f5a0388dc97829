#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace q51
{

// Lies over the panel, invisible, while the panel's menu is up. JUCE hands the press that
// dismisses a menu on to whatever lies under it; over the panel that press lands here and is spent
// on the dismissal, its drag and release included, instead of working a control. Main thread.
class MenuClickShield final : public juce::Component
{
public:
    MenuClickShield();

    // Covers `over`, on top of its children, until the menu has closed.
    void raise(juce::Component& over);
    // The menu closed: the shield goes now, or at the release of the press that dismissed it.
    void menuClosed();
    bool raised() const { return getParentComponent() != nullptr; }

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void parentSizeChanged() override;

private:
    void lower();
    bool menuOpen_ = false;
    bool pressed_ = false;
};

} // namespace q51
