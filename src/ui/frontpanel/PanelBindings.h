#pragma once

#include <string_view>

#include "app/SynthController.h"
#include "ui/support/JunoWidgetMaths.h"
#include "ui/support/PatchReadings.h"

// How the front panel's controls read and write the patch: a switch shows the integer part of
// its parameter and every write goes through the controller.
namespace q51::bind
{

inline int integer(const SynthController& synth, std::string_view id)
{
    return readings::switchValue(synth.patch(), id);
}

inline bool flag(const SynthController& synth, std::string_view id)
{
    return integer(synth, id) == 1;
}

// A flip key's tap: 1 becomes 0, anything else becomes 1, read again at the tap.
inline void flip(SynthController& synth, std::string_view id)
{
    synth.setParam(id, flag(synth, id) ? 0.0 : 1.0);
}

} // namespace q51::bind
