#pragma once

#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

namespace q51
{

// JUCE's X11 paint bookkeeping reads the X socket on frames that wait for a finished paint; the
// events it reads besides that wait in Xlib's queue until more X traffic wakes JUCE's loop. Among
// them the Expose for what a closing chooser, alert or menu uncovered: the window then keeps that
// window's picture for as long as nothing else happens. While one of these lives, the window of
// its component hands such events to JUCE after each frame that may have read them. Does nothing
// off X11. Main thread only.
class XEventDrain
{
public:
    explicit XEventDrain(juce::Component& component);
    ~XEventDrain();
    XEventDrain(const XEventDrain&) = delete;
    XEventDrain& operator=(const XEventDrain&) = delete;

    // Hands JUCE the events waiting in Xlib's queue now, if any.
    static void drainQueued();

private:
    std::unique_ptr<juce::VBlankAttachment> vblank_;
};

} // namespace q51
