#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/Patch.h"
#include "core/WholeNumbers.h"
#include "dsp/SoundMappings.h"

// What the panel's views show of a patch's values, apart from their drawing: the formulas behind
// the switches, chips, fader readouts, pattern cells and the keyboard's octave shift, written once
// for the views and for the checks that read them without painting. A stored patch may hold any
// number (a hand-edited file, a huge integer), so each reading stays defined for every value.
// Pure functions.
namespace q51::readings
{

// A switch's setting: the value's whole part, saturated at int's range; NaN reads 0.
inline int switchValue(double v)
{
    return wholeSaturated<int>(v, Rounding::towardZero, 0);
}
inline int switchValue(const Patch& patch, std::string_view id)
{
    return switchValue(patch.value(id));
}

// The chip a row of chips lights: the value's whole part; none when it has none within int.
inline std::optional<int> litChip(double v)
{
    return wholeWithin<int>(v, Rounding::towardZero);
}

// The option a cycling switch of `count` options shows: the whole part, clamped to the options;
// NaN shows the first.
inline int cyclePosition(double v, int count)
{
    return indexAmong(v, count);
}

// A readout's percent: round(v × 100), halves away from zero; none when not finite or beyond int.
inline std::optional<int> percent(double v)
{
    return wholeWithin<int>(v * 100.0, Rounding::halfAwayFromZero);
}

// A pattern step's note: 0…127; none for a rest or anything outside MIDI.
inline std::optional<int> stepNote(std::int64_t step)
{
    return narrowWithin<int>(step, 0, 127);
}

// The keyboard's octave shift: the DCO range switch less one, a stored value outside the switch
// held to it as the voices hold it.
inline int rangeShift(const Patch& patch)
{
    return static_cast<int>(sound::rangePosition(patch.dcoRange)) - 1;
}

} // namespace q51::readings
