// What the overlays cost the message thread, headless at the default window's face size (the
// whole face's 1224 × 676 layout; the manual's sheet in the 1102 × 608 window), each drawn after:
//  - BM_LibraryOpen: the library shown (made, laid out, painted), with the factory sounds only
//    (argument 0) or 3,000 user sounds besides;
//  - BM_ManualOpen: the field manual's sheet made, laid out and painted;
//  - BM_ManualSearchKeystroke: one keystroke in the search field, by turns a letter ("f", "fi",
//    "fil" … "filter"; or "a", found nearly everywhere) and back to empty, and the column painted;
//  - BM_ManualSearchKeystrokeOverFace: the same keystroke, the column's area painted as the window
//    paints it: the face, laid out whole and scaled to the window, under the sheet's backdrop;
//  - BM_ManualWheelStep: the column scrolled by one wheel step, and painted.
//  - BM_NoteBehindOverlay: a note played behind an overlay (none, the library with the factory
//    sounds or with 3,000 more, the patch sheet, the save dialog, the manual), on and off, each followed by
//    what the window at its default size paints of it; painted_kpx is the area painted per note.
//  - BM_ScopeFrameBehindOverlay: one frame of the running scope behind each, painted the same way.
// The p50_ms and p99_ms counters are the median and 99th percentile of the iterations. The two
// last count well under callgrind: --toggle-collect='*playNoteAndPaint*' (or
// '*scopeFrameAndPaint*', '*typeAndPaintOverFace*') gives the instructions of the notes (frames,
// keystrokes) alone.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "UiBenchSupport.h"
#include "app/FaceMode.h"
#include "app/Q51AUViewController.h"
#include "app/SynthController.h"
#include "core/FactoryPatches.h"
#include "core/Patch.h"
#include "ui/display/SoundDisplay.h"
#include "ui/frontpanel/JunoPanel.h"
#include "ui/manual/UserManualView.h"
#include "ui/overlays/LibraryOverlay.h"
#include "ui/shell/ContentView.h"
#include "ui/shell/FaceSwitch.h"
#include "ui/shell/PanelMenu.h"
#include "ui/shell/WholeFace.h"

