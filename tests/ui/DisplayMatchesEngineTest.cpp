// What the display and the bars print of a setting against what the engine does with it, measured
// from the engine's own state after a note and a block: the cut-off from the filter's coefficient,
// the damping, the attack from its coefficient, the echo from its length in samples, the tempo, the
// glide from its coefficient, and the high-pass switch from the response of the engine's stage.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <string>
#include <vector>

#include "core/Patch.h"
#include "dsp/SynthEngine.h"
#include "support/SynthEngineProbe.h"
#include "ui/display/DisplayReadouts.h"
#include "ui/display/TraceGeometry.h"
#include "ui/overlays/PatchSheetCard.h"
#include "ui/partface/PerformanceActions.h"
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

TEST(DisplayMatchesEngine, GlideReadoutIsTheGlidesTimeConstant)
{
    for (double g : settings)
    {
        Patch p;
        p.setValue("glide", g);
        PlayedEngine e(p);
        // The pitch closes 1 − 1/e of its gap within the time: coef = 1 − e^(−1 / (t · rate)).
        const double coef = e.probe.controls().glideCoef;
        const std::string text = performance::glideDisplay(g);
        if (coef == 1.0f)
        {
            EXPECT_EQ(text, "OFF") << "glide " << g;
            continue;
        }
        const double engineMs = -1000.0 / (rate * std::log1p(-coef));
        const auto shown = readBack(text, 1.0, 1.0, "-");
        EXPECT_NEAR(shown.value, engineMs, shown.halfStep + 0.005 * engineMs) << "glide " << g;
    }
}

namespace
{
// The engine's stage after the voices at frequency f: a copy fed an impulse, its response summed
// against e^(−iωn).
std::complex<double> stageResponse(HighPassStage stage, double f)
{
    stage.clear();
    std::complex<double> sum;
    for (int n = 0; n < 96000; ++n)
        sum += static_cast<double>(stage.process(n == 0 ? 1.0f : 0.0f)) *
               std::polar(1.0, -2.0 * std::numbers::pi * f * n / rate);
    return sum;
}

// Where the display's curve for switch position `hpf` stands `dB` from the curve with nothing drawn
// for the switch (position 1): found by halving over the curve's 20 Hz…20 kHz.
double displayFrequencyAt(int hpf, double dB)
{
    const auto term = [hpf](double f)
    { return traces::responseLevel(f, 18000.0, 2.0, hpf) - traces::responseLevel(f, 18000.0, 2.0, 1); };
    double low = 20.0, high = 20000.0;
    const bool rising = term(high) > term(low);
    for (int i = 0; i < 60; ++i)
    {
        const double mid = std::sqrt(low * high);
        ((term(mid) < dB) == rising ? low : high) = mid;
    }
    return std::sqrt(low * high);
}
} // namespace

TEST(DisplayMatchesEngine, ResponseCurveHighPassIsTheEnginesStage)
{
    const auto played = [](int hpf)
    {
        Patch p;
        p.setValue("hpf", hpf);
        return PlayedEngine(p);
    };
    // Positions 2 and 3: the curve's corner (3 dB down on its one-pole slope) is where the engine's
    // high-pass turns the phase by a quarter cycle, its corner.
    for (int hpf : {2, 3})
    {
        const double corner = displayFrequencyAt(hpf, -10.0 * std::log10(2.0));
        const double degrees =
            std::arg(stageResponse(played(hpf).probe.highPass(), corner)) * 180.0 / std::numbers::pi;
        EXPECT_NEAR(degrees, 90.0, 1.0) << "hpf " << hpf << " at " << corner << " Hz";
    }
    // Position 0: the shelf is half its height where the engine's shelf is.
    const double half = displayFrequencyAt(0, 2.5);
    const double gainDb = 20.0 * std::log10(std::abs(stageResponse(played(0).probe.highPass(), half)));
    EXPECT_NEAR(gainDb, 2.5, 0.1) << "at " << half << " Hz";
    // Position 1: nothing drawn, nothing heard over the curve's range.
    for (double f : {100.0, 1000.0, 10000.0})
        EXPECT_NEAR(std::abs(stageResponse(played(1).probe.highPass(), f)), 1.0, 0.01) << f << " Hz";
}
