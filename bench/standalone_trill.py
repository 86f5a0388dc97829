#!/usr/bin/env python3
"""A 20-notes-a-second trill played into the standalone app behind its overlays, on an X display.

Starts the app at its default window size over a scratch home, playing into a private dummy JACK
server (48 kHz, 256 frames) so that the scope runs, opens each case from the panel menu (nothing,
SOUNDS, PATCH SHEET), plays a trill on a and s through XTest on its own clock (each key let go
10 ms before the next goes down, as the trill benchmark does) and reads the app's note log
(Q51_NOTE_QUEUE_LOG, steady-clock µs). Prints, per case, the delays from each press to its note-on
(p50, p99, max, in ms) and writes a screenshot of the window at 1x (PNG) into OUT after each
case, and one once the overlays have closed.

    xvfb-run -a -s "-screen 0 1280x800x24" bench/standalone_trill.py APP OUT [NOTES]

Needs xdotool, jackd and libXtst. The server's key repeat stays on (its default).
"""
import ctypes
import os
import struct
import subprocess
import sys
import tempfile
import time
import zlib

x11 = ctypes.CDLL("libX11.so.6")
xtst = ctypes.CDLL("libXtst.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XStringToKeysym.restype = ctypes.c_ulong
x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
x11.XKeysymToKeycode.restype = ctypes.c_ubyte
x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x11.XFlush.argtypes = [ctypes.c_void_p]
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XGetImage.restype = ctypes.c_void_p
x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                          ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]


class XImage(ctypes.Structure):
    # The leading fields of Xlib's XImage, up to the pixel layout read here.
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_ubyte)),
                ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int),
                ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


def now_us():
    return time.clock_gettime_ns(time.CLOCK_MONOTONIC) // 1000  # the app's steady clock


def xdotool(*args):
    return subprocess.run(["xdotool", *args], capture_output=True, text=True, check=False).stdout


def visible_window(name, tries):
    """The first visible window whose name matches, waited for 0.1 s a try; "" if none came."""
    for _ in range(tries):
        window = xdotool("search", "--onlyvisible", "--name", name).split("\n")[0]
        if window:
            return window
        time.sleep(0.1)
    return ""


def screenshot(display, x, y, w, h, path):
    ZPixmap, AllPlanes = 2, 0xFFFFFFFF
    image = ctypes.cast(x11.XGetImage(display, x11.XDefaultRootWindow(display), x, y, w, h, AllPlanes, ZPixmap),
                        ctypes.POINTER(XImage)).contents
    assert image.bits_per_pixel == 32, "a 24-bit display keeps pixels in 32 bits"
    data = ctypes.string_at(image.data, image.bytes_per_line * h)
    rows = b"".join(b"\0" + bytes(data[r * image.bytes_per_line + c * 4 + i] for c in range(w) for i in (2, 1, 0))
                    for r in range(h))
    chunk = lambda kind, body: struct.pack(">I", len(body)) + kind + body + struct.pack(
        ">I", zlib.crc32(kind + body) & 0xFFFFFFFF)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(rows, 6)) + chunk(b"IEND", b""))


def ons(log):
    with open(log) as f:
        return [int(line.split()[0]) for line in f if line.split()[1:2] == ["on"]]


def percentile(values, p):
    values = sorted(values)
    return values[min(len(values) - 1, int(p * (len(values) - 1) + 0.5))]


