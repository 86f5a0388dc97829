/*
 * Computes the display traces' geometry from samples and settings, in points of the given area
 * with y growing downwards, and holds no state. The filter, envelope and echo shapes take their
 * frequencies, times and ranges from the sound mappings, so the pictures follow the engine's own
 * curves.
 */
#include "ui/display/TraceGeometry.h"

#include <algorithm>
#include <cmath>

#include "app/Notices.h"
#include "dsp/SoundMappings.h"

namespace q51::traces
{

int scopeTriggerStart(std::span<const float> s, int window)
{
    const int count = static_cast<int>(s.size());
    // The bound keeps at least window + 1 samples after any trigger found; with fewer than window
    // + 2 samples there is no search and the result is 0.
    for (int i = 0; i < count - window - 1; ++i)
        if (s[static_cast<std::size_t>(i)] <= 0.0f && s[static_cast<std::size_t>(i) + 1] > 0.0f) return i + 1;
    return 0;
}

double scopeY(float sample, double h)
{
    const double c = std::clamp(scopeGain * sample, -1.0, 1.0);
    // NaN passes through the clamp, so it is centred by hand. Example: h = 100, sample 0.2: c =
    // 0.5, y = 50 − 0.5 × 47 = 26.5.
    return h / 2.0 - (std::isnan(c) ? 0.0 : c) * (h / 2.0 - 3.0);
}

float scopePeak(std::span<const float> s, int start, int window)
{
    float peak = 0.0f;
    const int end = std::min(start + window, static_cast<int>(s.size()));
    for (int i = std::max(start, 0); i < end; i += 8)
        peak = std::max(peak, std::abs(s[static_cast<std::size_t>(i)]));
    return peak;
}

std::string_view scopeSilenceHint(float peak, double w)
{
    // The negated test also treats a NaN peak as not silent; areas 90 pt wide or narrower get no
    // hint.
    if (!(peak < 0.004f) || w <= 90.0) return {};
    return noticeText(w > 220.0 ? Notice::silentScope : Notice::silentScopeNarrow);
}

double filterCutoff(double freq)
{
    return sound::limitedCutoff(sound::cutoffHz(freq));
}

double filterDamping(double res)
{
    return sound::damping(res);
}

double envelopeCorner(double cutoff, double env)
{
    return sound::limitedCutoff(cutoff * std::exp2(sound::envelopeOctaves(env)));
}

double responseLevel(double f, double fc, double q, int hpf)
{
    const double x = f / fc;
    const double qx = q * x, bend = 1.0 - x * x;
    // Second-order low-pass magnitude at x = f / fc; at x = 1 it is 1 / q.
    double m = 1.0 / std::sqrt(qx * qx + bend * bend);
    double shelf = 0.0;
    const auto highPass = [&](double corner)
    {
        const double y = f / corner;
        m *= y / std::sqrt(y * y + 1.0);
    };
    // The engine's 10 Hz high-pass of positions 0 and 1 lies below the curve's lowest frequency.
    if (hpf == 2 || hpf == 3)
        highPass(sound::highPassHz<double>(hpf));
    else if (hpf == 0)
    {
        const double k = f / sound::bassShelfHz<double>();
        shelf = sound::bassShelfDb<double>(hpf) / (k * k + 1.0);
    }
    // The floor of 1e-6 (−120 dB) keeps the logarithm finite where the high-pass drives the
    // magnitude to zero.
    return 20.0 * std::log10(std::max(1e-6, m)) + shelf;
}

double levelY(double dB, double h)
{
    // Levels below −36 dB, and NaN, sit on the bottom edge. Example: h = 54, 0 dB gives y = 18.
    if (!(dB >= -36.0)) return h;
    return h * (18.0 - std::min(dB, 18.0)) / 54.0;
}

std::vector<Point> responseCurve(double fc, double q, int hpf, double w, double h)
{
    std::vector<Point> points;
    points.reserve(97);
    for (int i = 0; i <= 96; ++i)
    {
        // Log-spaced: i = 0 gives 20 Hz, i = 48 about 632 Hz, and i = 96 20 kHz.
        const double f = 20.0 * std::pow(1000.0, i / 96.0);
        points.push_back({i * w / 96.0, levelY(responseLevel(f, fc, q, hpf), h)});
    }
    return points;
}

EnvelopeCorners envelopeCorners(double a, double d, double s, double r, double w, double h)
{
    // The outline's length at a = d = r = 1, so it then ends 9 pt from the edge.
    static const double fullSpan = sound::longestEnvelopeSpan<double>();
    EnvelopeCorners c{};
    c.y0 = h - 5.0;
    // The baseline sits 5 pt above the bottom, and full sustain rises to 4 pt from the top.
    c.ys = c.y0 - (c.y0 - 4.0) * s;
    // The sustain stretch is a fixed fifth of the width left inside 9-pt margins; the other stages
    // scale with the square roots of their times. Example: w = 118 gives gs = 20.
    const double gs = 0.2 * (w - 18.0);
    const double u = (w - 18.0 - gs) / fullSpan;
    c.x1 = 9.0 + std::sqrt(sound::attackSeconds(a)) * u;
    c.x2 = c.x1 + std::sqrt(sound::decaySeconds(d)) * u;
    c.x3 = c.x2 + gs;
    c.x4 = c.x3 + std::sqrt(sound::releaseSeconds(r)) * u;
    return c;
}

std::vector<EchoBar> echoBars(double time, double feedback, double level, double w, double h)
{
    std::vector<EchoBar> bars;
    const double y0 = h - 4.0;
    const double dry = std::max(2.0, h - 8.0);
    bars.push_back({2.0, y0 - dry, 3.0, dry, false});

    // At least 6 pt apart; at this scale, 1.6 s of delay spans the whole width.
    const double sp = std::max(6.0, 1000.0 * sound::delaySeconds(time) / 1600.0 * w);
    // Each repeat shrinks by k; a feedback of 1 gives 0.95. The walk stops once a repeat falls to
    // 0.03 or passes w − 3.
    const double k = 0.7 * feedback + 0.25;
    double x = sp + 2.0;
    double m = level;
    // The spacing is at least 6 pt, so the walk ends within w / 6 steps.
    while (x < w - 3.0 && m > 0.03)
    {
        const double height = std::max(2.0, (h - 8.0) * m);
        bars.push_back({x, y0 - height, 3.0, height, true});
        x += sp;
        m *= k;
    }
    return bars;
}

} // namespace q51::traces
