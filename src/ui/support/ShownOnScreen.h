#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace q51
{

// Whether the component and all its parents are visible and the top one is on the desktop: what
// isShowing() tells, from the component tree alone. isShowing() also asks the window whether it
// is minimised, which on X11 is a round trip to the server; paint() and repeating timers must not
// make one (key events read meanwhile would wait in the client's queue for the next X traffic).
bool shownOnScreen(const juce::Component& c);

} // namespace q51
