/*
 * Assigns notes to the VoiceBank's lanes and sets each lane's starting state. noteOn picks a lane
 * with chooseVoice and works out the glide start, a fresh detune drawn from a 64-bit Mersenne
 * Twister, a new or stepped noise seed and the filter's starting coefficient, then writes all of
 * them into the bank. noteOff and releaseGated drop gates and move envelopes to release. Solo play
 * keeps a stack of held notes in soloHeld_ and moves a gated voice with retarget rather than
 * starting a new attack. Starts and releases go to the NoteLog.
 */
#include "dsp/VoiceAllocator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "dsp/SoundMappings.h"
#include "dsp/VoiceCutoff.h"
#include "dsp/VoiceRandom.h"

namespace q51
{
namespace
{
constexpr auto relaxed = std::memory_order_relaxed;
constexpr float twoPi = 2.0f * std::numbers::pi_v<float>;

// Indexed by the range position: one octave down, as played, one octave up.
constexpr float rangeFactor[3] = {0.5f, 1.0f, 2.0f};

// Removes every occurrence of `midi`, closing the gaps; returns the new count.
std::int64_t removeAll(std::span<std::int32_t> held, std::int64_t count, std::int32_t midi)
{
    // Stable compaction: {60, 64, 60, 67} with count 4 and midi 60 becomes {64, 67} and returns 2;
    // order is kept, so the last entry stays the most recent.
    std::int64_t kept = 0;
    for (std::int64_t i = 0; i < count; ++i)
        if (held[static_cast<std::size_t>(i)] != midi)
            held[static_cast<std::size_t>(kept++)] = held[static_cast<std::size_t>(i)];
    return kept;
}
} // namespace

VoiceAllocator::VoiceAllocator(VoiceBank& voices, const EngineParams& params, NoteLog& log)
    : voices_(voices), params_(params), log_(log), driftSource_(std::random_device{}())
{
    soloHeld_.fill(-1);
}

float VoiceAllocator::noteHz(std::int32_t midi) const
{
    // Out-of-range switch positions play at the nearest footage; notes outside MIDI's range at its ends.
    const std::int32_t range = sound::rangePosition(params_.dcoRange.load(relaxed));
    const float note = static_cast<float>(std::clamp(midi, 0, 127));
    // MIDI 69 at position 1 gives 440 Hz; MIDI 81 at position 2 gives 880 × 2 = 1760 Hz.
    return 440.0f * std::exp2((note - 69.0f) / 12.0f) * rangeFactor[range];
}

float VoiceAllocator::nextDrift()
{
    // The top 24 bits of the 64-bit draw; 0 maps to −1.8 and 2^24 − 1 to just under +1.8.
    const auto r = static_cast<float>(driftSource_() >> 40); // uniform 0 … 2^24 − 1
    return 1.8f * (2.0f * r / 16777216.0f - 1.0f);
}

// The voice already playing `midi` (gated or not), else the first free one, else the oldest.
int VoiceAllocator::chooseVoice(std::int32_t midi) const
{
    const VoiceBank& vb = voices_;
    // Reusing the lane already on this note, gated or released, keeps one note from sounding in
    // two lanes.
    for (int v = 0; v < voiceCount; ++v)
        if (vb.active[v] && vb.midi[v] == midi) return v;
    for (int v = 0; v < voiceCount; ++v)
        if (!vb.active[v]) return v;
    int oldest = 0;
    // A smaller order is older; the strict comparison keeps the lowest index on ties.
    for (int v = 1; v < voiceCount; ++v)
        if (vb.order[v] < vb.order[oldest]) oldest = v;
    return oldest;
}

bool VoiceAllocator::noteOn(std::int32_t midi, float vel)
{
    const EngineParams& p = params_;
    VoiceBank& vb = voices_;
    log_.logNote(midi, true);

    const int chosen = chooseVoice(midi);
    // Taken before the chosen lane is rewritten, so the chosen lane itself never counts.
    bool othersActive = false;
    for (int v = 0; v < voiceCount; ++v)
        if (v != chosen && vb.active[v]) othersActive = true;

    ++orderCounter_;
    const float hz = noteHz(midi);
    const bool wasActive = vb.active[chosen];
    // A reused lane glides from its current base pitch; a fresh lane glides from the previous note
    // when glide exceeds 0.005 and a note has been played; otherwise the note starts on its
    // target.
    double start = hz;
    if (wasActive)
        start = vb.baseHz[chosen];
    else if (p.glide.load(relaxed) > 0.005f && lastNoteHz_ > 0.0f)
        start = lastNoteHz_;
    lastNoteHz_ = hz;

    // Drawn on every note start, so after seedDrift the n-th note gets the same detune whichever
    // lane it lands in.
    const float drift = nextDrift();
    const std::uint32_t s = voiceRandomStep(vb.rng[chosen]);
    if (wasActive)
        vb.rng[chosen] = s;
    else
    {
        // A fresh lane's noise is reseeded from the note's order number, with the product wrapping
        // in 64 bits and keeping its low 32; a reused lane keeps stepping its own sequence.
        vb.rng[chosen] = static_cast<std::uint32_t>(orderCounter_ * 2654435761ull + 1ull);
        // Only a fresh lane starts from zero phase, envelope, gate amplifier and filter state; a
        // reused lane goes on from where it is.
        vb.phase[chosen] = 0.0;
        vb.phaseSub[chosen] = 0.0;
        vb.envLevel[chosen] = 0.0f;
        vb.gateAmp[chosen] = 0.0f;
        vb.f1ic1[chosen] = vb.f1ic2[chosen] = vb.f2ic1[chosen] = vb.f2ic2[chosen] = 0.0f;
    }

    // The filter starts where the note's key puts it, before envelope and LFO move it.
    const float keyMult = keyTracking(hz, p.vcfKybd.load(relaxed));
    const float g = cutoffCoefficient(
        voiceCutoff(sound::cutoffHz(p.vcfFreq.load(relaxed)), keyMult, 0.0f, 0.0f, 0.0f), sampleRate_);
    const float k = sound::damping(p.vcfRes.load(relaxed));

    vb.active[chosen] = true;
    vb.midi[chosen] = midi;
    vb.order[chosen] = orderCounter_;
    vb.gate[chosen] = true;
    vb.baseHz[chosen] = start;
    vb.hzTarget[chosen] = hz;
    vb.level[chosen] = vel;
    vb.drift[chosen] = drift;
    vb.smpPos[chosen] = 0.0;
    vb.wowPhase[chosen] = (voiceRandomValue(s) * 0.5f + 0.5f) * twoPi;
    vb.envStage[chosen] = EnvelopeStage::attack;
    // setFilter also recomputes both stages' gains from g and k.
    vb.setFilter(chosen, g, k);
    vb.keyMult[chosen] = keyMult;
    return !othersActive;
}

void VoiceAllocator::noteOff(std::int32_t midi)
{
    VoiceBank& vb = voices_;
    for (int v = 0; v < voiceCount; ++v)
    {
        // Voices already released are skipped, so a repeated release logs nothing; each matching
        // gated voice logs once.
        if (!vb.active[v] || vb.midi[v] != midi || !vb.gate[v]) continue;
        vb.gate[v] = false;
        if (vb.envStage[v] != EnvelopeStage::idle) vb.envStage[v] = EnvelopeStage::release;
        log_.logNote(midi, false);
    }
}

void VoiceAllocator::retarget(int index, std::int32_t midi)
{
    VoiceBank& vb = voices_;
    // Moving a voice to the note it already plays does nothing and logs nothing.
    if (index < 0 || index >= voiceCount || vb.midi[index] == midi) return;
    const std::int32_t old = vb.midi[index];
    const float hz = noteHz(midi);
    vb.midi[index] = midi;
    vb.hzTarget[index] = hz;
    vb.keyMult[index] = keyTracking(hz, params_.vcfKybd.load(relaxed));
    // The next fresh note glides from this pitch.
    lastNoteHz_ = hz;
    log_.logNote(old, false);
    log_.logNote(midi, true);
}

bool VoiceAllocator::soloNoteOn(std::int32_t midi, float vel)
{
    // A repeated press moves the note to the top of the stack; once 16 notes are held, a new one
    // still sounds but is not remembered.
    soloHeldCount_ = removeAll(soloHeld_, soloHeldCount_, midi);
    if (soloHeldCount_ < heldCapacity) soloHeld_[static_cast<std::size_t>(soloHeldCount_++)] = midi;
    // The first gated voice is moved to the new note (legato), with no new attack.
    for (int v = 0; v < voiceCount; ++v)
    {
        if (voices_.active[v] && voices_.gate[v])
        {
            retarget(v, midi);
            return false;
        }
    }
    return noteOn(midi, vel);
}

void VoiceAllocator::soloNoteOff(std::int32_t midi)
{
    soloHeldCount_ = removeAll(soloHeld_, soloHeldCount_, midi);
    // Releasing a held note that is not sounding only removes it from the stack.
    int sounding = -1;
    for (int v = 0; v < voiceCount && sounding < 0; ++v)
        if (voices_.active[v] && voices_.gate[v] && voices_.midi[v] == midi) sounding = v;
    if (sounding < 0) return;
    // Held {60, 64} with 64 sounding: releasing 64 leaves {60}, so the voice moves back to 60.
    if (soloHeldCount_ == 0)
        noteOff(midi);
    else
        retarget(sounding, soloHeld_[static_cast<std::size_t>(soloHeldCount_ - 1)]);
}

void VoiceAllocator::releaseGated()
{
    VoiceBank& vb = voices_;
    for (int v = 0; v < voiceCount; ++v)
    {
        // Voices whose gate is already off are left as they are.
        if (!vb.active[v] || !vb.gate[v]) continue;
        vb.gate[v] = false;
        if (vb.envStage[v] != EnvelopeStage::idle) vb.envStage[v] = EnvelopeStage::release;
    }
}

} // namespace q51
