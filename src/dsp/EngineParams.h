#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <utility>

#include "dsp/ParamField.h"

namespace q51
{

// The engine's live parameters (SynthEngine::Params). One object shared by reference, never copied.
// Continuous fields are normalised 0…1 floats; switches are int32 positions. Every field is a 32-bit
// atomic used with relaxed order: any thread may write, the render thread reads mostly at the
// control-rate update. A patch applied during a block may be seen half old, half new for one tick.
// Each write that changes a field also counts in `changes` (ParamField), which the render thread
// compares at the start of a block to see whether anything moved.
struct EngineParams
{
    using F = ParamField<float>;
    using I = ParamField<std::int32_t>;

    EngineParams() = default;
    EngineParams(const EngineParams&) = delete;
    EngineParams& operator=(const EngineParams&) = delete;

    // Changes written so far, by any writer; wraps around.
    std::atomic<std::uint32_t> changes{0};

    F lfoRate{changes, 0.4f};
    F lfoDelay{changes, 0.2f};
    F dcoLfo{changes, 0.0f};
    F dcoPwm{changes, 0.35f};
    F dcoSub{changes, 0.3f};
    F dcoNoise{changes, 0.0f};
    F vcfFreq{changes, 0.55f};
    F vcfRes{changes, 0.15f};
    F vcfEnv{changes, 0.25f};
    F vcfLfo{changes, 0.0f};
    F vcfKybd{changes, 0.6f};
    F envA{changes, 0.35f};
    F envD{changes, 0.5f};
    F envS{changes, 0.7f};
    F envR{changes, 0.45f};
    F vcaLevel{changes, 0.8f};
    I dcoRange{changes, 1}; // 0 = 16', 1 = 8', 2 = 4'
    I pwmSrc{changes, 0};   // 0 LFO, 1 MAN, 2 ENV
    I pulseOn{changes, 1};
    I sawOn{changes, 1};
    I hpf{changes, 1};         // high-pass position 0–3
    I vcfPol{changes, 0};      // non-zero inverts the envelope on the cutoff
    I vcaMode{changes, 0};     // 0 envelope, non-zero gate
    I chorus{changes, 2};      // 0 off, 1 I, 2 II, 3 I+II
    I chorusVoice{changes, 0}; // 0 "106", 1 "60"
    I arpOn{changes, 0};
    I arpMode{changes, 0};  // 0 up, 1 up and down, 2 down
    I arpRange{changes, 1}; // octaves
    I hold{changes, 0};     // note-offs are dropped while non-zero
    F glide{changes, 0.0f};
    I solo{changes, 0};
    F tiltAmt{changes, 0.0f};
    I tiltDest{changes, 0}; // 0 filter, 1 pitch, 2 pulse width
    F tiltValue{changes, 0.0f};
    I subOn{changes, 1};
    I dlyOn{changes, 0};
    F dlyTime{changes, 0.35f};
    F dlyFeedback{changes, 0.35f};
    F dlyLevel{changes, 0.4f};
    I smpOn{changes, 0};
    I smpLoop{changes, 1};
    F smpRootHz{changes, 261.63f};
    F smpLoopA{changes, 0.0f};
    F smpLoopB{changes, 1.0f};
    F smpWow{changes, 0.0f};
    F smpGrit{changes, 0.0f};
    F smpWander{changes, 0.0f};
    F dcoSpread{changes, 0.0f};
    F vcfDrive{changes, 0.0f};
    I seqRun{changes, 0};
    F seqBPM{changes, 120.0f};
    F seqGate{changes, 0.5f};
    std::array<I, 16> seqNotes = rests(std::make_index_sequence<16>{}); // MIDI note per step, −1 a rest
    I extSync{changes, 0};
    F masterVol{changes, 1.0f};

private:
    template <std::size_t... i> std::array<I, sizeof...(i)> rests(std::index_sequence<i...>)
    {
        return {{(static_cast<void>(i), I{changes, -1})...}};
    }
};

} // namespace q51
