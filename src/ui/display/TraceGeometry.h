#pragma once

#include <span>
#include <string_view>
#include <vector>

// The geometry of the display's four traces (scope, filter response, envelope outline, echo
// bars), in points of a w × h area with y growing downwards. Pure functions, no drawing.
namespace q51::traces
{

struct Point
{
    double x = 0, y = 0;
    bool operator==(const Point&) const = default;
};

// ---- Scope ---------------------------------------------------------------------------------------

// The samples a scope window shows: 1024 when wide, else 512.
inline int scopeWindow(bool wide)
{
    return wide ? 1024 : 512;
}

// The first sample after a rising zero crossing (≤ 0 then > 0) within the first count − N − 1
// samples; 0 when there is none.
int scopeTriggerStart(std::span<const float> samples, int window);

// Vertical gain of the bare scope.
inline constexpr double scopeGain = 2.5;

// The height of one sample: gain applied, clamped to ±1, 3 pt kept free at either edge.
double scopeY(float sample, double h);

// The largest magnitude among every eighth sample of the window from `start`.
float scopePeak(std::span<const float> samples, int start, int window);

// The hint a silent scope shows at width w; empty when there is none.
std::string_view scopeSilenceHint(float peak, double w);

// ---- Filter response -----------------------------------------------------------------------------

// Cutoff in Hz of the cutoff setting, as the engine limits it: 35 Hz … 17920 Hz.
double filterCutoff(double freq);
// Damping of the resonance setting, as the engine takes it.
double filterDamping(double res);
// Corner of the envelope's dashed curve: the cutoff moved by the signed amount, kept in 25 … 18000.
double envelopeCorner(double cutoff, double env);
// Whether the dashed envelope curve is drawn.
inline bool drawsEnvelopeCurve(double env)
{
    return env > 0.02 || env < -0.02;
}

// Level in dB at `f` Hz for a corner `fc`, damping `q` and high-pass position `hpf`.
double responseLevel(double f, double fc, double q, int hpf);

// The height of a level: +18 dB at the top, −36 dB at the bottom, clamped to the area.
double levelY(double dB, double h);

// The 97 points of one response curve from 20 Hz to 20 kHz.
std::vector<Point> responseCurve(double fc, double q, int hpf, double w, double h);

// ---- Envelope outline ----------------------------------------------------------------------------

struct EnvelopeCorners
{
    double y0;             // baseline
    double ys;             // sustain height
    double x1, x2, x3, x4; // ends of attack, decay, sustain and release
};

EnvelopeCorners envelopeCorners(double a, double d, double s, double r, double w, double h);

// ---- Echo bars -----------------------------------------------------------------------------------

struct EchoBar
{
    double x, y, width, height;
    bool repeat; // false for the dry bar
};

// The dry bar and the repeats of a delay, left to right.
std::vector<EchoBar> echoBars(double time, double feedback, double level, double w, double h);

} // namespace q51::traces
