#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>

#include "core/WholeNumbers.h"

// The arithmetic of the front panel's widgets (toggles, step fader, dial scale, fader rails),
// apart from their drawing so that it can be tested without painting. Pure functions.
namespace q51::junoMaths
{

// ---- Toggle --------------------------------------------------------------------------------------

// The lit option: `selected` itself without a value list; else the first index whose value is
// `selected`, or 0 when none is.
inline int toggleCurrentIndex(std::span<const int> values, int selected)
{
    if (values.empty()) return selected;
    const auto it = std::find(values.begin(), values.end(), selected);
    return it == values.end() ? 0 : static_cast<int>(it - values.begin());
}

// The value an option reports: its entry in the value list, else its index.
inline int toggleValueAt(std::span<const int> values, int index)
{
    if (values.empty()) return index;
    return values[static_cast<std::size_t>(std::clamp<int>(index, 0, static_cast<int>(values.size()) - 1))];
}

// The option row under a finger at `y` in the lever column: truncated, then limited to the options.
inline int leverIndexAt(double y, double rowH, int count)
{
    return indexAmong(rowH > 0 ? y / rowH : 0.0, count);
}

// How far the lever stands below the column's top for the lit option.
inline double leverOffset(double rowH, int index)
{
    return rowH * index + 2.0;
}

// ---- Step fader ------------------------------------------------------------------------------------

// The cap position (0 bottom … 1 top) of a finger at `y` in a track `trackHeight` high.
inline double stepFractionAt(double y, double trackHeight)
{
    const double f = 1.0 - (y - 8.0) / (trackHeight - 16.0);
    return std::isnan(f) ? 0.0 : std::clamp(f, 0.0, 1.0);
}

// The whole step nearest a cap position.
inline int stepForFraction(double f, int steps)
{
    return wholeSaturated<int>(std::clamp(f, 0.0, 1.0) * std::max(steps - 1, 0), Rounding::halfAwayFromZero,
                               0);
}

// The resting cap position of a step.
inline double fractionOfStep(int value, int steps)
{
    return static_cast<double>(value) / static_cast<double>(std::max(steps - 1, 1));
}

// How far the cap's top stands below the track's top.
inline double stepCapOffset(double trackHeight, double f)
{
    return (trackHeight - 22.0) * (1.0 - f) + 4.0;
}

// ---- Dial scale ----------------------------------------------------------------------------------

struct DialTick
{
    double innerX, innerY, outerX, outerY;
    bool major; // ticks 0, 5 and 10 are longer and numbered
};

inline constexpr int dialTickCount = 11;

// The angle of tick i in radians, y growing downwards: 270 degrees from lower left over the top.
inline double dialTickAngle(int i)
{
    return (27.0 * i - 225.0) * 3.14159265358979323846 / 180.0;
}

// The eleven ticks of a scale filling a w × h area.
inline std::array<DialTick, dialTickCount> dialTicks(double w, double h)
{
    const double r = std::min(w, h) / 2.0;
    const double cx = w / 2.0, cy = h / 2.0;
    std::array<DialTick, dialTickCount> ticks{};
    for (int i = 0; i < dialTickCount; ++i)
    {
        const bool major = i % 5 == 0;
        const double len = major ? 8.0 : 5.0;
        const double a = dialTickAngle(i);
        const double c = std::cos(a), s = std::sin(a);
        ticks[static_cast<std::size_t>(i)] = {cx + (r - len) * c, cy + (r - len) * s, cx + r * c, cy + r * s,
                                              major};
    }
    return ticks;
}

// Where the numeral of tick i is centred: 5 pt outside the scale's radius.
inline std::array<double, 2> dialNumeralCentre(int i, double w, double h)
{
    const double r = std::min(w, h) / 2.0 + 5.0;
    const double a = dialTickAngle(i);
    return {w / 2.0 + r * std::cos(a), h / 2.0 + r * std::sin(a)};
}

// ---- Fader rails -------------------------------------------------------------------------------------

// The height of rail line k (1 … rows) in an area h high.
inline double railLineY(int k, int rows, double h)
{
    return k * h / (rows + 1);
}

} // namespace q51::junoMaths
