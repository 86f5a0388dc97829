// How long a typed key takes to reach the engine's event queue on a real X display: the whole
// face in a window with the scope running (and, in the second run, the whole face repainted at
// every frame), played through XTest from a second connection. Each iteration presses a at a
// random point of the frame, times the press until the note is queued, then releases it. Needs an
// X display (run it under xvfb-run); the counters give the median, the 99th percentile and the
// worst delay in milliseconds, and the time whole-window paints took.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <unistd.h>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "UiBenchSupport.h"
#include "app/SynthController.h"
#include "dsp/SynthEngine.h"
#include "ui/keyboard/KeyboardView.h"
#include "ui/shell/ContentView.h"
#include "ui/shell/WholeFace.h"

// Last: Xlib's macros (KeyPress, None, Bool …) would clash with JUCE's names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace juce
{
// JUCE's own message loop step (the one its run loop repeats): blocks until an event source is
// ready, then dispatches what is pending. runDispatchLoopUntil() would sleep 1 ms when idle and
// add that to every delay measured.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
using namespace q51;
using Clock = std::chrono::steady_clock;

using Rig = bench::ViewRig;

// Runs the message loop until `done` or the limit; true when done. The window's frame timer
// wakes the loop at every frame.
template <class F> bool pumpUntil(F done, std::chrono::milliseconds limit)
{
    const auto end = Clock::now() + limit;
    while (!done())
    {
        if (Clock::now() > end) return false;
        juce::dispatchNextMessageOnSystemQueue(false);
    }
    return true;
}

void pumpFor(std::chrono::milliseconds time)
{
    pumpUntil([] { return false; }, time);
}

// The window: the panel inside a frame that times each paint of the whole tree and, when asked,
// repaints everything at every frame as a busy panel would.
struct Frame final : juce::Component, juce::Timer
{
    Frame(juce::Component& content, bool repaintAll) : content(content)
    {
        setOpaque(true);
        addAndMakeVisible(content);
        if (repaintAll) startTimerHz(60);
    }
    ~Frame() override { stopTimer(); }
    // A strip of the frame's own below the panel, so that its paint() runs (and starts the clock)
    // whenever the whole window is painted.
    void resized() override { content.setBounds(getLocalBounds().withTrimmedBottom(1)); }
    void timerCallback() override { repaint(); }
    void paint(juce::Graphics& g) override
    {
        started = Clock::now();
        g.fillAll(juce::Colours::black);
    }
    void paintOverChildren(juce::Graphics&) override
    {
        if (!started) return;
        paints.push_back(std::chrono::duration<double, std::milli>(Clock::now() - *started).count());
        started.reset();
    }
    juce::Component& content;
    std::optional<Clock::time_point> started;
    std::vector<double> paints; // whole-window paints, ms
};

double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    const auto at = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(at, values.size() - 1)];
}

void BM_TypedNoteToEngineQueue(benchmark::State& state)
{
    Display* xtest = XOpenDisplay(nullptr);
    if (xtest == nullptr)
    {
        state.SkipWithError("no X display");
        return;
    }
    // JUCE installs its forgiving X error handlers only in its own applications.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    Rig rig;
    std::optional<Clock::time_point> queuedOn, queuedOff;
    rig.synth->onNoteQueued = [&](int, bool on) { (on ? queuedOn : queuedOff) = Clock::now(); };

    ContentView content(PanelContext{*rig.synth, rig.main, *rig.standard});
    Frame frame(content, state.range(0) != 0);
    frame.setSize(1224, 677);
    frame.addToDesktop(0);
    frame.setVisible(true);
    frame.toFront(true);
    pumpFor(std::chrono::milliseconds(500));
    if (auto* face = content.wholeFace()) face->keyboard().claimFocus();
    pumpFor(std::chrono::milliseconds(200));

    const KeyCode a = XKeysymToKeycode(xtest, XK_a);
    std::mt19937 random(51);
    std::uniform_int_distribution<int> phase(0, 16);
    std::vector<double> delays;
    for (auto _ : state)
    {
        queuedOn.reset();
        queuedOff.reset();
        pumpFor(std::chrono::milliseconds(phase(random)));
        const auto pressed = Clock::now();
        XTestFakeKeyEvent(xtest, a, True, CurrentTime);
        XFlush(xtest);
        if (!pumpUntil([&] { return queuedOn.has_value(); }, std::chrono::milliseconds(1000)))
        {
            state.SkipWithError("the typed note never reached the engine (no key focus?)");
            break;
        }
        const double seconds = std::chrono::duration<double>(*queuedOn - pressed).count();
        state.SetIterationTime(seconds);
        delays.push_back(seconds * 1000.0);
        XTestFakeKeyEvent(xtest, a, False, CurrentTime);
        XFlush(xtest);
        pumpUntil([&] { return queuedOff.has_value(); }, std::chrono::milliseconds(1000));
    }
    if (!delays.empty())
    {
        state.counters["p50_ms"] = percentile(delays, 0.50);
        state.counters["p99_ms"] = percentile(delays, 0.99);
        state.counters["max_ms"] = *std::max_element(delays.begin(), delays.end());
    }
    if (!frame.paints.empty())
    {
        state.counters["whole_paints"] = static_cast<double>(frame.paints.size());
        state.counters["paint_p50_ms"] = percentile(frame.paints, 0.50);
        state.counters["paint_max_ms"] = *std::max_element(frame.paints.begin(), frame.paints.end());
    }
    frame.removeFromDesktop();
    XCloseDisplay(xtest);
}
// 0: the panel repaints what changes (the scope at 30 Hz); 1: the whole face at every frame too.
BENCHMARK(BM_TypedNoteToEngineQueue)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(400)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return q51::bench::runViewBenchmarks(argc, argv);
}
