// How long a typed key takes to reach the engine's event queue on a real X display, played through
// XTest from a second connection. Needs an X display (run it under xvfb-run); the counters give the
// median, the 99th percentile and the worst delay in milliseconds.
//  - BM_TypedNoteToEngineQueue: the whole face at its own size with the scope running (and, in the
//    second run, the whole face repainted at every frame). Each iteration presses a at a random
//    point of the frame, times the press until the note is queued, then releases it; it also gives
//    the time whole-window paints took.
//  - BM_TypedTrill: a player's trill on a and s at 10 or 20 notes a second, sent on its own clock
//    whatever the panel is doing, into the window at its default size (the face scaled to 0.9)
//    while an audio thread plays the notes, so that the scope draws them. Each key is let go 10 ms
//    before the next goes down. Delays run from each XTest press (or release) to its note-on (or
//    note-off) being queued. The second argument 1 has the panel change meanwhile, as a player's
//    other hand would: every 0.4 s the pattern editor's bar comes or goes (the whole face lays out
//    again) or a new sound is loaded; change_ms gives the time from each change until the views
//    have taken it (their layout, not the paint).
//    turn_cpu_max_ms is the message thread's CPU time in its busiest loop turn during the trill: a
//    delay far above it was the machine's load (the thread or the X server waiting for a core),
//    not the panel's work.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <thread>
#include <unistd.h>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "UiBenchSupport.h"
#include "app/FaceMode.h"
#include "app/Q51AUViewController.h"
#include "app/SynthController.h"
#include "core/FactoryPatches.h"
#include "core/Patch.h"
#include "dsp/SynthEngine.h"
#include "platform/SettingsSuite.h"
#include "ui/keyboard/KeyboardView.h"
#include "ui/kit/PanelSlider.h"
#include "ui/manual/UserManualView.h"
#include "ui/shell/ContentView.h"
#include "ui/shell/FaceSwitch.h"
#include "ui/shell/PanelMenu.h"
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

// The message thread's CPU time, in milliseconds: a turn's work, without its waits and without the
// time other programs held the core.
double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// When set, each loop turn's CPU time goes here.
std::vector<double>* turnTimes = nullptr;
// When set, runs after every loop turn (a watch on what the turn changed).
std::function<void()> afterTurn;

