#pragma once

#include <memory>
#include <optional>
#include <set>

#include <juce_gui_basics/juce_gui_basics.h>

namespace q51
{

// What the playing keyboard asks about the computer keys: which typing keys are down (each by
// its US character, found by its place on the keyboard), which typing key a key press comes from,
// and whether Ctrl, Alt or Super is held. Main thread only.
class TypingKeyState
{
public:
    virtual ~TypingKeyState() = default;

    // The typing keys down now, as far as the key events delivered so far tell.
    virtual std::set<char32_t> keysDown() const = 0;
    // The same, while the focus comes to a window of ours: JUCE's record learns of the keys pressed
    // and released while another window had the focus only after it handled the focus change, so
    // the server's own record of that moment counts here when it is at hand.
    virtual std::set<char32_t> keysDownOnArrival() const { return keysDown(); }
    // Whether the key focus is in one of this application's windows, where the keys' releases
    // still arrive (an alert, a menu, a chooser of ours); false when another application or no
    // window has it. May ask the window system (a round trip).
    virtual bool focusInOwnWindow() const { return true; }
    // The typing key that types this key press's character, if any.
    virtual std::optional<char32_t> keyOf(const juce::KeyPress& press) const = 0;
    virtual bool modifiersDown() const = 0;
    // Typing starts on this view: whatever the platform needs so that each physical press
    // arrives once and at once.
    virtual void attach(juce::Component&) {}
    virtual void detach() {}
};

// The platform's: by key code on X11 (any layout plays the same places); elsewhere by the
// character each key types on a US layout.
std::unique_ptr<TypingKeyState> platformTypingKeys();

// The X11 key state, or none when JUCE does not run on an X display.
std::unique_ptr<TypingKeyState> x11TypingKeys();

} // namespace q51