namespace
{
using namespace q51;
using Clock = std::chrono::steady_clock;

class Times
{
public:
    void start() { begin_ = Clock::now(); }
    void stop()
    {
        times_.push_back(std::chrono::duration<double, std::milli>(Clock::now() - begin_).count());
    }
    void report(benchmark::State& state)
    {
        if (times_.empty()) return;
        std::sort(times_.begin(), times_.end());
        const auto at = [&](double share) {
            return times_[std::min(times_.size() - 1,
                                   static_cast<std::size_t>(share * double(times_.size())))];
        };
        state.counters["p50_ms"] = at(0.5);
        state.counters["p99_ms"] = at(0.99);
        state.counters["max_ms"] = times_.back();
    }

private:
    Clock::time_point begin_;
    std::vector<double> times_;
};

// What the window shows of `c`, painted at the default window's scale of the face.
void paint(juce::Component& c, float scale = 1.0f)
{
    juce::Image image(juce::Image::ARGB, static_cast<int>(static_cast<float>(c.getWidth()) * scale),
                      static_cast<int>(static_cast<float>(c.getHeight()) * scale), true,
                      juce::SoftwareImageType());
    juce::Graphics g(image);
    g.addTransform(juce::AffineTransform::scale(scale));
    c.paintEntireComponent(g, true);
}

struct LongLibraryRig : bench::ViewRig
{
    explicit LongLibraryRig(int count)
    {
        if (count > 0) storeLongLibrary(count);
    }
};

constexpr float windowScale =
    static_cast<float>(Q51AUViewController::preferredWidth) / static_cast<float>(ContentView::wholeWidth);

void BM_LibraryOpen(benchmark::State& state)
{
    LongLibraryRig rig(static_cast<int>(state.range(0)));
    ContentView content(PanelContext{*rig.synth, rig.main, *rig.standard});
    content.setSize(ContentView::wholeWidth, ContentView::wholeHeight);
    Times times;
    for (auto _ : state)
    {
        times.start();
        rig.synth->setShowLibrary(true);
        content.sync();
        paint(*content.libraryOverlay(), windowScale);
        times.stop();
        rig.synth->setShowLibrary(false);
        content.sync();
    }
    times.report(state);
}
BENCHMARK(BM_LibraryOpen)->Arg(0)->Arg(3000)->Iterations(10)->Unit(benchmark::kMillisecond);

struct ManualRig : bench::ViewRig
{
    juce::Component editor;
    std::unique_ptr<UserManualSheet> sheet;
    ManualRig() { editor.setSize(Q51AUViewController::preferredWidth, Q51AUViewController::preferredHeight); }
    OstrelManualPages& open()
    {
        synth->setShowManual(true);
        UserManualSheet::follow(editor, *synth, sheet);
        return sheet->view().pages();
    }
};

void BM_ManualOpen(benchmark::State& state)
{
    ManualRig rig;
    Times times;
    for (auto _ : state)
    {
        times.start();
        rig.open();
        paint(*rig.sheet);
        times.stop();
        rig.synth->setShowManual(false);
        UserManualSheet::follow(rig.editor, *rig.synth, rig.sheet);
    }
    times.report(state);
}
BENCHMARK(BM_ManualOpen)->Iterations(20)->Unit(benchmark::kMillisecond);

// The search field after keystroke `k` of a word typed and cleared again and again. Case 0: "f",
// "fi" … "filter", then empty; case 1: "a" (found nearly everywhere), then empty.
juce::String typedQuery(std::int64_t wordCase, int k)
{
    const juce::String word = wordCase == 0 ? "filter" : "a";
    const int typedLetters = k % (word.length() + 1);
    return typedLetters == word.length() ? juce::String() : word.substring(0, typedLetters + 1);
}

void BM_ManualSearchKeystroke(benchmark::State& state)
{
    ManualRig rig;
    auto& pages = rig.open();
    paint(*rig.sheet);
    int k = 0;
    Times times;
    for (auto _ : state)
    {
        const auto query = typedQuery(state.range(0), k++);
        times.start();
        pages.setQuery(query);
        paint(pages.scroller());
        times.stop();
    }
    times.report(state);
}
BENCHMARK(BM_ManualSearchKeystroke)->Arg(0)->Arg(1)->Iterations(140)->Unit(benchmark::kMillisecond);

// One keystroke and the column's area of `editor` painted. Not inlined: callgrind counts it alone.
[[gnu::noinline]] void typeAndPaintOverFace(OstrelManualPages& pages, const juce::String& query,
                                            juce::Component& editor, juce::Rectangle<int> area)
{
    pages.setQuery(query);
    juce::Image image(juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true,
                      juce::SoftwareImageType());
    juce::Graphics g(image);
    g.reduceClipRegion(area);
    editor.paintEntireComponent(g, true);
}

// The keystroke as the window paints it: the column's area of the window drawn whole, the face
// (laid out whole and scaled to the window) under the sheet's backdrop included.
void BM_ManualSearchKeystrokeOverFace(benchmark::State& state)
{
    ManualRig rig;
    ContentView content(PanelContext{*rig.synth, rig.main, *rig.standard});
    content.setBounds(0, 0, ContentView::wholeWidth, ContentView::wholeHeight);
    content.setTransform(juce::AffineTransform::scale(windowScale));
    rig.editor.addAndMakeVisible(content);
    // Opened as the panel opens it: the panel hangs the sheet on the editor.
    rig.synth->setShowManual(true);
    content.sync();
    auto& pages = content.manualSheet()->view().pages();
    paint(rig.editor);
    const auto area = rig.editor.getLocalArea(&pages.scroller(), pages.scroller().getLocalBounds());
    int k = 0;
    Times times;
    for (auto _ : state)
    {
        const auto query = typedQuery(state.range(0), k++);
        times.start();
        typeAndPaintOverFace(pages, query, rig.editor, area);
        times.stop();
    }
    times.report(state);
}
BENCHMARK(BM_ManualSearchKeystrokeOverFace)->Arg(0)->Arg(1)->Iterations(140)->Unit(benchmark::kMillisecond);

void BM_ManualWheelStep(benchmark::State& state)
{
    ManualRig rig;
    auto& pages = rig.open();
    paint(*rig.sheet);
    auto& viewport = pages.scroller();
    const juce::MouseWheelDetails wheel{0.0f, -0.05f, false, false, false};
    Times times;
    for (auto _ : state)
    {
        if (viewport.getViewPositionY() + viewport.getViewHeight() >=
            viewport.getViewedComponent()->getHeight())
            viewport.setViewPosition(0, 0);
        times.start();
        viewport.useMouseWheelMoveIfNeeded(
            juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {10.0f, 10.0f}, {}, 0.0f,
                             0.0f, 0.0f, 0.0f, 0.0f, &viewport, &viewport, juce::Time::getCurrentTime(),
                             {10.0f, 10.0f}, juce::Time::getCurrentTime(), 0, false),
            wheel);
        paint(viewport);
        times.stop();
    }
    times.report(state);
}
BENCHMARK(BM_ManualWheelStep)->Iterations(200)->Unit(benchmark::kMillisecond);

// The window at its default size, without a desktop: the panel in its face switch, the areas its
// views ask to repaint gathered as the window's peer gathers them and painted as it paints them
// (one image, clipped to the areas).
class WindowStandIn
{
public:
    explicit WindowStandIn(bench::ViewRig& rig) : content(PanelContext{*rig.synth, rig.main, *rig.standard})
    {
        root.setSize(Q51AUViewController::preferredWidth, Q51AUViewController::preferredHeight);
        root.setCachedComponentImage(new Gather(*this));
        root.setVisible(true);
    }

