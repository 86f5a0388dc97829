#pragma once

#include <array>
#include <cstdint>
#include <random>
#include <span>

#include "dsp/EngineParams.h"
#include "dsp/NoteSink.h"
#include "dsp/VoiceBank.h"

namespace q51
{

// Gives notes to the four voices of a VoiceBank: the voice already playing the note, else a free
// one, else the oldest is stolen. Sets pitch by the range switch, the glide start, a per-note random
// detune and where the filter starts; releases notes; moves a sounding voice to another note
// (legato) and keeps solo play's held notes. Note starts and releases go to a NoteLog.
// Threads: render thread only (or while nothing renders); reads the parameter record with relaxed
// loads; never allocates, locks or waits.
class VoiceAllocator
{
public:
    static constexpr int voiceCount = VoiceBank::lanes;
    static constexpr int heldCapacity = 16;

    // The bank, the parameters and the log outlive the allocator.
    VoiceAllocator(VoiceBank& voices, const EngineParams& params, NoteLog& log);

    void prepare(float sampleRate) { sampleRate_ = sampleRate; }
    // Restarts the per-note random detune from a fixed seed, so that renders can be repeated exactly.
    void seedDrift(std::uint64_t seed) { driftSource_.seed(seed); }

    // Starts a note; true when no other voice sounds, so the note starts from silence.
    bool noteOn(std::int32_t midi, float vel);
    // Releases every gated voice playing `midi`.
    void noteOff(std::int32_t midi);
    // Moves voice `index` to `midi` without a new attack; its pitch glides from where it is.
    void retarget(int index, std::int32_t midi);
    // Solo play: one sounding voice that follows the most recent held note. soloNoteOn returns what
    // noteOn returns, or false when the sounding voice was retargeted.
    bool soloNoteOn(std::int32_t midi, float vel);
    void soloNoteOff(std::int32_t midi);
    void forgetSoloNotes() { soloHeldCount_ = 0; }
    // Releases every gated voice, without logging.
    void releaseGated();

    std::span<const std::int32_t> soloHeld() const
    {
        return {soloHeld_.data(), static_cast<std::size_t>(soloHeldCount_)};
    }

private:
    int chooseVoice(std::int32_t midi) const;
    float noteHz(std::int32_t midi) const;
    float nextDrift();

    VoiceBank& voices_;
    const EngineParams& params_;
    NoteLog& log_;
    float sampleRate_ = 48000.0f;
    std::uint64_t orderCounter_ = 0;
    float lastNoteHz_ = 0.0f; // 0 before the first note
    std::array<std::int32_t, heldCapacity> soloHeld_;
    std::int64_t soloHeldCount_ = 0;
    std::mt19937_64 driftSource_; // seeded once at construction
};

} // namespace q51
