#pragma once

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include <juce_core/juce_core.h>

namespace q51
{

// Guarded conversions for what the panel shows: a Double from a patch becomes an Int only when it
// is finite and within range, so no readout or index ever reaches undefined behaviour.

// Rounded to the nearest integer, halves away from zero; none when not finite or out of Int range.
inline std::optional<int> roundedInt(double v)
{
    if (!std::isfinite(v)) return std::nullopt;
    const double r = std::round(v);
    if (r < static_cast<double>(std::numeric_limits<int>::min()) ||
        r > static_cast<double>(std::numeric_limits<int>::max()))
        return std::nullopt;
    return static_cast<int>(r);
}

// Truncated toward zero; none when not finite or out of Int range.
inline std::optional<int> truncatedInt(double v)
{
    if (!std::isfinite(v)) return std::nullopt;
    const double t = std::trunc(v);
    if (t < static_cast<double>(std::numeric_limits<int>::min()) ||
        t > static_cast<double>(std::numeric_limits<int>::max()))
        return std::nullopt;
    return static_cast<int>(t);
}

// A value clamped to 0...1, a value that is not a number counting as 0.
inline double unitClamped(double v)
{
    return std::isnan(v) ? 0.0 : std::clamp(v, 0.0, 1.0);
}

// A fader's readout: round(v × 100) as "%02d" ("00" … "100"); "--" for a value that is not finite.
inline juce::String percentReadout(double v)
{
    const auto percent = roundedInt(v * 100.0);
    return percent ? juce::String(*percent).paddedLeft('0', 2) : juce::String("--");
}

} // namespace q51
