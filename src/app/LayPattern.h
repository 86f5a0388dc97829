#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace q51
{
class SynthController;

// Lays a Standard MIDI File into the first empty recorded-pattern slot of part 0, transposed by
// `transpose` semitones (keys clamped to 0…127, bars to 1…8), makes that slot current and hands it
// to the engine. Gives the slot's name ("P1"…"P8"), or none when the file holds no notes or every
// slot is taken; the store is then unchanged.
// Main thread, like the controller.
std::optional<std::string> layPattern(SynthController& controller, std::span<const std::uint8_t> file,
                                      int transpose);

} // namespace q51
