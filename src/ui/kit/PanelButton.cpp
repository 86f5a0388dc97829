/*
 * Press handling for panel buttons. mouseDown arms pressed_ only while the button is enabled.
 * mouseUp fires only if the button is still armed and enabled, and the release counts as on the
 * button.
 */
#include "ui/kit/PanelButton.h"

#include "ui/support/PanelGestures.h"

namespace q51
{

void PanelButton::setActionEnabled(bool enabled)
{
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    repaint();
}

void PanelButton::triggerClick()
{
    // This bypasses the press test and checks only the enabled flag and the presence of an action.
    if (enabled_ && action_) action_();
}

void PanelButton::mouseDown(const juce::MouseEvent& e)
{
    if (isSecondaryClick(e)) return; // the panel's menu, nothing else
    pressed_ = enabled_;
}

void PanelButton::mouseUp(const juce::MouseEvent& e)
{
    if (isSecondaryClick(e)) return; // the panel's menu, nothing else
    const bool fire = pressed_ && enabled_ && isButtonRelease(e, getLocalBounds().toFloat());
    // pressed_ is cleared before the action runs, so isDown() is already false inside it.
    pressed_ = false;
    if (fire && action_) action_();
}

} // namespace q51
