#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <span>
#include <vector>

#include "core/Patch.h"
#include "dsp/Arpeggiator.h"
#include "dsp/Biquad.h"
#include "dsp/Chorus.h"
#include "dsp/ControlRate.h"
#include "dsp/EffectsChain.h"
#include "dsp/EngineParams.h"
#include "dsp/EventInbox.h"
#include "dsp/HostSync.h"
#include "dsp/NoteSink.h"
#include "dsp/PatternPlayer.h"
#include "dsp/SampleVoiceData.h"
#include "dsp/ScopeRing.h"
#include "dsp/StepSequencer.h"
#include "dsp/TapeCore.h"
#include "dsp/VoiceAllocator.h"
#include "dsp/VoiceBank.h"
#include "dsp/VoiceInputs.h"

namespace q51
{

// The four-voice engine: a façade over the parameter record, the event queue, the voices and
// their allocator, the control rate, the effects, the clocks (sequencer, arpeggiator, pattern player,
// host sync), the tape and the scope.
// Threads: params, applyPatch, setParameter, postEvent, the staging calls, the transport readouts
// and scopeSnapshot are for any thread; render, syncHost, postRenderEvent and everything under
// "render thread" run on the render thread only, which never allocates, frees, blocks or waits.
// setSampleRate runs while nothing renders.
class SynthEngine final : private NoteSink, private NoteLog
{
public:
    using Params = EngineParams;
    using Voice = q51::Voice;
    using Envelope = q51::Envelope;
    using SVF = q51::SVF;
    using Biquad = q51::Biquad;

    using EventKind = q51::EventKind;
    using NoteEvent = q51::NoteEvent;
    using PatNote = q51::PatNote;
    using LoopState = q51::LoopState;

    static constexpr int voiceCount = VoiceBank::lanes;
    static constexpr int chorusLength = Chorus::length;
    static constexpr int controlPeriod =
        ControlRate::period; // samples from one control-rate update to the next
    static constexpr int renderEventCapacity = EventInbox::renderCapacity; // render-thread events per block

    SynthEngine();
    SynthEngine(const SynthEngine&) = delete;
    SynthEngine& operator=(const SynthEngine&) = delete;

    Params params;

    // ---- Any thread ----------------------------------------------------------------------------

    // Copies a whole patch into params (hold, tiltValue, seqRun, extSync and masterVol stay). One
    // patch at a time: a second caller waits, so params never hold a mix of two. Not the render
    // thread.
    void applyPatch(const Patch& patch);
    // Sets one field by parameter address 0–35; switches are rounded; other addresses are ignored.
    void setParameter(std::uint64_t address, float value);

    // Appends one event under the event lock (blocking briefly). Not for the render thread.
    void postEvent(EventKind kind, std::int32_t midi = 0, float vel = 1.0f);
    // Hands a whole pattern to the pattern player (first 1024 notes; dur at least 1, steps at least 1).
    void stagePattern(std::span<const PatNote> notes, std::int64_t steps);
    // Asks the pattern player to pass over (step, note) once; dropped when 64 are staged.
    void stageSkip(std::int64_t step, std::int64_t note);
    // Hands a loaded sample (or none) to the voices from the next block on. The sample it replaces
    // is released here, on the caller's thread, never on the render thread.
    void stageSample(SampleVoicePtr sample);

    // Transport readouts for the controller and panels.
    LoopState loopState() const { return pattern_.state(); }
    std::int32_t loopStateRaw() const { return pattern_.stateRaw(); }
    std::int32_t loopCountBeat() const { return pattern_.countBeat(); }
    std::int64_t patPos() const { return pattern_.pos(); }
    std::int64_t patFramesPerStep() const { return pattern_.framesPerStep(); }
    std::int64_t patSteps() const { return pattern_.steps(); }
    std::int32_t patCycle() const { return pattern_.cycle(); }

    // Metronome on the pattern's beats, or off.
    void setMetronome(bool on) { metroRaw.store(on ? 1 : 0, std::memory_order_relaxed); }

    // The tape: read by anyone; its ring is made once by allocateTape; a note played while it is
    // reviewing takes it back to recording (noteOnPlayed). Any thread. It records every block while a
    // panel exists, but nothing here plays, reviews or exports it: the header's tape button would
    // open the view that reads it, and opens nothing yet.
    const TapeCore& tape() const { return tape_; }
    void allocateTape(double sampleRate) { tape_.allocate(sampleRate); }
    void noteOnPlayed() { tape_.noteOnPlayed(); }
    const ScopeRing& scope() const { return scope_; }
    void scopeSnapshot(std::span<float> out) const { scope_.snapshot(out); }

