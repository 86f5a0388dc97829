#pragma once

// For the files that use JUCE's X11 window system from outside the module: they define JUCE's
// JUCE_GUI_BASICS_INCLUDE_XHEADERS before anything includes the module, then include this.
#if !JUCE_GUI_BASICS_INCLUDE_XHEADERS
#error "define JUCE_GUI_BASICS_INCLUDE_XHEADERS before including JUCE's modules"
#endif

#include <juce_gui_basics/juce_gui_basics.h>

#if JUCE_LINUX || JUCE_BSD

namespace q51
{

// JUCE's connection to the X server, or null while JUCE has none.
inline ::Display* juceDisplay()
{
    auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
    return system != nullptr ? system->getDisplay() : nullptr;
}

} // namespace q51

#endif
