// JUCE's own switch for using its X11 window system from outside the module (the display and
// the symbols it loaded); it must come before anything includes the module.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/keyboard/TypingKeyState.h"

#if JUCE_LINUX || JUCE_BSD

#include <dlfcn.h>

#include <array>
#include <cstring>

#include "ui/keyboard/TypingKeys.h"
#include "ui/support/WindowFocus.h"
#include "ui/support/X11Display.h"
#include "ui/support/XEventDrain.h"

namespace q51
{
namespace
{
// The calls JUCE does not load, from the same libX11 it loaded.
struct ExtraXCalls
{
    using SetDetectableAutoRepeat = Bool (*)(Display*, Bool, Bool*);
    using GetMap = XkbDescPtr (*)(Display*, unsigned int, unsigned int);
    using GetNames = Status (*)(Display*, unsigned int, XkbDescPtr);
    using FreeKeyboard = void (*)(XkbDescPtr, unsigned int, Bool);
    using CheckIfEvent = Bool (*)(Display*, XEvent*, Bool (*)(Display*, XEvent*, XPointer), XPointer);

    SetDetectableAutoRepeat setDetectableAutoRepeat = nullptr;
    CheckIfEvent checkIfEvent = nullptr;
    GetMap getMap = nullptr;
    GetNames getNames = nullptr;
    FreeKeyboard freeKeyboard = nullptr;

    static const ExtraXCalls& get()
    {
        static const ExtraXCalls calls = []
        {
            ExtraXCalls c;
            if (void* lib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL))
            {
                c.setDetectableAutoRepeat =
                    reinterpret_cast<SetDetectableAutoRepeat>(dlsym(lib, "XkbSetDetectableAutoRepeat"));
                c.getMap = reinterpret_cast<GetMap>(dlsym(lib, "XkbGetMap"));
                c.getNames = reinterpret_cast<GetNames>(dlsym(lib, "XkbGetNames"));
                c.freeKeyboard = reinterpret_cast<FreeKeyboard>(dlsym(lib, "XkbFreeKeyboard"));
                c.checkIfEvent = reinterpret_cast<CheckIfEvent>(dlsym(lib, "XCheckIfEvent"));
            }
            return c;
        }();
        return calls;
    }
};

// The key code of each typing key's place: by the XKB key name where the server names its keys,
// else the evdev code.
std::array<KeyCode, typing::keyCount> placeCodes(::Display* display)
{
    std::array<KeyCode, typing::keyCount> codes{};
    const auto& places = typing::places();
    for (std::size_t i = 0; i < places.size(); ++i)
        codes[i] = static_cast<KeyCode>(places[i].evdevCode);

    const auto& xkb = ExtraXCalls::get();
    if (xkb.getMap == nullptr || xkb.getNames == nullptr || xkb.freeKeyboard == nullptr) return codes;
    XkbDescPtr desc = xkb.getMap(display, 0, XkbUseCoreKbd);
    if (desc == nullptr) return codes;
    if (xkb.getNames(display, XkbKeyNamesMask, desc) == Success && desc->names != nullptr &&
        desc->names->keys != nullptr)
        for (std::size_t i = 0; i < places.size(); ++i)
            for (int code = desc->min_key_code; code <= desc->max_key_code; ++code)
                if (const char* name = desc->names->keys[code].name;
                    std::strncmp(name, places[i].xkbName.data(), XkbKeyNameLength) == 0)
                {
                    codes[i] = static_cast<KeyCode>(code);
                    break;
                }
    xkb.freeKeyboard(desc, 0, True);
    return codes;
}

// The keys by their place, read from JUCE's own record of which key codes are down (kept from
// the X events in the order they are handled). JUCE asks that record by key symbol; each place's
// symbol in the first group leads back to its code.
class X11Keys final : public TypingKeyState
{
public:
    explicit X11Keys(::Display* display) : display_(display), codes_(placeCodes(display)) {}

    std::set<char32_t> keysDown() const override
    {
        std::set<char32_t> down;
        const auto& places = typing::places();
        for (std::size_t i = 0; i < places.size(); ++i)
            if (const auto sym = symbolOf(i);
                sym && juce::KeyPress::isKeyCurrentlyDown(static_cast<int>(*sym)))
                down.insert(places[i].key);
        return down;
    }

    std::set<char32_t> keysDownOnArrival() const override
    {
        // The server follows each FocusIn with a KeymapNotify, the keys down at that moment; JUCE
        // copies it into its record only when it gets to it, after the focus change is handled.
        XKeymapEvent keymap{};
        if (!waitingKeymap(keymap)) return keysDown();
        std::set<char32_t> down;
        const auto& places = typing::places();
        for (std::size_t i = 0; i < places.size(); ++i)
        {
            const int code = codes_[i];
            if (symbolOf(i) && (keymap.key_vector[code / 8] & (1 << (code % 8))) != 0)
                down.insert(places[i].key);
        }
        return down;
    }

