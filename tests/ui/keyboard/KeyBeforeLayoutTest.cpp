// A key that is waiting on the display when a published change's work comes up reaches the engine
// first. JUCE's loop runs all of a turn's posted messages before it reads the X connection, so
// without the hand-on a change's layout (here: a relay of the test's own) ran before a key that
// was pressed before it. Needs a display (the release tests run on a virtual one); skipped
// without one.
#include <gtest/gtest.h>

// JUCE's switch for its X11 window system (the display and the symbols it loaded), before anything
// includes the module; after GoogleTest, whose names X's macros would take.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include <poll.h>

#include <optional>

#include "DesktopWindow.h"
#include "UiPanelFixture.h"
#include "ui/keyboard/KeyboardView.h"
#include "ui/support/ChangeRelay.h"

namespace q51::test
{
namespace
{

class KeyBeforeLayoutTest : public UiPanelTest
{
protected:
    void SetUp() override
    {
        if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
            GTEST_SKIP() << "needs a display";
        DesktopWindow::ignoreXErrors();
    }

    // The server sends `window` a key event for the key that types a, as for a press or a release
    // on the computer keyboard; returns once it has come back, not yet handed to JUCE.
    static void keyArrives(juce::Component& window, bool press)
    {
        auto* display = juce::XWindowSystem::getInstance()->getDisplay();
        auto* x = juce::X11Symbols::getInstance();
        const auto handle = static_cast<::Window>(
            reinterpret_cast<juce::pointer_sized_uint>(window.getPeer()->getNativeHandle()));
        XEvent key{};
        key.xkey.type = press ? 2 : KeyRelease; // KeyPress: JUCE takes that name from X
        key.xkey.display = display;
        key.xkey.window = handle;
        key.xkey.root = x->xRootWindow(display, x->xDefaultScreen(display));
        key.xkey.time = static_cast<::Time>(juce::Time::getMillisecondCounter());
        key.xkey.keycode = x->xKeysymToKeycode(display, XK_a);
        key.xkey.same_screen = True;
        x->xSendEvent(display, handle, False, NoEventMask, &key); // to the window's own client
        x->xFlush(display);
        // Writing may read what the server sent meanwhile into Xlib's queue: waiting there or on the
        // socket, the key waits for JUCE's loop either way.
        pollfd socket{x->xConnectionNumber(display), POLLIN, 0};
        for (int waited = 0; waited < 2000; waited += 10)
            if (x->xEventsQueued(display, QueuedAlready) > 0 || poll(&socket, 1, 10) == 1) return;
        FAIL() << "the event never came back from the server";
    }
};

TEST_F(KeyBeforeLayoutTest, AWaitingKeyIsQueuedBeforeTheWorkOfAChangePublishedAfterIt)
{
    make();
    DesktopWindow window(600, 120);
    KeyboardView keyboard(context(), 13, 0, true);
    window.addAndMakeVisible(keyboard);
    keyboard.setBounds(window.getLocalBounds());
    window.toFront(true);
    ASSERT_TRUE(pumpUntil([&] { return keyboard.hasKeyboardFocus(false) || (keyboard.claimFocus(), false); }))
        << "the keyboard never took the key focus";
    pumpMessages(100);

    std::optional<int> queued;
    controller->onNoteQueued = [&](int midi, bool on)
    {
        if (on) queued = midi;
    };
    std::optional<bool> keyFirst; // at the layout: whether the note was already queued
    ChangeRelay layout(synth().changes, [&] { keyFirst = keyFirst.value_or(queued.has_value()); });

    keyArrives(window, true);
    synth().changes.sendChange(); // as a new sound or an opened drawer would, after the key
    ASSERT_TRUE(pumpUntil([&] { return keyFirst.has_value() && queued.has_value(); }));
    EXPECT_TRUE(*keyFirst);
    EXPECT_EQ(queued, 48 + 12 * synth().octave());

    keyArrives(window, false);
    pumpMessages(50);
    controller->onNoteQueued = nullptr;
}

} // namespace
} // namespace q51::test
