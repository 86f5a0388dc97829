#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace q51
{

// A tap ends within this distance (points) of where it began; further, it was a drag.
inline constexpr float tapSlop = 10.0f;

// A right click (or Ctrl-click): it opens the panel's menu and works no control.
inline bool isSecondaryClick(const juce::MouseEvent& e)
{
    return e.mods.isPopupMenu();
}

// True when a press that ended with `e` counts as a tap on `area` (component coordinates).
inline bool isTap(const juce::MouseEvent& e, juce::Rectangle<float> area)
{
    return area.contains(e.position) && area.contains(e.mouseDownPosition) &&
           e.position.getDistanceFrom(e.mouseDownPosition) < tapSlop;
}

// True when a button press that ended with `e` fires: it began and ended on `area`.
inline bool isButtonRelease(const juce::MouseEvent& e, juce::Rectangle<float> area)
{
    return area.contains(e.position) && area.contains(e.mouseDownPosition);
}

} // namespace q51
