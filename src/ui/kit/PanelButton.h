#pragma once

#include <functional>

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/support/SizedView.h"

namespace q51
{

// The press handling the panel's plain buttons share: a press that begins and ends on the button
// runs its action, unless the button is disabled. Drawing is the subclass's. Main thread only.
class PanelButton : public juce::Component, public SizedView
{
public:
    explicit PanelButton(std::function<void()> action) : action_(std::move(action)) {}

    void setAction(std::function<void()> action) { action_ = std::move(action); }
    // A disabled button ignores presses (and is drawn as its subclass says).
    void setActionEnabled(bool enabled);
    bool actionEnabled() const { return enabled_; }
    // Runs the action as a tap would, unless the button is disabled.
    void triggerClick();

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;

protected:
    // A press that began on the button is held.
    bool isDown() const { return pressed_; }

private:
    std::function<void()> action_;
    bool enabled_ = true;
    bool pressed_ = false;
};

} // namespace q51
