#pragma once

#include <algorithm>
#include <cmath>

// The panel's settings in physical units, written once for the engine and for the views that show
// them, so that what the panel prints is what the engine does. Each is a template over the value
// type: the engine works in float, the views in double, and each keeps its own bits. Pure
// functions; any thread.
namespace q51::sound
{

// The constants below, read as float, are the float literals the engine always used.
static_assert(static_cast<float>(1.9) == 1.9f && static_cast<float>(0.12) == 0.12f);
static_assert(static_cast<float>(0.003) == 0.003f && static_cast<float>(0.01) == 0.01f);
static_assert(static_cast<float>(0.005) == 0.005f);

// The filter's frequency 0…1 as Hz: 35 Hz to 17.9 kHz, nine octaves.
template <class T> T cutoffHz(T freq)
{
    return T(35) * std::exp2(T(9) * freq);
}

// A cut-off kept within 25…18000 Hz; a value that is no number takes the low end.
template <class T> T limitedCutoff(T hz)
{
    return !(hz >= T(25)) ? T(25) : std::min(hz, T(18000));
}

// The envelope amount as it moves the cut-off: the polarity switch at 1 (inverted) turns it down.
template <class T> T signedEnvelope(T amount, int polarity)
{
    return polarity != 0 ? -amount : amount;
}

// Octaves the cut-off moves per unit of envelope level, for the signed envelope amount.
template <class T> T envelopeOctaves(T amount)
{
    return T(5) * amount;
}

// The high-pass switch after the voices, by position 0…3: the high-pass corner in Hz (positions 0
// and 1 keep only a 10 Hz high-pass against offsets), and position 0's bass shelf, +5 dB at 130 Hz.
template <class T> T highPassHz(int position)
{
    constexpr T corners[4] = {T(10), T(10), T(250), T(520)};
    return corners[std::clamp(position, 0, 3)];
}
template <class T> T bassShelfDb(int position)
{
    return position == 0 ? T(5) : T(0);
}
template <class T> T bassShelfHz()
{
    return T(130);
}

// The filter's damping at resonance 0…1 (2 open, 0.12 at the edge of self-oscillation).
template <class T> T damping(T res)
{
    return std::max(T(2) - T(1.9) * res, T(0.12));
}

// Envelope stage times in seconds, square-law over the setting 0…1.
template <class T> T attackSeconds(T a)
{
    return a * a * T(3) + T(0.003);
}
template <class T> T decaySeconds(T d)
{
    return d * d * T(6) + T(0.01);
}
template <class T> T releaseSeconds(T r)
{
    return r * r * T(6) + T(0.01);
}

// The longest envelope outline's span: the square roots of the longest attack, decay and release
// (the envelope trace draws each stage's width as the square root of its time).
template <class T> T longestEnvelopeSpan()
{
    return std::sqrt(attackSeconds(T(1))) + std::sqrt(decaySeconds(T(1))) + std::sqrt(releaseSeconds(T(1)));
}

// Glide: off at or below 0.005; above it the pitch approaches its target with a time constant
// of 0…1.5 s, square-law over the setting.
template <class T> bool glideOn(T glide)
{
    return glide > T(0.005);
}
template <class T> T glideSeconds(T glide)
{
    return glide * glide * T(1.5);
}

// The DCO range switch, a stored value held to its three positions (0 = 16', 1 = 8', 2 = 4').
template <class T> T rangePosition(T range)
{
    return std::clamp(range, T(0), T(2));
}

// The echo's time in seconds: 30…700 ms.
template <class T> T delaySeconds(T time)
{
    return T(0.67) * time + T(0.03);
}

// The sequencer's tempo in BPM: 40…240; a patch without one plays at defaultTempoBpm.
template <class T> T tempoBpm(T tempo)
{
    return tempo * T(200) + T(40);
}
// A tempo from elsewhere (a host, taps) held to the sequencer's range, and the setting that gives it.
template <class T> T limitedTempoBpm(T bpm)
{
    return std::clamp(bpm, T(40), T(240));
}
template <class T> T tempoSetting(T bpm)
{
    return (limitedTempoBpm(bpm) - T(40)) / T(200);
}
inline constexpr double defaultTempoBpm = 120.0;

} // namespace q51::sound