    // Paints what was asked since the last paint; the points painted.
    std::int64_t paintAsked()
    {
        std::int64_t painted = 0;
        for (const auto& area : asked_)
            painted += static_cast<std::int64_t>(area.getWidth()) * area.getHeight();
        if (!asked_.isEmpty())
        {
            juce::Image image(juce::Image::RGB, root.getWidth(), root.getHeight(), false,
                              juce::SoftwareImageType());
            juce::Graphics g(image);
            g.reduceClipRegion(asked_);
            root.paintEntireComponent(g, false);
        }
        asked_.clear();
        return painted;
    }

private:
    // Takes every repaint that reaches the root, where the peer would.
    struct Gather final : juce::CachedComponentImage
    {
        explicit Gather(WindowStandIn& w) : window(w) {}
        void paint(juce::Graphics&) override {}
        bool invalidateAll() override { return invalidate(window.root.getLocalBounds()); }
        bool invalidate(const juce::Rectangle<int>& area) override
        {
            window.asked_.add(area.getIntersection(window.root.getLocalBounds()));
            return false;
        }
        void releaseResources() override {}
        WindowStandIn& window;
    };

    juce::RectangleList<int> asked_; // first: the root's last repaints land here as it goes

public:
    FaceMode face;
    ContentView content;
    FaceSwitch root{face, content};
};

// What a note or a scope frame plays behind.
enum class Over
{
    none,
    libraryFactory,
    library3000,
    patchSheet,
    saveDialog,
    manual,
};

struct BehindRig : bench::ViewRig
{
    explicit BehindRig(Over over)
    {
        if (over == Over::library3000) storeLongLibrary(3000);
        window = std::make_unique<WindowStandIn>(*this);
        switch (over)
        {
        case Over::none:
            break;
        case Over::libraryFactory:
        case Over::library3000:
            synth->setShowLibrary(true);
            break;
        case Over::patchSheet:
            synth->setShowSheet(true);
            break;
        case Over::saveDialog:
            PanelMenu::openSave(*synth);
            break;
        case Over::manual:
            synth->setShowManual(true);
            break;
        }
        window->content.sync();
        window->paintAsked();
    }
    std::unique_ptr<WindowStandIn> window;
};

// One note on and off, the panel following each as its change relay would, and what the window
// paints of it. Not inlined: callgrind counts it alone.
[[gnu::noinline]] std::int64_t playNoteAndPaint(SynthController& synth, WindowStandIn& window, int note)
{
    synth.noteOn(note, 1.0f);
    window.content.sync();
    std::int64_t painted = window.paintAsked();
    synth.noteOff(note);
    window.content.sync();
    return painted + window.paintAsked();
}

void BM_NoteBehindOverlay(benchmark::State& state)
{
    BehindRig rig(static_cast<Over>(state.range(0)));
    Times times;
    std::int64_t painted = 0;
    int note = 0;
    for (auto _ : state)
    {
        times.start();
        painted += playNoteAndPaint(*rig.synth, *rig.window, 60 + note++ % 2);
        times.stop();
    }
    times.report(state);
    state.counters["painted_kpx"] = static_cast<double>(painted) / 1000.0 / static_cast<double>(note);
}
BENCHMARK(BM_NoteBehindOverlay)
    ->ArgName("over")
    ->DenseRange(0, 5)
    ->Iterations(200)
    ->Unit(benchmark::kMillisecond);

// One frame of the scope: a fresh snapshot of the sound, drawn, and what the window paints of it.
[[gnu::noinline]] std::int64_t scopeFrameAndPaint(ScopeTrace& scope, WindowStandIn& window)
{
    scope.takeSnapshot();
    scope.repaint(); // as a frame whose trace moved
    return window.paintAsked();
}

void BM_ScopeFrameBehindOverlay(benchmark::State& state)
{
    BehindRig rig(static_cast<Over>(state.range(0)));
    auto& scope = rig.window->content.wholeFace()->frontPanel().display().scope();
    rig.synth->noteOn(57, 1.0f); // a sound for the scope to draw
    rig.window->content.sync();
    rig.window->paintAsked();
    std::vector<float> left(256), right(256);
    Times times;
    std::int64_t painted = 0;
    int frames = 0;
    for (auto _ : state)
    {
        for (int block = 0; block < 6; ++block) // a frame's worth at 48 kHz
            rig.engine->render(left.data(), right.data(), static_cast<int>(left.size()));
        times.start();
        painted += scopeFrameAndPaint(scope, *rig.window);
        times.stop();
        ++frames;
    }
    times.report(state);
    state.counters["painted_kpx"] = static_cast<double>(painted) / 1000.0 / static_cast<double>(frames);
}
BENCHMARK(BM_ScopeFrameBehindOverlay)
    ->ArgName("over")
    ->DenseRange(0, 5)
    ->Iterations(200)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return q51::bench::runViewBenchmarks(argc, argv);
}
