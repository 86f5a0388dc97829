// Another application on the test's X display, for the focus checks: a small window named
// "focus-probe" that writes one line to stdout for each key press it gets ("key <keysym name>")
// and each change of its input focus ("focus-in", "focus-out"). It never takes the focus by
// itself: the test gives it, as a window manager would. Quits after the seconds given (default
// 30) or when killed.
// Usage: FocusProbe [seconds]
#include <poll.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    const double seconds = argc > 1 ? std::atof(argv[1]) : 30.0;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
    {
        std::fprintf(stderr, "FocusProbe: no X display\n");
        return 1;
    }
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
