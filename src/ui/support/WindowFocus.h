#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace q51
{

// Whether the panel may move the desktop's key focus by itself (back to the keyboard, into a
// dialog's name field): only while the component's window holds it, or no window holds it (it
// rests on the root window, as after a menu of ours closes). Moving it while another application
// holds it would take it, and the keys typed there, from that application; a press on the panel
// moves it as on any desktop. On X11 this asks the server (one round trip): call it on focus
// changes and actions, not on every frame. False off screen. Main thread.
bool mayMoveKeyFocus(const juce::Component& c);

// Gives `c` the key focus when it is on screen, has not got it and mayMoveKeyFocus allows.
void takeKeyFocusIfAllowed(juce::Component& c);

} // namespace q51
