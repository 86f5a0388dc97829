#pragma once

#include <cstdint>
#include <span>

#include "app/RecordedPatterns.h"

namespace q51
{
class SynthController;

// Lays a Standard MIDI File into the first empty recorded-pattern slot of part 0, transposed by
// `transpose` semitones (keys clamped to 0…127, bars to 1…8), makes that slot current and hands it
// to the engine. Says what came of it: the slot, or why the store is unchanged (not a file it can
// read, one timed in SMPTE frames, no notes, every slot taken).
// Main thread, like the controller.
PatternLaying layPattern(SynthController& controller, std::span<const std::uint8_t> file, int transpose);

} // namespace q51
