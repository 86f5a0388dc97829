#pragma once

#include <array>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/keyboard/TypingKeyState.h"
#include "ui/keyboard/TypingKeys.h"

namespace q51::test
{

// X key events as the server sends them: a key code (evdev), press or release, the server time.
struct XKey
{
    bool press;
    int code;
    unsigned long time;
};

// What each key code types: a layout for the test (US unless told otherwise).
using XLayout = std::map<int, char32_t>;

inline XLayout usLayout()
{
    XLayout layout;
    for (const auto& place : typing::places())
        layout[place.evdevCode] = place.key;
    layout[24] = U'q';
    return layout;
}

// German: z and y change places. French: a and q, z and w change places, ; types m.
inline XLayout germanLayout()
{
    auto layout = usLayout();
    layout[52] = U'y';
    layout[29] = U'z';
    return layout;
}

inline XLayout frenchLayout()
{
    auto layout = usLayout();
    layout[38] = U'q';
    layout[24] = U'a';
    layout[52] = U'w';
    layout[25] = U'z';
    layout[47] = U'm';
    return layout;
}

// Hands a component the calls JUCE's X11 peer makes for a run of X events read in one go, and
// keeps the key state JUCE keeps (by key code) for the keyboard's questions: a release followed
// in the same run by a press of the same key at the same time is a key repeat and is dropped;
// any other release clears the key and tells keyStateChanged(false); a press sets it, tells
// keyStateChanged(true), then keyPressed with the character the layout types. Also keeps the
// server's own record, which differs from JUCE's while the keys go to another application, and
// the focus moves that JUCE's record follows only late.
class XKeyFeed
{
public:
    explicit XKeyFeed(XLayout layout = usLayout()) : layout_(std::move(layout)) {}

    void deliver(juce::Component& target, const std::vector<XKey>& events, juce::ModifierKeys mods = {})
    {
        for (std::size_t i = 0; i < events.size(); ++i)
        {
            const auto& e = events[i];
            if (!e.press)
            {
                const bool repeat = i + 1 < events.size() && events[i + 1].press &&
                                    events[i + 1].code == e.code && events[i + 1].time == e.time;
                if (repeat) continue;
                down_.erase(e.code);
                server_.erase(e.code);
                target.keyStateChanged(false);
                continue;
            }
            down_.insert(e.code);
            server_.insert(e.code);
            modifiers_ = mods;
            target.keyStateChanged(true);
            const char32_t c = layout_.contains(e.code) ? layout_.at(e.code) : U'?';
            target.keyPressed(juce::KeyPress(static_cast<int>(c), mods, static_cast<juce::juce_wchar>(c)));
        }
    }

    // A key event JUCE handles for another target than the keyboard (a view with the focus, a menu):
    // its record follows, and nothing is told here.
    void elsewhere(int code, bool press)
    {
        outside(code, press);
        if (press)
            down_.insert(code);
        else
            down_.erase(code);
    }
    // A key event that goes to another application: only the server knows.
    void outside(int code, bool press)
    {
        if (press)
            server_.insert(code);
        else
            server_.erase(code);
    }
    // The focus comes back to the component: JUCE tells it, then reads the server's KeymapNotify
    // into its record.
    void arrive(juce::Component& target)
    {
        arriving_ = true;
        target.focusGained(juce::Component::focusChangedDirectly);
        arriving_ = false;
        down_ = server_;
    }
    // The focus comes back to another view of the window: only JUCE's record follows.
    void arriveElsewhere() { down_ = server_; }
    bool focusInApp = true; // what the key state tells of where the focus is
    bool isServerDown(int code) const { return server_.contains(code); }

    // The key state the keyboard reads, backed by this feed (which must outlive it).
    std::unique_ptr<TypingKeyState> keyState() { return std::make_unique<State>(*this); }

    void setLayout(XLayout layout) { layout_ = std::move(layout); }
    bool isDown(int code) const { return down_.contains(code); }

private:
    class State final : public TypingKeyState
    {
    public:
        explicit State(XKeyFeed& feed) : feed_(feed) {}
        std::set<char32_t> keysDown() const override { return keysIn(feed_.down_); }
        std::set<char32_t> keysDownOnArrival() const override
        {
            return keysIn(feed_.arriving_ ? feed_.server_ : feed_.down_);
        }
        bool focusInOwnWindow() const override { return feed_.focusInApp; }
        static std::set<char32_t> keysIn(const std::set<int>& codes)
        {
            std::set<char32_t> down;
            for (const auto& place : typing::places())
                if (codes.contains(place.evdevCode)) down.insert(place.key);
            return down;
        }
        std::optional<char32_t> keyOf(const juce::KeyPress& press) const override
        {
            const auto c = static_cast<char32_t>(press.getTextCharacter());
            for (const auto& [code, typed] : feed_.layout_)
                if (typed == c)
                    for (const auto& place : typing::places())
                        if (place.evdevCode == code) return place.key;
            return std::nullopt;
        }
        bool modifiersDown() const override
        {
            return feed_.modifiers_.isCtrlDown() || feed_.modifiers_.isAltDown() || feed_.super;
        }

    private:
        XKeyFeed& feed_;
    };

    XLayout layout_;
    std::set<int> down_;   // JUCE's record
    std::set<int> server_; // the server's
    bool arriving_ = false;
    juce::ModifierKeys modifiers_;

public:
    bool super = false; // the Super key is held
};

// Evdev key codes of the typing keys (their US characters).
inline int codeOf(char32_t key)
{
    for (const auto& place : typing::places())
        if (place.key == key) return place.evdevCode;
    return 24; // q
}

} // namespace q51::test
