// What the display and the bars print of a setting against what the engine does with it, measured
// from the engine's own state after a note and a block: the cut-off from the filter's coefficient,
// the damping, the attack from its coefficient, the echo from its length in samples, the tempo.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "core/Patch.h"
#include "dsp/SynthEngine.h"
#include "support/SynthEngineProbe.h"
#include "ui/display/DisplayReadouts.h"
#include "ui/display/TraceGeometry.h"
#include "ui/overlays/PatchSheetCard.h"
#include "ui/pattern/PatternBar.h"

using namespace q51;

namespace
{
constexpr double rate = 48000.0;
const std::vector<double> settings{0.0, 0.013, 0.25, 0.5, 0.618, 0.77, 0.9, 1.0};

// An engine at 48 kHz with the patch, one note held through one block.
struct PlayedEngine
{
    explicit PlayedEngine(const Patch& patch) : probe(engine)
    {
        engine.setSampleRate(rate);
        engine.applyPatch(patch);
        probe.noteOn(60, 1.0f);
        std::vector<float> left(64), right(64);
        engine.render(left.data(), right.data(), 64);
    }
    SynthEngine engine;
    SynthEngineProbe probe;
};

// A patch that leaves the filter's cut-off where the setting puts it.
Patch steadyFilter()
{
    Patch p;
    p.setValue("vcfEnv", 0);
    p.setValue("vcfKybd", 0);
    p.setValue("vcfLfo", 0);
    p.setValue("tiltAmt", 0);
    return p;
}

// The number at the start of a readout ("1.2 KHZ" → 1200, "350 MS" → 0.35) in base units, and the
// half step of its last printed digit in the same units.
struct Printed
{
    double value, halfStep;
};
Printed readBack(const std::string& text, double unitOfSmall, double unitOfLarge, const char* large)
{
    const double number = std::stod(text);
    const bool isLarge = text.find(large) != std::string::npos;
    const bool oneDecimal = text.find('.') != std::string::npos;
    const double unit = isLarge ? unitOfLarge : unitOfSmall;
    return {number * unit, (oneDecimal ? 0.05 : 0.5) * unit};
}
} // namespace

TEST(DisplayMatchesEngine, CutoffReadoutIsTheFilterCorner)
{
    for (double freq : settings)
    {
        Patch p = steadyFilter();
        p.setValue("vcfFreq", freq);
        PlayedEngine e(p);
        const double g = e.probe.voice(0).g;
        const double engineHz = std::atan(g) * rate / std::numbers::pi;
        const auto shown = readBack(readouts::cutoff(readouts::cutoffHz(p)), 1.0, 1000.0, "KHZ");
        EXPECT_NEAR(shown.value, engineHz, shown.halfStep + 1e-4 * engineHz) << "vcfFreq " << freq;
        EXPECT_NEAR(readouts::cutoffHz(p), engineHz, 1e-4 * engineHz) << "vcfFreq " << freq;
    }
}

TEST(DisplayMatchesEngine, ResponseCurveDampingIsTheFilters)
{
    for (double res : settings)
    {
        Patch p = steadyFilter();
        p.setValue("vcfRes", res);
        PlayedEngine e(p);
        EXPECT_NEAR(traces::filterDamping(res), e.probe.voice(0).k, 1e-6) << "vcfRes " << res;
    }
}

TEST(DisplayMatchesEngine, AttackReadoutIsTheEnvelopesTime)
{
    for (double a : settings)
    {
        Patch p;
        p.setValue("envA", a);
        PlayedEngine e(p);
        // The stage closes 1 − e^−3 of the gap within its time: coef = 1 − e^(−3 / (t · rate)).
        const double coef = e.probe.controls().attackCoef;
        const double engineSeconds = -3.0 / (rate * std::log1p(-coef));
        const std::string text = readouts::envelope(a);
        ASSERT_EQ(text.rfind("A ", 0), 0u) << text;
        const auto shown = readBack(text.substr(2), 0.001, 1.0, " S");
        // The float coefficient of a long stage holds its time to a few parts in a thousand.
        EXPECT_NEAR(shown.value, engineSeconds, shown.halfStep + 0.005 * engineSeconds) << "envA " << a;
    }
}

TEST(DisplayMatchesEngine, EchoReadoutIsTheDelayLength)
{
    for (double t : settings)
    {
        Patch p;
        p.setValue("dlyOn", 1);
        p.setValue("dlyTime", t);
        PlayedEngine e(p);
        const double engineMs = 1000.0 * static_cast<double>(e.probe.delay().samples()) / rate;
        const auto shown = readBack(readouts::echo(true, t), 1.0, 1.0, "-");
        // The engine counts whole samples, dropping the fraction.
        EXPECT_NEAR(shown.value, engineMs, shown.halfStep + 1000.0 / rate) << "dlyTime " << t;
    }
}

TEST(DisplayMatchesEngine, TempoReadoutsAreTheSequencersTempo)
{
    for (double t : settings)
    {
        Patch p;
        p.seqTempo = t;
        SynthEngine engine;
        engine.applyPatch(p);
        const double bpm = engine.params.seqBPM.load();
        EXPECT_NEAR(std::stod(readouts::tempoBpm(t)), bpm, 0.5) << "seqTempo " << t;
        EXPECT_NEAR(PatternBar::tempoText(t).getDoubleValue(), bpm, 0.5) << "seqTempo " << t;
        EXPECT_NEAR(static_cast<double>(PatchSheetCard::tempoFigure(p)), bpm, 0.5) << "seqTempo " << t;
    }
    Patch none;
    none.seqTempo.reset();
    SynthEngine engine;
    engine.applyPatch(none);
    EXPECT_EQ(static_cast<double>(PatchSheetCard::tempoFigure(none)), engine.params.seqBPM.load());
}
