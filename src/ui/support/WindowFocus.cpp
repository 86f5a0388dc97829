// JUCE's own switch for using its X11 window system from outside the module; it must come before
// anything includes the module.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/support/ShownOnScreen.h"
#include "ui/support/WindowFocus.h"
#include "ui/support/X11Display.h"

namespace q51
{
namespace
{
// True when no application's window holds the key focus: none, the pointer's window, the root.
bool focusRestsOnNoWindow()
{
#if JUCE_LINUX || JUCE_BSD
    auto* display = juceDisplay();
    if (display == nullptr) return false;
    auto* x = juce::X11Symbols::getInstance();
    ::Window focused = None;
    int revert = 0;
    juce::XWindowSystemUtilities::ScopedXLock lock;
    x->xGetInputFocus(display, &focused, &revert);
    return focused == None || focused == PointerRoot ||
           focused == x->xRootWindow(display, x->xDefaultScreen(display));
#else
    return false;
#endif
}
} // namespace

bool mayMoveKeyFocus(const juce::Component& c)
{
    const auto* peer = c.getPeer();
    return peer != nullptr && (peer->isFocused() || focusRestsOnNoWindow());
}

void takeKeyFocusIfAllowed(juce::Component& c)
{
    if (shownOnScreen(c) && !c.hasKeyboardFocus(false) && mayMoveKeyFocus(c)) c.grabKeyboardFocus();
}

} // namespace q51
