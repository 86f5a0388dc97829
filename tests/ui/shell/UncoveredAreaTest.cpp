// What a closed chooser, alert or menu uncovered is painted again at once: the Expose the X server
// sends then may sit in Xlib's queue, read off the socket by JUCE's paint bookkeeping, where JUCE's
// loop never looks until more X traffic comes. Needs a display (the release tests run on a virtual
// one); skipped without one.
#include <gtest/gtest.h>

// JUCE's switch for its X11 window system (the display and the symbols it loaded), before anything
// includes the module; after GoogleTest, whose names X's macros would take.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "DesktopWindow.h"
#include "UiPanelFixture.h"
#include "ui/shell/ContentView.h"

namespace q51::test
{
namespace
{

// Counts the paints of the area under it; takes no clicks.
struct PaintCounter final : juce::Component
{
    PaintCounter() { setInterceptsMouseClicks(false, false); }
    void paint(juce::Graphics&) override { ++paints; }
    int paints = 0;
};

class UncoveredAreaTest : public UiPanelTest
{
protected:
    void SetUp() override
    {
        if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
            GTEST_SKIP() << "needs a display";
        DesktopWindow::ignoreXErrors();
    }

    // The X server uncovers the whole of `window` (as when a window over it goes), and JUCE's
    // paint bookkeeping reads the Expose off the socket before JUCE's loop sees it.
    static void uncoverWithTheEventQueued(juce::Component& window)
    {
        auto* display = juce::XWindowSystem::getInstance()->getDisplay();
        auto* x = juce::X11Symbols::getInstance();
        const auto handle = static_cast<::Window>(
            reinterpret_cast<juce::pointer_sized_uint>(window.getPeer()->getNativeHandle()));
        XEvent expose{};
        expose.xexpose.type = Expose;
        expose.xexpose.display = display;
        expose.xexpose.window = handle;
        expose.xexpose.width = window.getWidth();
        expose.xexpose.height = window.getHeight();
        x->xSendEvent(display, handle, False, ExposureMask, &expose);
        x->xSync(display, False);
        // Read off the socket into Xlib's queue, as JUCE's own check for finished paints does.
        x->xEventsQueued(display, QueuedAfterReading);
        ASSERT_GT(x->xEventsQueued(display, QueuedAlready), 0);
    }

    // Runs the message loop until `counter` has painted or `limit` milliseconds have passed.
    static bool paintedWithin(const PaintCounter& counter, int limit)
    {
        const int before = counter.paints;
        for (int waited = 0; waited < limit && counter.paints == before; waited += 10)
            pumpMessages(10);
        return counter.paints > before;
    }

    // Lets the window settle: shown, painted, nothing waiting.
    static void settle(const PaintCounter& counter)
    {
        for (int i = 0; i < 100 && counter.paints == 0; ++i)
            pumpMessages(10);
        pumpMessages(200);
    }
};

// Without the panel's drain JUCE leaves such an Expose queued until other X traffic reaches the
// window (a window with no drain stays unpainted here; other programs' windows on a shared display
// would wake it, so that is not asserted).
TEST_F(UncoveredAreaTest, ThePanelPaintsWhatWasUncovered)
{
    make();
    for (const bool part : {true, false})
    {
        ContentView content(context());
        content.setPartFace(part);
        PaintCounter counter;
        content.addAndMakeVisible(counter);
        content.setSize(ContentView::smallestWidth, ContentView::smallestHeight);
        counter.setBounds(content.getLocalBounds());
        content.addToDesktop(0);
        content.setVisible(true);
        settle(counter);
        uncoverWithTheEventQueued(content);
        EXPECT_TRUE(paintedWithin(counter, 2000)) << (part ? "part face" : "whole face");
    }
}

} // namespace
} // namespace q51::test
