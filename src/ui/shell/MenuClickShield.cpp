/*
 * Keeps an invisible child over a component from raise() until the menu has closed and any press
 * begun on it has been released; whichever of menuClosed() and mouseUp() comes last removes it.
 */
#include "ui/shell/MenuClickShield.h"

namespace q51
{

MenuClickShield::MenuClickShield()
{
    setOpaque(false);
    setWantsKeyboardFocus(false);
    setMouseClickGrabsKeyboardFocus(false);
}

void MenuClickShield::raise(juce::Component& over)
{
    menuOpen_ = true;
    // Starts clear, so only a press made while this menu is up can hold the shield past
    // menuClosed().
    pressed_ = false;
    over.addAndMakeVisible(*this);
    setBounds(over.getLocalBounds());
    toFront(false);
}

void MenuClickShield::menuClosed()
{
    menuOpen_ = false;
    if (!pressed_) lower();
}

void MenuClickShield::mouseDown(const juce::MouseEvent&)
{
    pressed_ = true;
}

void MenuClickShield::mouseUp(const juce::MouseEvent&)
{
    pressed_ = false;
    if (!menuOpen_) lower();
}

void MenuClickShield::parentSizeChanged()
{
    if (auto* parent = getParentComponent()) setBounds(parent->getLocalBounds());
}

void MenuClickShield::lower()
{
    if (auto* parent = getParentComponent()) parent->removeChildComponent(this);
}

} // namespace q51
