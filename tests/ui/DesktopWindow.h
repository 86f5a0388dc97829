#pragma once

#include <dlfcn.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace q51::test
{

// A plain window on the test's X display (xvfb-run's, which has no window manager), shown and empty,
// for views that follow whether they are on screen. JUCE sets window-manager properties whose atoms
// a bare server lacks; Xlib's default handler would end the program on that error, so X errors are
// ignored, as JUCE does for its own applications. Main thread only.
class DesktopWindow final : public juce::Component
{
public:
    DesktopWindow(int width, int height)
    {
        ignoreXErrors();
        setSize(width, height);
        addToDesktop(0);
        setVisible(true);
    }

    // For windows JUCE puts up by itself (alerts, menus, dialogs), before the first of them.
    static void ignoreXErrors()
    {
        using Handler = int (*)(void*, void*);
        // The library JUCE loads for its windows; loaded here first, it is the same one.
        if (auto* x11 = dlopen("libX11.so.6", RTLD_NOW))
            if (auto* set = reinterpret_cast<Handler (*)(Handler)>(dlsym(x11, "XSetErrorHandler")))
                set([](void*, void*) { return 0; });
    }
};

} // namespace q51::test