def main():
    app, out = sys.argv[1], sys.argv[2]
    notes = int(sys.argv[3]) if len(sys.argv) > 3 else 400
    os.makedirs(out, exist_ok=True)
    home = tempfile.mkdtemp(prefix="q51-trill-")
    log = os.path.join(home, "notes.log")
    open(log, "w").close()
    env = dict(os.environ, HOME=home, Q51_HOME=home + "/q51", XDG_CONFIG_HOME=home + "/config",
               XDG_DATA_HOME=home + "/data", Q51_NOTE_QUEUE_LOG=log,
               JACK_DEFAULT_SERVER="q51trill%d" % os.getpid(), JACK_NO_START_SERVER="1")
    jack = subprocess.Popen(["jackd", "--no-realtime", "--name", env["JACK_DEFAULT_SERVER"], "-d", "dummy",
                             "--rate", "48000", "--period", "256"], env=env, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    time.sleep(1)
    proc = subprocess.Popen([app], env=env, stdout=open(home + "/app.log", "w"), stderr=subprocess.STDOUT)
    try:
        window = visible_window("^Q-51$", 300)
        assert window, "no window"
        xdotool("windowfocus", "--sync", window)
        geometry = dict(l.split("=") for l in xdotool("getwindowgeometry", "--shell", window).split())
        X, Y, W, H = (int(geometry[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))

        def face(fx, fy):
            # JUCE's frame: a 26-pixel title bar in a 4-pixel border; the face scaled to fit, centred.
            w, h = W - 8, H - 34
            s = min(w / 1224, h / 676)
            return str(int(X + 4 + (w - 1224 * s) / 2 + fx * s)), str(int(Y + 30 + (h - 676 * s) / 2 + fy * s))

        display = x11.XOpenDisplay(None)
        key = {k: x11.XKeysymToKeycode(display, x11.XStringToKeysym(k)) for k in (b"a", b"s")}

        def send(k, down):
            xtst.XTestFakeKeyEvent(display, key[k], 1 if down else 0, 0)
            x11.XFlush(display)
            return now_us()

        for _ in range(50):  # the keyboard takes the keys once the window is up
            send(b"a", True)
            send(b"a", False)
            time.sleep(0.1)
            if ons(log):
                break
        assert ons(log), "a never played"
        time.sleep(2)  # the audio and the scope settle

        print("window %dx%d at %d,%d; %d notes at 20 a second" % (W, H, X, Y, notes))
        for name, item in (("nothing", 0), ("library", 2), ("patch sheet", 3)):
            if item:
                xdotool("mousemove", *face(600, 470))
                time.sleep(0.1)
                xdotool("click", "3")
                menu = visible_window("^menu$", 50)
                assert menu, "no panel menu"
                time.sleep(0.5)  # as a player's hand: a menu takes no click in its first moments
                m = dict(l.split("=") for l in xdotool("getwindowgeometry", "--shell", menu).split())
                xdotool("mousemove", str(int(m["X"]) + 40), str(int(m["Y"]) + 12 + 21 * (item - 1)))
                time.sleep(0.1)
                xdotool("click", "1")
                xdotool("mousemove", str(X + 2), str(Y + H - 2))  # out of the way: no hover lit
                time.sleep(1.5)
            before = len(ons(log))
            presses = []
            start = time.monotonic() + 0.05
            for k in range(notes):
                which = b"a" if k % 2 == 0 else b"s"
                time.sleep(max(0.0, start + k * 0.05 - time.monotonic()))
                presses.append(send(which, True))
                time.sleep(max(0.0, start + (k + 1) * 0.05 - 0.01 - time.monotonic()))
                send(which, False)
            time.sleep(1)
            got = ons(log)[before:]
            if len(got) == notes:
                delays = [(on - pressed) / 1000.0 for on, pressed in zip(got, presses)]
                print("%-12s note-on delay p50 %.2f ms, p99 %.2f ms, max %.2f ms" %
                      (name, percentile(delays, 0.5), percentile(delays, 0.99), max(delays)))
            else:
                print("%s: %d of %d notes queued" % (name, len(got), notes))
            shot = os.path.join(out, "trill-behind-%s.png" % name.replace(" ", "-"))
            screenshot(display, X, Y, W, H, shot)
            if item:
                xdotool("key", "Escape")  # closes the overlay on top
                time.sleep(0.5)
        # What the overlays covered is all painted again once they close.
        screenshot(display, X, Y, W, H, os.path.join(out, "trill-closed.png"))
    finally:
        proc.terminate()
        proc.wait()
        jack.terminate()
        jack.wait()


if __name__ == "__main__":
    main()
