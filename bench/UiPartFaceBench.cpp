// The part face's layout while a window edge is dragged: one point of width (or height) a step, as
// resized() sees it, with no painting. The width drag crosses the grid's fader widths at every step;
// the height drag on a narrow window crosses the display's change of form at 900 points.
#include <benchmark/benchmark.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "UiBenchSupport.h"
#include "ui/partface/PartFace.h"

namespace
{
using namespace q51;

struct Drag
{
    int fixed;      // the other side
    int from, span; // the dragged side runs from..from+span and back
    bool width;
};

void BM_PartFaceDrag(benchmark::State& state, Drag drag)
{
    bench::ViewRig rig;
    PartFace face(PanelContext{*rig.synth, rig.main, *rig.standard});
    face.setSize(drag.width ? drag.from : drag.fixed, drag.width ? drag.fixed : drag.from);
    int step = 0;
    for (auto _ : state)
    {
        const int at = step % (2 * drag.span);
        const int side = drag.from + (at < drag.span ? at : 2 * drag.span - at);
        ++step;
        face.setSize(drag.width ? side : drag.fixed, drag.width ? drag.fixed : side);
        benchmark::DoNotOptimize(face.sectionPanels().size());
    }
}
BENCHMARK_CAPTURE(BM_PartFaceDrag, width_900_to_1100_at_700, Drag{700, 900, 200, true})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PartFaceDrag, height_850_to_950_at_400, Drag{400, 850, 100, false})
    ->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return q51::bench::runViewBenchmarks(argc, argv);
}
