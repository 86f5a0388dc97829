#include "app/LayPattern.h"

#include "app/OstrelPatternFile.h"
#include "app/SynthController.h"
#include "core/StandardMidiFile.h"

namespace q51
{

PatternLaying layPattern(SynthController& controller, std::span<const std::uint8_t> file, int transpose)
{
    const auto pattern = OstrelPatternFile::read(file);
    if (!pattern)
    {
        // A file timed in SMPTE frames has no beats to lay on steps: it is no pattern, but it is a
        // MIDI file, and the player is told which timing kept it out.
        const auto header = smf::readHeader(file);
        const bool smpte = header && (header->division & 0x8000) != 0;
        return {smpte ? PatternLaying::Outcome::smpteTime : PatternLaying::Outcome::notAPattern};
    }
    return controller.layPattern(*pattern, transpose);
}

} // namespace q51
