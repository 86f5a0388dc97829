// JUCE's own switch for using its X11 window system from outside the module; it must come before
// anything includes the module.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/support/KeysToHost.h"
#include "ui/support/X11Display.h"

namespace q51
{

KeysToHost::KeysToHost(juce::Component& editor) : editor_(editor)
{
    juce::Desktop::getInstance().addFocusChangeListener(this);
    // Parent and visibility changes can give the editor its native window later, so the event mask
    // is looked at again then.
    editor_.addComponentListener(this);
    follow();
}

KeysToHost::~KeysToHost()
{
    editor_.removeComponentListener(this);
    juce::Desktop::getInstance().removeFocusChangeListener(this);
}

void KeysToHost::follow()
{
#if JUCE_LINUX || JUCE_BSD
    auto* display = juceDisplay();
    auto* peer = editor_.getPeer();
    // Nothing changes before the editor has a native window, or when juceDisplay() gives none.
    if (display == nullptr || peer == nullptr) return;
    const auto window =
        static_cast<::Window>(reinterpret_cast<juce::pointer_sized_uint>(peer->getNativeHandle()));
    const bool focused = peer->isFocused();
    auto* x = juce::X11Symbols::getInstance();
    juce::XWindowSystemUtilities::ScopedXLock lock;
    XWindowAttributes attributes{};
    if (x->xGetWindowAttributes(display, window, &attributes) == 0) return;
    constexpr long keys = KeyPressMask | KeyReleaseMask;
    // Adds key press and release to the window's event mask while it holds focus, and removes them
    // otherwise; the other bits stay as they are.
    const long wanted = focused ? (attributes.your_event_mask | keys) : (attributes.your_event_mask & ~keys);
    // XSelectInput is sent only when the mask actually changes.
    if (wanted != attributes.your_event_mask) x->xSelectInput(display, window, wanted);
#endif
}

} // namespace q51
