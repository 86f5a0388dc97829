#pragma once

#include <array>
#include <atomic>
#include <cstdint>

namespace q51
{

// The engine's live parameters (SynthEngine::Params). One object shared by reference, never copied.
// Continuous fields are normalised 0…1 floats; switches are int32 positions. Every field is a 32-bit
// atomic used with relaxed order: any thread may write, the render thread reads mostly at the
// control-rate update. A patch applied during a block may be seen half old, half new for one tick.
struct EngineParams
{
    using F = std::atomic<float>;
    using I = std::atomic<std::int32_t>;

    EngineParams()
    {
        for (auto& n : seqNotes)
            n.store(-1, std::memory_order_relaxed);
    }
    EngineParams(const EngineParams&) = delete;
    EngineParams& operator=(const EngineParams&) = delete;

    F lfoRate{0.4f};
    F lfoDelay{0.2f};
    F dcoLfo{0.0f};
    F dcoPwm{0.35f};
    F dcoSub{0.3f};
    F dcoNoise{0.0f};
    F vcfFreq{0.55f};
    F vcfRes{0.15f};
    F vcfEnv{0.25f};
    F vcfLfo{0.0f};
    F vcfKybd{0.6f};
    F envA{0.35f};
    F envD{0.5f};
    F envS{0.7f};
    F envR{0.45f};
    F vcaLevel{0.8f};
    I dcoRange{1}; // 0 = 16', 1 = 8', 2 = 4'
    I pwmSrc{0};   // 0 LFO, 1 MAN, 2 ENV
    I pulseOn{1};
    I sawOn{1};
    I hpf{1};         // high-pass position 0–3
    I vcfPol{0};      // non-zero inverts the envelope on the cutoff
    I vcaMode{0};     // 0 envelope, non-zero gate
    I chorus{2};      // 0 off, 1 I, 2 II, 3 I+II
    I chorusVoice{0}; // 0 "106", 1 "60"
    I arpOn{0};
    I arpMode{0};  // 0 up, 1 up and down, 2 down
    I arpRange{1}; // octaves
    I hold{0};     // note-offs are dropped while non-zero
    F glide{0.0f};
    I solo{0};
    F tiltAmt{0.0f};
    I tiltDest{0}; // 0 filter, 1 pitch, 2 pulse width
    F tiltValue{0.0f};
    I subOn{1};
    I dlyOn{0};
    F dlyTime{0.35f};
    F dlyFeedback{0.35f};
    F dlyLevel{0.4f};
    I smpOn{0};
    I smpLoop{1};
    F smpRootHz{261.63f};
    F smpLoopA{0.0f};
    F smpLoopB{1.0f};
    F smpWow{0.0f};
    F smpGrit{0.0f};
    F smpWander{0.0f};
    F dcoSpread{0.0f};
    F vcfDrive{0.0f};
    I seqRun{0};
    F seqBPM{120.0f};
    F seqGate{0.5f};
    std::array<I, 16> seqNotes; // MIDI note per step, −1 a rest
    I extSync{0};
    F masterVol{1.0f};
};

} // namespace q51