// Runs the message loop until `done` or the limit; true when done. The window's frame timer
// wakes the loop at every frame.
template <class F> bool pumpUntil(F done, std::chrono::milliseconds limit)
{
    const auto end = Clock::now() + limit;
    while (!done())
    {
        if (Clock::now() > end) return false;
        const double before = turnTimes != nullptr ? threadCpuMs() : 0.0;
        juce::dispatchNextMessageOnSystemQueue(false);
        if (turnTimes != nullptr) turnTimes->push_back(threadCpuMs() - before);
        if (afterTurn) afterTurn();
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

// The engine played in real time, as a host's audio thread would: 256-frame blocks at 48 kHz.
class AudioThread
{
public:
    explicit AudioThread(SynthEngine& engine)
        : thread_(
              [this, &engine]
              {
                  std::array<float, 256> left{}, right{};
                  const auto block = std::chrono::microseconds(256 * 1000000 / 48000);
                  auto next = Clock::now();
                  while (!stop_.load(std::memory_order_relaxed))
                  {
                      engine.render(left.data(), right.data(), static_cast<int>(left.size()));
                      next += block;
                      std::this_thread::sleep_until(next);
                  }
              })
    {
    }
    ~AudioThread()
    {
        stop_ = true;
        thread_.join();
    }

private:
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// Sends the trill on its own connection and clock: note k goes down at k periods and comes up 10 ms
// before the next one goes down. Keeps the time of every press and release.
class Trill
{
public:
    // `keys` are pressed in turn; each is let go 10 ms (at most half a period) before the next.
    Trill(int notes, std::chrono::microseconds period, std::vector<KeySym> keys = {XK_a, XK_s})
        : presses_(notes), releases_(notes), keys_(std::move(keys))
    {
        thread_ = std::thread([this, notes, period] { play(notes, period); });
    }
    ~Trill() { thread_.join(); }
    bool ok() const { return ok_; }
    // Valid once done() is true.
    bool done() const { return done_.load(std::memory_order_acquire); }
    const std::vector<Clock::time_point>& presses() const { return presses_; }
    const std::vector<Clock::time_point>& releases() const { return releases_; }

private:
    void play(int notes, std::chrono::microseconds period)
    {
        Display* x = XOpenDisplay(nullptr);
        ok_ = x != nullptr;
        if (x != nullptr)
        {
            std::vector<KeyCode> keys;
            for (const auto sym : keys_)
                keys.push_back(XKeysymToKeycode(x, sym));
            const auto lead = std::min<std::chrono::microseconds>(std::chrono::milliseconds(10), period / 2);
            const auto start = Clock::now() + std::chrono::milliseconds(50);
            const auto send = [x](KeyCode key, bool down)
            {
                XTestFakeKeyEvent(x, key, down ? True : False, CurrentTime);
                XFlush(x);
                return Clock::now();
            };
            for (int k = 0; k < notes; ++k)
            {
                const auto key = keys[static_cast<std::size_t>(k) % keys.size()];
                std::this_thread::sleep_until(start + k * period);
                presses_[static_cast<std::size_t>(k)] = send(key, true);
                std::this_thread::sleep_until(start + (k + 1) * period - lead);
                releases_[static_cast<std::size_t>(k)] = send(key, false);
            }
            XCloseDisplay(x);
        }
        done_.store(true, std::memory_order_release);
    }

    std::vector<Clock::time_point> presses_, releases_;
    std::vector<KeySym> keys_;
    bool ok_ = false;
    std::atomic<bool> done_{false};
    std::thread thread_;
};

// The other hand: every 0.4 s the pattern editor's bar comes or goes, or the next factory sound
// is loaded, in turn.
class PanelChanges final : juce::Timer
{
public:
    explicit PanelChanges(SynthController& synth) : synth_(synth) { startTimer(400); }
    ~PanelChanges() override { stopTimer(); }
    const std::vector<double>& times() const { return times_; }

private:
    void timerCallback() override
    {
        const auto start = Clock::now();
        if (++count_ % 2 == 0)
            synth_.setShowPatternEditor(!synth_.showPatternEditor());
        else
        {
            const auto& patches = factoryPatches().patches;
            synth_.loadPatch(patches[static_cast<std::size_t>(count_ / 2) % patches.size()]);
        }
        // Posted after the views' change calls, so it runs once they have laid out.
        juce::MessageManager::callAsync(
            [this, start, alive = alive_]
            {
                if (alive.expired()) return;
                times_.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            });
    }

    SynthController& synth_;
    int count_ = 0;
    std::vector<double> times_;
    std::shared_ptr<bool> token_ = std::make_shared<bool>(true);
    std::weak_ptr<bool> alive_ = token_;
};

// The panel at its default window size on the desktop, with the keyboard holding the key focus.
struct PlayingWindow
{
    FaceMode face;
    ContentView content;
    FaceSwitch root;

    explicit PlayingWindow(Rig& rig)
        : content(PanelContext{*rig.synth, rig.main, *rig.standard}), root(face, content)
    {
        root.setSize(Q51AUViewController::preferredWidth, Q51AUViewController::preferredHeight);
        root.addToDesktop(0);
        root.setVisible(true);
        root.toFront(true);
        pumpFor(std::chrono::milliseconds(500));
        if (auto* whole = content.wholeFace()) whole->keyboard().claimFocus();
        pumpFor(std::chrono::milliseconds(200));
    }
};

void BM_TypedTrill(benchmark::State& state)
{
    if (Display* probe = XOpenDisplay(nullptr))
        XCloseDisplay(probe);
    else
    {
        state.SkipWithError("no X display");
        return;
    }
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    const int notesPerSecond = static_cast<int>(state.range(0));
    const int notes = 20 * notesPerSecond; // 20 seconds of trill
    Rig rig;
    std::vector<Clock::time_point> ons, offs;
    ons.reserve(static_cast<std::size_t>(notes));
    offs.reserve(static_cast<std::size_t>(notes));
    rig.synth->onNoteQueued = [&](int, bool on) { (on ? ons : offs).push_back(Clock::now()); };
    AudioThread audio(*rig.engine);
    PlayingWindow window(rig);
    auto& root = window.root;

    std::vector<double> onDelays, offDelays, changeTimes, turns;
    turns.reserve(100000);
    for (auto _ : state)
    {
        ons.clear();
        offs.clear();
        std::optional<PanelChanges> changes;
        if (state.range(1) != 0) changes.emplace(*rig.synth);
        Trill trill(notes, std::chrono::microseconds(1000000 / notesPerSecond));
        turnTimes = &turns;
        pumpUntil([&] { return trill.done() && offs.size() >= static_cast<std::size_t>(notes); },
                  std::chrono::seconds(notes / notesPerSecond + 5));
        turnTimes = nullptr;
        if (!trill.done()) pumpUntil([&] { return trill.done(); }, std::chrono::seconds(60));
        if (!trill.ok() || ons.size() != static_cast<std::size_t>(notes) ||
            offs.size() != static_cast<std::size_t>(notes))
        {
            state.SkipWithError("a typed note never reached the engine (no key focus?)");
            break;
        }
        if (changes) changeTimes.insert(changeTimes.end(), changes->times().begin(), changes->times().end());
        changes.reset();
        for (std::size_t k = 0; k < ons.size(); ++k)
        {
            onDelays.push_back(
                std::chrono::duration<double, std::milli>(ons[k] - trill.presses()[k]).count());
            offDelays.push_back(
                std::chrono::duration<double, std::milli>(offs[k] - trill.releases()[k]).count());
        }
        state.SetIterationTime(
            std::chrono::duration<double>(trill.releases().back() - trill.presses().front()).count());
    }
    if (!onDelays.empty())
    {
        state.counters["p50_ms"] = percentile(onDelays, 0.50);
        state.counters["p99_ms"] = percentile(onDelays, 0.99);
        state.counters["max_ms"] = *std::max_element(onDelays.begin(), onDelays.end());
        state.counters["off_p99_ms"] = percentile(offDelays, 0.99);
        state.counters["off_max_ms"] = *std::max_element(offDelays.begin(), offDelays.end());
    }
    if (!turns.empty())
    {
        state.counters["turn_cpu_max_ms"] = *std::max_element(turns.begin(), turns.end());
        state.counters["turns_over_5ms"] =
            static_cast<double>(std::count_if(turns.begin(), turns.end(), [](double t) { return t > 5.0; }));
    }
    if (!changeTimes.empty())
    {
        state.counters["change_p50_ms"] = percentile(changeTimes, 0.50);
        state.counters["change_max_ms"] = *std::max_element(changeTimes.begin(), changeTimes.end());
    }
    root.removeFromDesktop();
    rig.synth->onNoteQueued = nullptr;
}
// Notes a second; 1: the panel changes meanwhile.
BENCHMARK(BM_TypedTrill)
    ->Args({10, 0})
    ->Args({20, 0})
    ->Args({10, 1})
    ->Args({20, 1})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

// What the trill plays behind.
enum class Behind
{
    libraryFactory, // the library, the factory sounds only
    library3000,    // the library with 3,000 user sounds
    patchSheet,
    saveDialog, // the keys type the name: delays to each letter in the field
    manual,     // the keys type a search (a letter, then backspace, in turn): delays to each query
    faderDrag,  // a fader dragged up and down at 125 pointer moves a second meanwhile
};

template <class T> T* findChild(juce::Component& root)
{
    if (auto* t = dynamic_cast<T*>(&root)) return t;
    for (auto* child : root.getChildren())
        if (auto* t = findChild<T>(*child)) return t;
    return nullptr;
}

// Drags a fader with XTest from its own connection: presses on its track and moves up and down
// across it at 125 moves a second until stopped, then lets go.
class FaderDrag
{
public:
    explicit FaderDrag(juce::Rectangle<int> track)
        : thread_(
              [this, track]
              {
                  Display* x = XOpenDisplay(nullptr);
                  if (x == nullptr) return;
                  const auto move = [x](int px, int py)
                  {
                      XTestFakeMotionEvent(x, -1, px, py, CurrentTime);
                      XFlush(x);
                  };
                  const int cx = track.getCentreX();
                  move(cx, track.getCentreY());
                  XTestFakeButtonEvent(x, 1, True, CurrentTime);
                  XFlush(x);
                  auto next = Clock::now();
                  for (int k = 0; !stop_.load(std::memory_order_relaxed); ++k)
                  {
                      // A triangle over the track's middle 80 %, 40 moves each way.
                      const int phase = k % 80;
                      const double t = phase < 40 ? phase / 40.0 : (80 - phase) / 40.0;
                      move(cx, track.getY() + track.getHeight() / 10 +
                                   static_cast<int>(t * track.getHeight() * 0.8));
                      next += std::chrono::milliseconds(8);
                      std::this_thread::sleep_until(next);
                  }
                  XTestFakeButtonEvent(x, 1, False, CurrentTime);
                  XCloseDisplay(x);
              })
    {
    }
    ~FaderDrag()
    {
        stop_ = true;
        thread_.join();
    }

private:
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

void BM_TrillBehind(benchmark::State& state)
{
    if (Display* probe = XOpenDisplay(nullptr))
        XCloseDisplay(probe);
    else
    {
        state.SkipWithError("no X display");
        return;
    }
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    const auto behind = static_cast<Behind>(state.range(0));
    const int keysPerSecond = static_cast<int>(state.range(1));
    const int notes = std::min(20 * keysPerSecond, 400);
    Rig rig;
    if (behind == Behind::library3000) rig.storeLongLibrary(3000);
    std::vector<Clock::time_point> ons, offs;
    ons.reserve(static_cast<std::size_t>(notes));
    offs.reserve(static_cast<std::size_t>(notes));
    rig.synth->onNoteQueued = [&](int, bool on) { (on ? ons : offs).push_back(Clock::now()); };
    AudioThread audio(*rig.engine);
    PlayingWindow window(rig);
    auto& content = window.content;
    auto& root = window.root;

    std::vector<KeySym> keys{XK_a, XK_s};
    std::function<std::size_t()> typed; // what the typing cases count: letters in, queries seen
    std::size_t queries = 0;
    juce::String lastQuery;
    switch (behind)
    {
    case Behind::libraryFactory:
    case Behind::library3000:
        rig.synth->setShowLibrary(true);
        break;
    case Behind::patchSheet:
        rig.synth->setShowSheet(true);
        break;
    case Behind::saveDialog:
        PanelMenu::openSave(*rig.synth);
        rig.synth->setSaveName({}); // each letter then adds one to the name
        keys = {XK_q, XK_w, XK_e, XK_r, XK_t, XK_y, XK_u, XK_i, XK_o, XK_p};
        typed = [&] { return rig.synth->saveName().size(); };
        break;
    case Behind::manual:
        rig.synth->setShowManual(true);
        keys = {XK_a, XK_BackSpace};
        typed = [&] { return queries; };
        break;
    case Behind::faderDrag:
        break;
    }
    pumpUntil([&] { return false; }, std::chrono::milliseconds(behind == Behind::library3000 ? 5000 : 700));
    OstrelManualPages* pages = nullptr;
    if (behind == Behind::manual)
    {
        if (content.manualSheet() == nullptr)
        {
            state.SkipWithError("the manual did not open");
            return;
        }
        pages = &content.manualSheet()->view().pages();
        pages->searchField().focusField();
        pumpFor(std::chrono::milliseconds(200));
    }
    std::optional<FaderDrag> drag;
    if (behind == Behind::faderDrag)
    {
        auto* fader = findChild<PanelSlider>(content);
        if (fader == nullptr)
        {
            state.SkipWithError("no fader");
            return;
        }
        drag.emplace(fader->getScreenBounds());
        pumpFor(std::chrono::milliseconds(300));
    }

    std::vector<double> onDelays, offDelays, turns;
    std::size_t lost = 0;
    turns.reserve(100000);
    for (auto _ : state)
    {
        ons.clear();
        offs.clear();
        std::vector<Clock::time_point> changes; // the typing cases: each letter or query taken
        std::size_t seen = typed ? typed() : 0;
        if (typed)
            afterTurn = [&]
            {
                if (pages != nullptr && pages->query() != lastQuery)
                {
                    lastQuery = pages->query();
                    ++queries;
                }
                for (const auto now = typed(); seen < now; ++seen)
                    changes.push_back(Clock::now());
            };
        Trill trill(notes, std::chrono::microseconds(1000000 / keysPerSecond), keys);
        turnTimes = &turns;
        const auto finished = [&]
        {
            if (!trill.done()) return false;
            return typed ? changes.size() >= static_cast<std::size_t>(notes)
                         : offs.size() >= static_cast<std::size_t>(notes);
        };
        pumpUntil(finished, std::chrono::seconds(notes / keysPerSecond + 5));
        turnTimes = nullptr;
        afterTurn = nullptr;
        if (!trill.done()) pumpUntil([&] { return trill.done(); }, std::chrono::seconds(60));
        if (!trill.ok())
        {
            state.SkipWithError("no X display for the trill");
            break;
        }
        if (typed)
        {
            // The first letter replaces the selected proposal; after it, one a letter.
            lost =
                static_cast<std::size_t>(notes) - std::min(changes.size(), static_cast<std::size_t>(notes));
            for (std::size_t k = 0; k < changes.size() && k < trill.presses().size(); ++k)
                onDelays.push_back(
                    std::chrono::duration<double, std::milli>(changes[k] - trill.presses()[k]).count());
        }
        else
        {
            if (ons.size() != static_cast<std::size_t>(notes) ||
                offs.size() != static_cast<std::size_t>(notes))
            {
                state.SkipWithError("a typed note never reached the engine (no key focus?)");
                break;
            }
            for (std::size_t k = 0; k < ons.size(); ++k)
            {
                onDelays.push_back(
                    std::chrono::duration<double, std::milli>(ons[k] - trill.presses()[k]).count());
                offDelays.push_back(
                    std::chrono::duration<double, std::milli>(offs[k] - trill.releases()[k]).count());
            }
        }
        state.SetIterationTime(
            std::chrono::duration<double>(trill.releases().back() - trill.presses().front()).count());
    }
    drag.reset();
    if (!onDelays.empty())
    {
        state.counters["p50_ms"] = percentile(onDelays, 0.50);
        state.counters["p99_ms"] = percentile(onDelays, 0.99);
        state.counters["max_ms"] = *std::max_element(onDelays.begin(), onDelays.end());
    }
    if (!offDelays.empty())
    {
        state.counters["off_p99_ms"] = percentile(offDelays, 0.99);
        state.counters["off_max_ms"] = *std::max_element(offDelays.begin(), offDelays.end());
    }
    if (typed)
    {
        state.counters["lost"] = static_cast<double>(lost);
    }
    if (!turns.empty())
    {
        state.counters["turn_cpu_p50_ms"] = percentile(turns, 0.50);
        state.counters["turn_cpu_max_ms"] = *std::max_element(turns.begin(), turns.end());
        state.counters["turns_over_5ms"] =
            static_cast<double>(std::count_if(turns.begin(), turns.end(), [](double t) { return t > 5.0; }));
    }
    root.removeFromDesktop();
    rig.synth->onNoteQueued = nullptr;
}
// The case (Behind, in order) and the keys a second: a trill of 20 a second behind each; the save
// dialog also typed into at 200 a second (5 ms a key).
BENCHMARK(BM_TrillBehind)
    ->ArgNames({"behind", "keys_per_s"})
    ->Args({0, 20})
    ->Args({1, 20})
    ->Args({2, 20})
    ->Args({3, 20})
    ->Args({3, 200})
    ->Args({4, 20})
    ->Args({5, 20})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv)
{
    return q51::bench::runViewBenchmarks(argc, argv);
}