    // ---- Set-up, while nothing renders ---------------------------------------------------------

    void setSampleRate(double rate);
    // Any thread: the panel reads it while the host may be preparing at a new rate.
    float sampleRate() const { return sharedSampleRate_.load(std::memory_order_relaxed); }

    // How the voices are rendered: all four lanes at once, or one voice at a time by the scalar
    // reference that the four-lane path matches bit for bit; `automatic` (the default) takes the
    // lanes while three or four voices sound and the cheaper scalar path for one or two.
    enum class VoicePath
    {
        automatic,
        lanes,
        scalar,
    };
    void setVoicePath(VoicePath path) { voicePath_ = path; }
    VoicePath voicePath() const { return voicePath_; }
    // The instructions the voices are rendered with: the widest this machine has (AVX2 where there is
    // one, the default) or those every x86-64 has. Both give the same bits.
    enum class VoiceInstructions
    {
        widest,
        baseline,
    };
    void setVoiceInstructions(VoiceInstructions set) { voiceInstructions_ = set; }
    // Restarts the per-note random detune from a fixed seed, so that renders can be repeated exactly.
    void seedDrift(std::uint64_t seed) { allocator_.seedDrift(seed); }

    // ---- Render thread -------------------------------------------------------------------------

    // Takes the host's tempo and position for this block; call before render().
    void syncHost(bool moving, int frameCount, double tempo, double beatPosition);
    // Renders frameCount stereo frames; does nothing when either pointer is null.
    void render(float* left, float* right, int frameCount);
    // Appends an event from the render thread itself (the host's MIDI) without locking or
    // allocating; it is dispatched at the start of the next render(). Dropped when the block's
    // 1024 slots are full.
    void postRenderEvent(EventKind kind, std::int32_t midi, float vel);

private:
    // Tests reach the render thread's own operations and state through a probe of their own.
    friend class SynthEngineProbe;

    // Metronome on the pattern's beats (1) or off (0).
    std::atomic<std::int32_t> metroRaw{0};

    // ---- Render thread: events and notes ------------------------------------------------------
    // Takes in what other threads handed over and dispatches the block's events.
    void drainEvents();
    // Notes from the events and the clocks go to the allocator; one that starts from silence
    // restarts the LFO's fade-in.
    void startNote(std::int32_t midi, float vel) override;
    void stopNote(std::int32_t midi) override { allocator_.noteOff(midi); }
    void logNote(std::int32_t midi, bool on) override { tape_.logNote(midi, on); }

    void dispatch(const NoteEvent& e);
    void dispatchNote(const NoteEvent& e);

    // True when no clock can act in this block (they are then not run at all).
    bool clocksIdle() const;
    // The sum of the active voices, in voice order, for `frames` frames of one run (at most
    // controlPeriod, one LFO value each), by the scalar path voice by voice or by the four lanes at
    // once; may end voices.
    void renderVoices(const SampleVoiceData* sample, const float* lfo, int frames, float* mix);
    bool useLanes() const
    {
        if (voicePath_ != VoicePath::automatic) return voicePath_ == VoicePath::lanes;
        return voices_.sounding() >= 3;
    }
    bool widerVoices() const;

    void prepareNotesAndClocks(float sampleRate);
    // One sample of the clocks: sequencer, pattern player, arpeggiator.
    void runClocks();
    // Frames after this one on which no clock would start or end anything, and passing over them.
    std::int64_t clocksQuietFrames() const;
    void skipClocks(std::int64_t frames);

    EventInbox inbox_;
    std::mutex applying_; // one applyPatch at a time; never taken on the render thread

    float sampleRate_ = 48000.0f;                   // the render thread's own
    std::atomic<float> sharedSampleRate_{48000.0f}; // the same, for other threads
    VoicePath voicePath_ = VoicePath::automatic;
    VoiceInstructions voiceInstructions_ = VoiceInstructions::widest;

    // Voices.
    VoiceBank voices_;
    VoiceAllocator allocator_{voices_, params, *this};

    // Render loop: the control rate, then the effects. A run with no voice sounding and the chain
    // quiet costs only what can still be heard later, and its output is silence.
    ControlRate control_{params};
    EffectsChain effects_;
    ScopeRing scope_;

    // Clocks.
    HostSync host_;
    StepSequencer sequencer_{params};
    PatternPlayer pattern_{params};
    Arpeggiator arp_{params};

    TapeCore tape_;
};

} // namespace q51
