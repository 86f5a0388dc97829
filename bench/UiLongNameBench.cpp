// A sound with a long name, as a preset or cloud file may bring one: fitting the name to the
// header's display, and the whole way from the file's bytes to the panel drawn with it (decode,
// load, paint of the whole face at scale 1). The argument is the name's length in characters.
#include <benchmark/benchmark.h>

#include <string>

#include <juce_gui_basics/juce_gui_basics.h>

#include "UiBenchSupport.h"
#include "core/LenientDecoding.h"
#include "core/Patch.h"
#include "ui/shell/ContentView.h"
#include "ui/support/PanelFonts.h"
#include "ui/support/PanelText.h"

namespace
{
using namespace q51;

std::string longName(std::int64_t length, char first)
{
    std::string name(1, first);
    while (static_cast<std::int64_t>(name.size()) < length)
        name += " LONG NAME";
    name.resize(static_cast<std::size_t>(length));
    return name;
}

void BM_FitLongName(benchmark::State& state)
{
    const juce::String name(longName(state.range(0), 'A'));
    const auto font = PanelFonts::condensed(17.0f, FontWeight::bold);
    for (auto _ : state)
        benchmark::DoNotOptimize(fitLine(name, font, 600.0f, 0.7f).width);
}
BENCHMARK(BM_FitLongName)->Arg(300)->Arg(100000)->Unit(benchmark::kMicrosecond);

// Two sounds by turns, so that each iteration loads a new name and the header draws it afresh.
void BM_LongNameLoadsAndShows(benchmark::State& state)
{
    bench::ViewRig rig;
    ContentView view(PanelContext{*rig.synth, rig.main, *rig.standard});
    view.setBounds(0, 0, ContentView::wholeWidth, ContentView::wholeHeight);
    juce::Image image(juce::Image::ARGB, ContentView::wholeWidth, ContentView::wholeHeight, true,
                      juce::SoftwareImageType());
    std::string files[2];
    for (int i = 0; i < 2; ++i)
    {
        Patch patch;
        patch.name = longName(state.range(0), i == 0 ? 'A' : 'B');
        files[i] = patch.encode().value();
    }
    int turn = 0;
    for (auto _ : state)
    {
        const auto patch = decodePatchLeniently(files[turn ^= 1]);
        rig.synth->loadPatch(*patch);
        view.sync();
        juce::Graphics g(image);
        view.paintEntireComponent(g, true);
        benchmark::DoNotOptimize(image.getPixelAt(10, 10));
    }
    state.counters["name_chars"] = static_cast<double>(rig.synth->patch().name.size());
}
BENCHMARK(BM_LongNameLoadsAndShows)->Arg(300)->Arg(100000)->Unit(benchmark::kMillisecond);

// The library open over the panel, its list holding the sound: each row's name is fitted too.
void BM_LongNameInTheLibrary(benchmark::State& state)
{
    bench::ViewRig rig;
    Patch patch;
    patch.name = longName(state.range(0), 'A');
    rig.synth->mergeImportedPatches({patch});
    rig.synth->loadPatch(patch);
    rig.synth->setShowLibrary(true);
    ContentView view(PanelContext{*rig.synth, rig.main, *rig.standard});
    view.setBounds(0, 0, ContentView::wholeWidth, ContentView::wholeHeight);
    view.sync();
    juce::Image image(juce::Image::ARGB, ContentView::wholeWidth, ContentView::wholeHeight, true,
                      juce::SoftwareImageType());
    for (auto _ : state)
    {
        juce::Graphics g(image);
        view.paintEntireComponent(g, true);
        benchmark::DoNotOptimize(image.getPixelAt(10, 10));
    }
    state.counters["rows"] = static_cast<double>(rig.synth->userLibrary().size());
}
BENCHMARK(BM_LongNameInTheLibrary)->Arg(300)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return q51::bench::runViewBenchmarks(argc, argv);
}
