// JUCE's own switch for using its X11 window system from outside the module (the display and
// the symbols it loaded); it must come before anything includes the module.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/support/WindowSizeHints.h"
#include "ui/support/X11Display.h"

namespace q51
{

// Publishes only when the content sits in a window with a native peer and JUCE has an X
// connection. The frame is the window's size minus the content's shown size. For example, a
// 400×300 content shown in a 400×324 window with a smallest size of 200×150 gives a minimum of
// 200×174.
void publishMinimumSize(juce::Component& content, juce::Point<int> smallest)
{
#if JUCE_LINUX || JUCE_BSD
    auto* window = content.getTopLevelComponent();
    auto* peer = window != nullptr ? window->getPeer() : nullptr;
    auto* display = juceDisplay();
    if (peer == nullptr || display == nullptr) return;

    // The content at its smallest, in the window's units, and the window's frame around it.
    const auto shown = window->getLocalArea(&content, content.getLocalBounds());
    // Both areas go through getLocalArea, so any transform between content and window scales the
    // smallest size the same way as the shown one.
    const auto least = window->getLocalArea(&content, juce::Rectangle<int>(smallest.x, smallest.y));
    const int minimumWidth = least.getWidth() + window->getWidth() - shown.getWidth();
    const int minimumHeight = least.getHeight() + window->getHeight() - shown.getHeight();

    // The hints replace JUCE's, which say the window's place and size were chosen: they stay.
    auto* x = juce::X11Symbols::getInstance();
    auto* hints = x->xAllocSizeHints();
    if (hints == nullptr) return;
    // Peer bounds and the minimum are in logical units, and X wants physical pixels. At scale 2 a
    // minimum of 200 becomes 400, and jmax keeps each at least 1.
    const double scale = peer->getPlatformScaleFactor();
    const auto bounds = (peer->getBounds().toDouble() * scale).toNearestInt();
    hints->flags = USSize | USPosition | PMinSize;
    hints->x = bounds.getX();
    hints->y = bounds.getY();
    hints->width = bounds.getWidth();
    hints->height = bounds.getHeight();
    hints->min_width = juce::jmax(1, juce::roundToInt(minimumWidth * scale));
    hints->min_height = juce::jmax(1, juce::roundToInt(minimumHeight * scale));
    {
        // JUCE's display is shared with its own event handling, so the Xlib call runs under its
        // lock. The hints are freed after it either way.
        juce::XWindowSystemUtilities::ScopedXLock lock;
        x->xSetWMNormalHints(
            display,
            static_cast<::Window>(reinterpret_cast<juce::pointer_sized_uint>(peer->getNativeHandle())),
            hints);
    }
    x->xFree(hints);
#else
    juce::ignoreUnused(content, smallest);
#endif
}

MinimumSizeHints::MinimumSizeHints(juce::Component& content, juce::Point<int> smallest)
    : content_(content), smallest_(smallest)
{
    content_.addComponentListener(this);
    // The content is listened to before follow() so that its own resizes and reparenting are heard
    // from the start.
    follow();
}

MinimumSizeHints::~MinimumSizeHints()
{
    // When the content is its own top-level window, window_ is the content itself and was never
    // added a second time, so it is removed only once.
    if (window_ != nullptr && window_ != &content_) window_->removeComponentListener(this);
    content_.removeComponentListener(this);
}

void MinimumSizeHints::contentPainted()
{
    // Only the first paint after follow() publishes; later paints return at once.
    if (!firstPaint_) return;
    firstPaint_ = false;
    publishMinimumSize(content_, smallest_);
}

void MinimumSizeHints::componentMovedOrResized(juce::Component&, bool, bool)
{
    publishMinimumSize(content_, smallest_);
}

void MinimumSizeHints::componentParentHierarchyChanged(juce::Component&)
{
    follow();
}

void MinimumSizeHints::componentVisibilityChanged(juce::Component&)
{
    publishMinimumSize(content_, smallest_);
}

void MinimumSizeHints::componentBeingDeleted(juce::Component& component)
{
    // The pointer is dropped so that the destructor and follow() never touch a deleted window.
    if (&component == window_ && window_ != &content_)
    {
        window_->removeComponentListener(this);
        window_ = nullptr;
    }
}

void MinimumSizeHints::follow()
{
    auto* window = content_.getTopLevelComponent();
    // getTopLevelComponent returns the content itself when it has no parent, so window_ is never
    // null after this. The listener moves only when the window really changed.
    if (window != window_)
    {
        if (window_ != nullptr && window_ != &content_) window_->removeComponentListener(this);
        window_ = window;
        if (window_ != &content_) window_->addComponentListener(this);
    }
    // Re-arms contentPainted, because JUCE resizes a new window on its first paint without telling
    // listeners.
    firstPaint_ = true;
    publishMinimumSize(content_, smallest_);
}

} // namespace q51
