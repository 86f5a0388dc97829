#pragma once

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include <juce_core/juce_core.h>

#include "ui/support/PatchReadings.h"

namespace q51
{

// What the panel's faders and knobs show of a value; the numbers come from the patch readings.

// A value clamped to 0...1, a value that is not a number counting as 0.
inline double unitClamped(double v)
{
    return std::isnan(v) ? 0.0 : std::clamp(v, 0.0, 1.0);
}

// A fader's readout: round(v × 100) as "%02d" ("00" … "100"); "--" for a value that is not finite.
inline juce::String percentReadout(double v)
{
    const auto percent = readings::percent(v);
    return percent ? juce::String(*percent).paddedLeft('0', 2) : juce::String("--");
}

} // namespace q51
