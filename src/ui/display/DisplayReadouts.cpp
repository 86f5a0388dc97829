/*
 * Formats the display's readouts as short upper-case texts: cutoff, times, echo delay, octave,
 * tempo and percentages. It also reads the patch values behind them through the sound mappings and
 * patch readings. Whole numbers pass through wholeSaturated with halfAwayFromZero rounding before
 * printing.
 */
#include "ui/display/DisplayReadouts.h"

#include <cstdio>

#include "core/WholeNumbers.h"
#include "dsp/SoundMappings.h"
#include "ui/display/TraceGeometry.h"
#include "ui/support/PatchReadings.h"

namespace q51::readouts
{
namespace
{
// Printf-style formatting of a short text. (Concatenating std::strings here trips a false GCC 12
// warning at -O3 in targets that keep -Wrestrict.)
template <class... Args> std::string formatted(const char* format, Args... args)
{
    char text[64];
    // snprintf cuts anything past 63 characters and still ends the text with a null.
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

long long whole(double value)
{
    return wholeSaturated<long long>(value, Rounding::halfAwayFromZero, 0);
}
} // namespace

std::string cutoff(double hz)
{
    // Below 1 kHz the value rounds to whole hertz; from there it shows kilohertz with one decimal.
    // For example, 999.6 gives "1000 HZ" and 1234 gives "1.2 KHZ".
    if (hz < 1000.0) return formatted("%lld HZ", whole(hz));
    return formatted("%.1f KHZ", hz / 1000.0);
}

std::string time(double seconds)
{
    // For example, 0.2504 seconds gives "250 MS" and 2.34 seconds gives "2.3 S".
    if (seconds < 1.0) return formatted("%lld MS", whole(1000.0 * seconds));
    return formatted("%.1f S", seconds);
}

std::string envelope(double envA)
{
    return formatted("A %s", time(attackSeconds(envA)).c_str());
}

std::string echo(bool on, double dlyTime)
{
    return on ? formatted("%lld MS", whole(delayMilliseconds(dlyTime))) : std::string("OFF");
}

double cutoffHz(const Patch& patch)
{
    return traces::filterCutoff(patch.value("vcfFreq"));
}

double filterEnvelopeAmount(const Patch& patch)
{
    return sound::signedEnvelope(patch.value("vcfEnv"), readings::switchValue(patch, "vcfPol"));
}

bool delayOn(const Patch& patch)
{
    return readings::switchValue(patch, "dlyOn") == 1;
}

double attackSeconds(double envA)
{
    return sound::attackSeconds(envA);
}

double delayMilliseconds(double dlyTime)
{
    return 1000.0 * sound::delaySeconds(dlyTime);
}

std::string octave(int octave)
{
    // Zero shows as a plus-minus sign and 0; positive values get an explicit plus, and negative
    // values keep their own minus.
    if (octave == 0) return "\u00B10";
    return formatted(octave > 0 ? "+%d" : "%d", octave);
}

std::string tempoScale(double seqTempo)
{
    // The value is scaled by ten with one decimal, so 0.5 shows as "5.0".
    return formatted("%.1f", 10.0 * seqTempo);
}

std::string tempoBpm(double seqTempo)
{
    return formatted("%lld BPM", whole(sound::tempoBpm(seqTempo)));
}

std::string percent(double value)
{
    return formatted("%lld", whole(value * 100.0));
}

} // namespace q51::readouts
