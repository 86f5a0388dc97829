// Decodes arbitrary bytes as a stored patch, applies what decodes to an engine, and reads it back
// as the panel's views do: every display readout, every switch index and chip, every fader
// readout and every pattern cell. The sanitizers catch any conversion that leaves its range.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/LenientDecoding.h"
#include "core/ParamTable.h"
#include "core/Patch.h"
#include "core/PatchFields.h"
#include "dsp/SynthEngine.h"
#include "ui/display/DisplayReadouts.h"
#include "ui/partface/PerformanceActions.h"
#include "ui/support/JunoWidgetMaths.h"
#include "ui/support/PatchReadings.h"

namespace
{
using namespace q51;

void require(bool condition)
{
    if (!condition) std::abort();
}

void readDisplay(const Patch& p)
{
    readouts::cutoff(readouts::cutoffHz(p));
    readouts::envelope(p.value("envA"));
    readouts::time(readouts::attackSeconds(p.value("envR")));
    readouts::echo(readouts::delayOn(p), p.value("dlyTime"));
    readouts::filterEnvelopeAmount(p);
    readouts::tempoScale(p.value("seqTempo"));
    readouts::tempoBpm(p.value("seqTempo"));
    readouts::octave(readings::rangeShift(p));
}

void readArpeggiator(const Patch& p)
{
    const auto arp = performance::readArp(p);
    require(arp.range >= 1);
    performance::glideDisplay(p.value("glide"));
    performance::tiltDisplay(p.value("tiltAmt"));
}

// Every value a key answers for, as switches, chips, cycling switches, faders and dials read it.
void readControls(const Patch& p)
{
    constexpr std::array<int, 3> toggleValues{2, 0, 1};
    for (const auto& field : patchfields::all)
    {
        if (!field.byKey) continue;
        const double v = p.value(field.key);
        const int setting = readings::switchValue(v);
        if (const auto chip = readings::litChip(v)) require(*chip == setting);
        const int shown = readings::cyclePosition(v, 3);
        require(shown >= 0 && shown < 3);
        const int lit = junoMaths::toggleCurrentIndex(toggleValues, setting);
        require(lit >= 0 && lit < 3);
        junoMaths::toggleValueAt(toggleValues, lit);
        const int step = junoMaths::stepForFraction(v, 5);
        require(step >= 0 && step < 5);
        const int row = junoMaths::leverIndexAt(v * 16.0, 16.0, 4);
        require(row >= 0 && row < 4);
        readings::percent(v);
        readouts::percent(v);
    }
    for (const auto& def : ParamTable::all())
        if (def.isSwitch())
        {
            const int count = static_cast<int>(def.options.size());
            const int shown = readings::cyclePosition(p.value(def.id), count);
            require(shown >= 0 && shown < count);
        }
}

void readPattern(const Patch& p)
{
    if (!p.pattern) return;
    for (const auto step : *p.pattern)
        if (const auto note = readings::stepNote(step)) require(*note >= 0 && *note <= 127);
}

void applyAndRead(const Patch& p)
{
    static SynthEngine& engine = *new SynthEngine(); // made once: its buffers are large
    engine.applyPatch(p);
    readDisplay(p);
    readArpeggiator(p);
    readControls(p);
    readPattern(p);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (const auto patch = decodePatchLeniently(text)) applyAndRead(*patch);
    if (const auto list = decodePatchList(text))
        for (const auto& patch : *list)
            applyAndRead(patch);
    return 0;
}
