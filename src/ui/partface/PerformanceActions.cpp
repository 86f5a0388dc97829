/*
 * Turns taps on the performance row and its KEY and ARP drawers into calls on the SynthController,
 * and turns the controller's and patch's state back into readout text. DrawerState's two toggles
 * keep at most one drawer open. The octave, hold and scale actions read the controller's current
 * value before writing the changed one; the others write straight through. readArp and the display
 * helpers only read and format, so they can run on any repaint.
 */
#include "ui/partface/PerformanceActions.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/Notices.h"
#include "app/SynthController.h"
#include "core/Patch.h"
#include "core/ScaleType.h"
#include "core/WholeNumbers.h"
#include "dsp/SoundMappings.h"
#include "ui/support/PatchReadings.h"

namespace q51
{

void DrawerState::toggleKey()
{
    keyOpen = !keyOpen;
    // Opening one drawer closes the other; closing a drawer leaves the other as it was.
    if (keyOpen) arpOpen = false;
}

void DrawerState::toggleArp()
{
    arpOpen = !arpOpen;
    if (arpOpen) keyOpen = false;
}

namespace performance
{

void octaveDown(SynthController& synth)
{
    // Clamped to lowestOctave..highestOctave, so octaveDown at -2 stays at -2.
    synth.setOctave(std::max(synth.octave() - 1, lowestOctave));
}

void octaveUp(SynthController& synth)
{
    synth.setOctave(std::min(synth.octave() + 1, highestOctave));
}

void toggleHold(SynthController& synth)
{
    synth.setHoldOn(!synth.holdOn());
}

void pickKeyRoot(SynthController& synth, int root)
{
    synth.setKeyRoot(root);
}

void pickScale(SynthController& synth, std::string_view name)
{
    const auto& current = synth.keyScaleName();
    // Picking the scale already chosen clears it; any other name, or a pick while none is chosen,
    // replaces it.
    if (current && *current == name)
        synth.setKeyScaleName(std::nullopt);
    else
        synth.setKeyScaleName(std::string(name));
}

void clearScale(SynthController& synth)
{
    synth.setKeyScaleName(std::nullopt);
}

void arpOff(SynthController& synth)
{
    synth.setArp(false);
}

void pickArpMode(SynthController& synth, int mode)
{
    // Picking a mode also turns the arpeggiator on, so a mode chip works from the off state.
    synth.setArp(true);
    synth.setParam("arpMode", static_cast<double>(mode));
}

void setSolo(SynthController& synth, int value)
{
    synth.setParam("soloOn", static_cast<double>(value));
}

void setChoice(SynthController& synth, std::string_view key, int index)
{
    synth.setParam(key, static_cast<double>(index));
}

ArpReading readArp(const Patch& patch)
{
    ArpReading r;
    // Only an exact 1.0 reads as on; any other stored value reads as off.
    r.on = patch.value("arpOn") == 1.0;
    r.mode = readings::switchValue(patch, "arpMode");
    // The range reads as at least 1, so a stored 0 or negative value shows as range 1.
    r.range = std::max(readings::switchValue(patch, "arpRange"), 1);
    r.solo = patch.value("soloOn") == 1.0;
    r.dest = readings::switchValue(patch, "tiltDest");
    return r;
}

std::string octaveReadout(int octave)
{
    // Non-negative octaves get an explicit "+", and negatives keep to_string's minus: 0 gives
    // "+0", -1 gives "-1".
    return octave >= 0 ? "+" + std::to_string(octave) : std::to_string(octave);
}

std::string scaleHintText(const SynthController& synth)
{
    const auto scale = synth.currentScale();
    if (!scale) return std::string(noticeText(Notice::noScale));
    const auto& [root, type] = *scale;
    std::string text;
    for (std::size_t i = 0; i < type.intervals.size(); ++i)
    {
        if (i > 0) text += "  ";
        // Each interval is added to the root and folded to a pitch class before it indexes the
        // names, so notes past the octave wrap around.
        text += keyRootNames()[static_cast<std::size_t>(pitchClass(root + type.intervals[i]))];
    }
    return text;
}

std::string glideDisplay(double value)
{
    if (!sound::glideOn(value)) return "OFF";
    char text[32];
    // %.0f rounds the milliseconds to a whole number: 0.375 s gives "375 MS".
    std::snprintf(text, sizeof text, "%.0f MS", sound::glideSeconds(value) * 1000.0);
    return text;
}

std::string tiltDisplay(double value)
{
    if (value <= 0.005) return "OFF";
    // The value × 100 is rounded half away from zero, saturating: 0.5 gives "50".
    return std::to_string(wholeSaturated<long long>(value * 100.0, Rounding::halfAwayFromZero, 0));
}

} // namespace performance
} // namespace q51
