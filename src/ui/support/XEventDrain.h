#pragma once

#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

namespace q51
{

// JUCE's X11 paint bookkeeping reads the X socket on frames that wait for a finished paint; the
// events it reads besides that wait in Xlib's queue until more X traffic wakes JUCE's loop. Among
// them the Expose for what a closing chooser, alert or menu uncovered: the window then keeps that
// window's picture for as long as nothing else happens. While one of these lives, the window of
// its component hands such events to JUCE after each frame that may have read them; a frame with
// no paint in flight and nothing waiting posts nothing, so an idle panel costs no message here.
// Does nothing off X11. Main thread only.
class XEventDrain
{
public:
    enum class Input
    {
        withTheQueue, // as above, and no more
        // Also, while the window is busy (a frame found events, a paint is in flight or Xlib holds
        // events, within the last half second), on every frame before its repaint whatever the
        // server has sent or Xlib holds (reading the socket without blocking): a key pressed while
        // the panel was busy then reaches the engine without waiting behind the paint; and after
        // the frame's work, what Xlib holds by then (one posted message a frame). An idle window
        // reads nothing: JUCE's loop, waiting on the connection, takes a key at once. The events
        // may take the component away.
        first,
    };

    explicit XEventDrain(juce::Component& component, Input input = Input::withTheQueue);
    ~XEventDrain();
    XEventDrain(const XEventDrain&) = delete;
    XEventDrain& operator=(const XEventDrain&) = delete;

    // What `first` does on each frame, now: JUCE's loop runs every message posted in a turn before
    // it reads the X connection, so work that a message sets off (a layout, say) would otherwise
    // come before a key pressed ahead of it. Not from inside a paint; the events may change or
    // remove any view.
    static void handOnArrivedInput();

private:
    std::unique_ptr<juce::VBlankAttachment> vblank_;
};

} // namespace q51
