#pragma once

#include <cstdint>

#include "dsp/SynthEngine.h"

namespace q51
{
// The render thread's own operations, units and state, for tests that call or read them directly
// (on the test's thread, which plays the render thread, or while nothing renders).
class SynthEngineProbe
{
public:
    explicit SynthEngineProbe(SynthEngine& engine) : engine_(engine) {}
    void relocatePattern(bool jump, double pos) { engine_.pattern_.relocate(engine_, jump, pos); }
    void noteOn(std::int32_t midi, float vel) { engine_.startNote(midi, vel); }
    void noteOff(std::int32_t midi) { engine_.stopNote(midi); }
    // Every voice ends at once, as when its release runs out.
    void endVoices() { engine_.voices_.clear(); }

    const VoiceAllocator& allocator() const { return engine_.allocator_; }
    const Arpeggiator& arpeggiator() const { return engine_.arp_; }
    const PatternPlayer& pattern() const { return engine_.pattern_; }
    const StepSequencer& sequencer() const { return engine_.sequencer_; }
    const HostSync& host() const { return engine_.host_; }
    Voice voice(int index) const { return engine_.voices_.load(index); }
    const EngineControls& controls() const { return engine_.control_.controls(); }
    int framesToTick() const { return engine_.control_.framesToTick(); }
    // The render loop takes its quiet path: no voice sounds, no clock runs and the chain is quiet.
    bool quiet() const
    {
        return engine_.voices_.sounding() == 0 && engine_.clocksIdle() && engine_.effects_.quiet();
    }
    float lfoAmp() const { return engine_.control_.lfoAmp(); }
    Lfo lfo() const { return engine_.control_.lfo(); }
    bool hostMoving() const { return engine_.host_.moving(); }
    float clickEnv() const { return engine_.effects_.click().env(); }
    float clickHz() const { return engine_.effects_.click().hz(); }
    std::int64_t delayLength() const { return engine_.effects_.delay().lineLength(); }
    const PingPongDelay& delay() const { return engine_.effects_.delay(); }
    const Chorus& chorus() const { return engine_.effects_.chorus(); }
    const HighPassStage& highPass() const { return engine_.effects_.highPass(); }
    const OutputStage& output() const { return engine_.effects_.output(); }
    const SampleVoiceData* liveSample() const { return engine_.inbox_.liveSample(); }
    std::uint64_t inboxTakes() const { return engine_.inbox_.takesIn(); }
    std::uint64_t cutoffsWorkedOut() const { return engine_.control_.cutoffsWorkedOut(); }
    std::int32_t metronome() const { return engine_.metroRaw.load(); }
    TapeCore& tape() { return engine_.tape_; }

private:
    SynthEngine& engine_;
};
} // namespace q51