    bool focusInOwnWindow() const override { return keyFocusInOwnWindow(); }

    std::optional<char32_t> keyOf(const juce::KeyPress& press) const override
    {
        const auto c = static_cast<KeySym>(press.getTextCharacter());
        if (c == 0) return std::nullopt;
        const KeySym wanted[] = {c, 0x01000000 | c};
        auto* x = juce::X11Symbols::getInstance();
        const auto& places = typing::places();
        for (std::size_t i = 0; i < places.size(); ++i)
            for (unsigned group = 0; group < 4; ++group)
                for (unsigned level = 0; level < 2; ++level)
                {
                    const KeySym sym = x->xkbKeycodeToKeysym(display_, codes_[i], group, level);
                    if (sym != NoSymbol && (sym == wanted[0] || sym == wanted[1])) return places[i].key;
                }
        return std::nullopt;
    }

    bool modifiersDown() const override
    {
        // JUCE keeps Super out of its modifiers; its key state has the Super keys.
        const auto mods = juce::ModifierKeys::currentModifiers;
        return mods.isCtrlDown() || mods.isAltDown() || mods.isCommandDown() ||
               juce::KeyPress::isKeyCurrentlyDown(extended | (XK_Super_L & 0xff)) ||
               juce::KeyPress::isKeyCurrentlyDown(extended | (XK_Super_R & 0xff));
    }

    void attach(juce::Component& view) override
    {
        // A held key then repeats as presses alone, with no release between them.
        if (const auto& xkb = ExtraXCalls::get(); xkb.setDetectableAutoRepeat != nullptr)
        {
            Bool supported = False;
            xkb.setDetectableAutoRepeat(display_, True, &supported);
        }
        // Keys go to the engine before the frame's repaint.
        drain_ = std::make_unique<XEventDrain>(view, XEventDrain::Input::first);
    }

    void detach() override { drain_.reset(); }

private:
    static constexpr int extended = 0x10000000; // JUCE's flag for key symbols 0xffxx
    static constexpr int keyPressType = 2;      // X's KeyPress, whose name JUCE's headers take away

    // The symbol by which JUCE's record is asked about a place's key: the key's symbol in the first
    // group, when it leads back to the same key code; none otherwise (JUCE could not tell the key).
    std::optional<KeySym> symbolOf(std::size_t place) const
    {
        auto* x = juce::X11Symbols::getInstance();
        const KeySym sym = x->xkbKeycodeToKeysym(display_, codes_[place], 0, 0);
        if (sym == NoSymbol || sym >= 0x10000000 || x->xKeysymToKeycode(display_, sym) != codes_[place])
            return std::nullopt;
        return sym;
    }

    // The KeymapNotify that waits in the connection's queue ahead of any key event, read without
    // taking it from the queue (JUCE still handles it) and without blocking.
    bool waitingKeymap(XKeymapEvent& keymap) const
    {
        struct Search
        {
            enum class State
            {
                looking,
                found,
                keyFirst, // a key event comes first: JUCE's record is the one to read
            } state = State::looking;
            XKeymapEvent keymap{};
        } search;
        const auto look = [](::Display*, XEvent* e, XPointer arg) -> Bool
        {
            auto& s = *reinterpret_cast<Search*>(arg);
            if (s.state != Search::State::looking) return False;
            if (e->type == KeymapNotify)
            {
                s.keymap = e->xkeymap;
                s.state = Search::State::found;
            }
            else if (e->type == keyPressType || e->type == KeyRelease)
                s.state = Search::State::keyFirst;
            return False; // never taken: the queue stays as it was
        };
        const auto checkIfEvent = ExtraXCalls::get().checkIfEvent;
        if (checkIfEvent == nullptr) return false;
        XEvent unused;
        juce::XWindowSystemUtilities::ScopedXLock lock;
        checkIfEvent(display_, &unused, look, reinterpret_cast<XPointer>(&search));
        if (search.state != Search::State::found) return false;
        keymap = search.keymap;
        return true;
    }
    ::Display* display_;
    std::array<KeyCode, typing::keyCount> codes_;
    std::unique_ptr<XEventDrain> drain_;
};
} // namespace

std::unique_ptr<TypingKeyState> x11TypingKeys()
{
    auto* display = juceDisplay();
    if (display == nullptr) return nullptr;
    return std::make_unique<X11Keys>(display);
}

} // namespace q51

#else

namespace q51
{
std::unique_ptr<TypingKeyState> x11TypingKeys()
{
    return nullptr;
}
} // namespace q51

#endif
