#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace q51
{

// Whether the panel may move the desktop's key focus by itself (back to the keyboard, into a
// dialog's name field): while the component's window holds it, or when it rests on no window
// (none, the pointer's window, the root) because a window of ours that held it went away (a menu,
// an alert or a chooser closed). Moving it while another application holds it, or after the focus
// was put on no window while ours had it (a window manager with no client focused, or one that
// follows the pointer), would take it, and the keys typed there, from the player; a press on the
// panel moves it as on any desktop. On X11 this asks the server (one round trip): call it on focus
// changes and actions, not on every frame. False off screen. Main thread.
bool mayMoveKeyFocus(const juce::Component& c);

// Gives `c` the key focus when it is on screen, has not got it and mayMoveKeyFocus allows.
void takeKeyFocusIfAllowed(juce::Component& c);

// Whether the desktop's key focus is in one of this application's own windows (its window, a
// menu, an alert, a chooser): the keys typed now reach it. Each answer is also what
// mayMoveKeyFocus remembers of where the focus went. One round trip on X11. Main thread.
bool keyFocusInOwnWindow();

} // namespace q51
