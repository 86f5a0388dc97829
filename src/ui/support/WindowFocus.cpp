// JUCE's own switch for using its X11 window system from outside the module; it must come before
// anything includes the module.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cstdint>
#include <deque>

#include "ui/support/ShownOnScreen.h"
#include "ui/support/WindowFocus.h"
#include "ui/support/X11Display.h"

namespace q51
{
namespace
{
// Where the key focus is: in a window of ours, in another application's, or on no window (none,
// the pointer's window, the root).
struct FocusHolder
{
    enum class Kind
    {
        own,
        other,
        none,
    };
    Kind kind = Kind::none;
    std::uintptr_t window = 0; // ours: its window
};

#if JUCE_LINUX || JUCE_BSD
std::uintptr_t windowOf(const juce::ComponentPeer& peer)
{
    return reinterpret_cast<std::uintptr_t>(peer.getNativeHandle());
}

// The windows of ours seen so far: a menu's window still holds the focus for a moment after JUCE
// let go of it. X does not hand out a window's number again soon; the last few are kept.
bool isOwnWindow(std::uintptr_t w)
{
    static std::deque<std::uintptr_t> seen;
    for (int i = 0; i < juce::ComponentPeer::getNumPeers(); ++i)
        if (const auto own = windowOf(*juce::ComponentPeer::getPeer(i));
            std::find(seen.begin(), seen.end(), own) == seen.end())
        {
            seen.push_back(own);
            if (seen.size() > 64) seen.pop_front();
        }
    return std::find(seen.begin(), seen.end(), w) != seen.end();
}

FocusHolder askServer(::Display* display)
{
    auto* x = juce::X11Symbols::getInstance();
    juce::XWindowSystemUtilities::ScopedXLock lock;
    ::Window focused = None;
    int revert = 0;
    x->xGetInputFocus(display, &focused, &revert);
    const ::Window root = x->xRootWindow(display, x->xDefaultScreen(display));
    if (focused == None || focused == PointerRoot || focused == root) return {};
    if (isOwnWindow(focused)) return {FocusHolder::Kind::own, focused};
    // A window inside one of ours (JUCE's key proxy when embedded) counts as that one.
    ::Window rootReturn = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (x->xQueryTree(display, focused, &rootReturn, &parent, &children, &count) != 0)
    {
        if (children != nullptr) x->xFree(children);
        if (isOwnWindow(parent)) return {FocusHolder::Kind::own, parent};
    }
    return {FocusHolder::Kind::other, 0};
}
#endif

FocusHolder focusHolder()
{
#if JUCE_LINUX || JUCE_BSD
    if (auto* display = juceDisplay()) return askServer(display);
#endif
    for (int i = 0; i < juce::ComponentPeer::getNumPeers(); ++i)
        if (auto* peer = juce::ComponentPeer::getPeer(i); peer->isFocused())
            return {FocusHolder::Kind::own, reinterpret_cast<std::uintptr_t>(peer->getNativeHandle())};
    return {FocusHolder::Kind::other, 0};
}

// The last window of ours seen holding the focus, until the focus is seen with another
// application (then none).
std::uintptr_t lastOwnHolder = 0;

bool stillOpen(std::uintptr_t window)
{
    for (int i = 0; i < juce::ComponentPeer::getNumPeers(); ++i)
        if (reinterpret_cast<std::uintptr_t>(juce::ComponentPeer::getPeer(i)->getNativeHandle()) == window)
            return true;
    return false;
}

// Asks where the focus is and remembers the last window of ours that held it.
FocusHolder observeFocus()
{
    const auto holder = focusHolder();
    if (holder.kind != FocusHolder::Kind::none) lastOwnHolder = holder.window;
    return holder;
}
} // namespace

bool keyFocusInOwnWindow()
{
    return observeFocus().kind == FocusHolder::Kind::own;
}

bool mayMoveKeyFocus(const juce::Component& c)
{
    const auto* peer = c.getPeer();
    if (peer == nullptr) return false;
    const auto window = reinterpret_cast<std::uintptr_t>(peer->getNativeHandle());
    const auto before = lastOwnHolder;
    const auto holder = observeFocus();
    switch (holder.kind)
    {
    case FocusHolder::Kind::own:
        return holder.window == window;
    case FocusHolder::Kind::other:
        return false;
    case FocusHolder::Kind::none:
        // Left there by a window of ours that went away (a menu, an alert, a chooser), not taken
        // from this window by the window manager or the player.
        return before != 0 && before != window && !stillOpen(before);
    }
    return false;
}

void takeKeyFocusIfAllowed(juce::Component& c)
{
    if (shownOnScreen(c) && !c.hasKeyboardFocus(false) && mayMoveKeyFocus(c)) c.grabKeyboardFocus();
}

} // namespace q51
