// JUCE's own switch for using its X11 window system from outside the module (the display and
// the symbols it loaded); it must come before anything includes the module.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/support/X11Display.h"
#include "ui/support/XEventDrain.h"

#if JUCE_LINUX || JUCE_BSD
// Internal to JUCE, and kept on purpose: the only way to run the reader JUCE registered for the X
// connection. JUCE 7.0.5 offers no public one: LinuxEventLoop registers and unregisters readers
// but cannot run one, and reading the events here would need XWindowSystem::windowMessageReceive
// and the clipboard's selection handling, both private to the module.
#include <juce_events/native/juce_linux_EventLoopInternal.h>
#endif

namespace q51
{

#if JUCE_LINUX || JUCE_BSD

namespace
{

// Events are waiting in Xlib's queue, or this frame waits for a paint of the component's window
// (JUCE then reads the socket after the frame's work).
bool frameMayReadEvents(const juce::Component& c)
{
    auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = juceDisplay();
    if (system == nullptr || display == nullptr) return false;
    if (juce::X11Symbols::getInstance()->xEventsQueued(display, QueuedAlready) > 0) return true;
    auto* peer = c.getPeer();
    return peer != nullptr && system->getNumPaintsPendingForWindow(static_cast<::Window>(
                                  reinterpret_cast<juce::pointer_sized_uint>(peer->getNativeHandle()))) > 0;
}

// Hands JUCE the events Xlib holds (QueuedAlready) or also those the server has sent
// (QueuedAfterReading), if any; true when there were some. An event may run a loop of its own (a
// modal one) that comes back here: each kind of drain takes one pass at a time, and a modal loop
// entered from one still gets the other's.
bool handOn(int queued, bool& busy)
{
    auto* display = juceDisplay();
    if (display == nullptr || busy) return false;
    auto* x = juce::X11Symbols::getInstance();
    if (x->xEventsQueued(display, queued) == 0) return false;
    busy = true;
    juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd(x->xConnectionNumber(display));
    busy = false;
    return true;
}

bool queueBusy = false, inputBusy = false;

// Input first looks at the connection only while the window is busy: from a frame that found
// events, or a paint in flight, or events in Xlib's queue, for this many frames on (half a second
// at 60 Hz). An idle window then reads nothing and posts nothing; a key pressed while it idles wakes
// JUCE's loop, which waits on the connection, at once.
constexpr int framesAfterActivity = 30;

struct Activity
{
    int quietFrames = framesAfterActivity;
    bool watching() const { return quietFrames < framesAfterActivity; }
};

// The vblank of a window whose input goes first.
void inputFirstFrame(const juce::Component& component, const std::shared_ptr<Activity>& activity)
{
    if (frameMayReadEvents(component))
        activity->quietFrames = 0;
    else if (activity->watching())
        ++activity->quietFrames;
    if (!activity->watching()) return;
    // After the frame's own work, so that what it read is handed over too. It looks past Xlib's
    // queue: writing the frame's picture may read what arrived meanwhile into the connection's own
    // queue, which neither the socket nor Xlib's queue then shows, and that would wait for the
    // next frame.
    juce::MessageManager::callAsync(
        [activity]
        {
            if (handOn(QueuedAfterReading, inputBusy)) activity->quietFrames = 0;
        });
    // Last: the events may take the component (and this callback) away; `activity` is held here.
    const auto held = activity;
    if (handOn(QueuedAfterReading, inputBusy)) held->quietFrames = 0;
}

} // namespace

XEventDrain::XEventDrain(juce::Component& component, Input input)
    : vblank_(std::make_unique<juce::VBlankAttachment>(
          &component,
          [&component, input, activity = std::make_shared<Activity>()]
          {
              if (input == Input::first) inputFirstFrame(component, activity);
              // After the frame's own work, so that what it read is handed over too.
              else if (frameMayReadEvents(component))
                  juce::MessageManager::callAsync([] { handOn(QueuedAlready, queueBusy); });
          }))
{
}

void XEventDrain::handOnArrivedInput()
{
    (void)handOn(QueuedAfterReading, inputBusy);
}

#else

XEventDrain::XEventDrain(juce::Component&, Input) {}

void XEventDrain::handOnArrivedInput() {}

#endif

XEventDrain::~XEventDrain() = default;

} // namespace q51
