// The façade's wiring of notes and clocks: the clocks' notes go to the voice allocator, and the host's
// tempo and position reach every clock.
#include <algorithm>
#include <cmath>

#include "dsp/SoundMappings.h"
#include "dsp/SynthEngine.h"

namespace q51
{
namespace
{
constexpr auto relaxed = std::memory_order_relaxed;
} // namespace

void SynthEngine::startNote(std::int32_t midi, float vel)
{
    // The LFO's delayed fade-in starts again only when the allocator reports true for this note.
    if (allocator_.noteOn(midi, vel)) control_.restartLfoFade();
}

void SynthEngine::prepareNotesAndClocks(float sampleRate)
{
    allocator_.prepare(sampleRate);
    host_.prepare(sampleRate);
    sequencer_.prepare(sampleRate);
    pattern_.prepare(sampleRate);
    arp_.prepare(sampleRate);
}

bool SynthEngine::clocksIdle() const
{
    return sequencer_.idle() && pattern_.idle() && arp_.idle();
}

void SynthEngine::runClocks()
{
    sequencer_.run(*this, host_);
    // A positive frequency from the pattern starts the click; zero or less means no click this
    // time. The flag is true only when metroRaw holds exactly 1.
    if (const float hz = pattern_.run(*this, metroRaw.load(relaxed) == 1); hz > 0.0f) effects_.startClick(hz);
    arp_.run(*this);
}

std::int64_t SynthEngine::clocksQuietFrames() const
{
    // The smallest span, so that a skip never passes an event of any clock: spans of 512, 64 and
    // 2000 give 64.
    return std::min({sequencer_.quietFrames(), pattern_.quietFrames(), arp_.quietFrames()});
}

void SynthEngine::skipClocks(std::int64_t frames)
{
    sequencer_.skip(frames);
    pattern_.skip(frames);
    arp_.skip(frames);
}

void SynthEngine::syncHost(bool moving, int frameCount, double tempo, double beatPosition)
{
    // A non-finite tempo leaves seqBPM as it was, and sync reads the stored value back, so the
    // last good tempo holds.
    if (std::isfinite(tempo)) params.seqBPM.store(static_cast<float>(sound::limitedTempoBpm(tempo)), relaxed);
    const auto at = host_.sync(moving, frameCount, params.seqBPM.load(relaxed), beatPosition);
    if (!at) return;
    pattern_.relocate(*this, at->jump, at->pos);
    sequencer_.relocate(at->jump, at->pos);
    // Every relocation moves the pattern and the sequencer, but the arpeggiator realigns only on a
    // jump.
    if (at->jump) arp_.align(at->pos);
}

} // namespace q51
