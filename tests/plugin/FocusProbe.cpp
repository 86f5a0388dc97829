// Another application on the test's X display, for the focus checks: a small window named
// "focus-probe" that writes one line to stdout for each key press it gets ("key <keysym name>")
// and each change of its input focus ("focus-in", "focus-out"). It never takes the focus by
// itself: the test gives it, as a window manager would. Quits after the seconds given (default
// 30) or when killed.
// Its other uses, each done at once:
//   FocusProbe key down|up <keysym>  presses or releases the key through XTest, waits until the
//                                    server has it, and prints the steady clock then (µs, as the
//                                    app's note log writes it)
//   FocusProbe focus root|none|pointerroot  puts the X input focus there, as window managers do
//   FocusProbe getfocus              prints the focused window's id, or root, none or pointerroot
// Usage: FocusProbe [seconds]
#include <poll.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
long long steadyMicroseconds()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int fakeKey(Display* display, const char* direction, const char* name)
{
    const KeySym sym = XStringToKeysym(name);
    const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(display, sym);
    if (code == 0)
    {
        std::fprintf(stderr, "FocusProbe: no key %s\n", name);
        return 1;
    }
    XTestFakeKeyEvent(display, code, std::strcmp(direction, "down") == 0 ? True : False, CurrentTime);
    XSync(display, False);
    std::printf("%lld\n", steadyMicroseconds());
    return 0;
}

int setFocus(Display* display, const char* where)
{
    Window target = PointerRoot;
    if (std::strcmp(where, "root") == 0)
        target = DefaultRootWindow(display);
    else if (std::strcmp(where, "none") == 0)
        target = None;
    XSetInputFocus(display, target, RevertToNone, CurrentTime);
    XSync(display, False);
    return 0;
}

int printFocus(Display* display)
{
    Window focused = None;
    int revert = 0;
    XGetInputFocus(display, &focused, &revert);
    if (focused == None)
        std::printf("none\n");
    else if (focused == PointerRoot)
        std::printf("pointerroot\n");
    else if (focused == DefaultRootWindow(display))
        std::printf("root\n");
    else
        std::printf("%lu\n", focused);
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
    {
        std::fprintf(stderr, "FocusProbe: no X display\n");
        return 1;
    }
    if (argc == 4 && std::strcmp(argv[1], "key") == 0) return fakeKey(display, argv[2], argv[3]);
    if (argc == 3 && std::strcmp(argv[1], "focus") == 0) return setFocus(display, argv[2]);
    if (argc == 2 && std::strcmp(argv[1], "getfocus") == 0) return printFocus(display);

    const double seconds = argc > 1 ? std::atof(argv[1]) : 30.0;
    const int screen = DefaultScreen(display);
    const Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, 200, 120, 0,
                                              BlackPixel(display, screen), WhitePixel(display, screen));
    XStoreName(display, window, "focus-probe");
    XSelectInput(display, window, KeyPressMask | FocusChangeMask | StructureNotifyMask);
    XMapRaised(display, window);
    XFlush(display);

    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    pollfd fd{ConnectionNumber(display), POLLIN, 0};
    while (std::chrono::steady_clock::now() < end)
    {
        while (XPending(display) > 0)
        {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == KeyPress)
            {
                char text[8];
                KeySym sym = NoSymbol;
                XLookupString(&event.xkey, text, sizeof text, &sym, nullptr);
                const char* name = XKeysymToString(sym);
                std::printf("key %s\n", name != nullptr ? name : "?");
            }
            else if (event.type == FocusIn)
                std::printf("focus-in\n");
            else if (event.type == FocusOut)
                std::printf("focus-out\n");
            else if (event.type == MapNotify)
                std::printf("mapped\n");
            std::fflush(stdout);
        }
        poll(&fd, 1, 50);
    }
    XCloseDisplay(display);
    return 0;
}
