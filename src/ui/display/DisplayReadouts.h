#pragma once

#include <string>

#include "core/Patch.h"

// The texts the panel's display and bars print: cutoff, times, echo, octave and tempo readouts.
// Pure functions of the values they show.
namespace q51::readouts
{

// "440 HZ" below 1000 Hz (before rounding), else "1.2 KHZ".
std::string cutoff(double hz);
// "3 MS" below one second (before rounding), else "3.0 S".
std::string time(double seconds);
// "A " and the attack time of the attack setting.
std::string envelope(double envA);
// The delay time in milliseconds when the delay is switched in, else "OFF".
std::string echo(bool on, double dlyTime);

// The display's values taken from a patch.
double cutoffHz(const Patch& patch);
double filterEnvelopeAmount(const Patch& patch); // negative when the polarity inverts it
bool delayOn(const Patch& patch);
double attackSeconds(double envA);
double delayMilliseconds(double dlyTime);

// "±0", "+1", "-2".
std::string octave(int octave);
// Ten times the tempo setting with one decimal: "4.0".
std::string tempoScale(double seqTempo);
// The tempo in beats per minute: "120 BPM".
std::string tempoBpm(double seqTempo);
// A dial's percentage: "46".
std::string percent(double value);

} // namespace q51::readouts
