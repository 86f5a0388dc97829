#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "dsp/EngineControls.h"
#include "dsp/EngineParams.h"
#include "dsp/FloatMemo.h"
#include "dsp/Lfo.h"
#include "dsp/VoiceBank.h"

namespace q51
{

class EffectsChain;

// The engine's control rate: every 16 frames the parameters are mapped to physical units for the
// effects and the voices, the tilt's wheel is smoothed, and each sounding voice's cut-off, wow and
// wander move on. It owns the clock of those ticks, the shared LFO, the tilt's smoothing and the
// cached results of settings that did not move. The render loop calls it in this order: beginBlock,
// then per run tick (at a tick), then skip (a quiet run) or updateVoices and advance (a run with
// sound). Render thread only; setSampleRate while nothing renders.
class ControlRate
{
public:
    static constexpr int period = 16; // frames from one tick to the next

    explicit ControlRate(const EngineParams& params) : params_(params) {}

    // A new rate: every cached result depends on it, and the ticks start again.
    void setSampleRate(float rate);

    // A block starts: when a parameter changed since the settings were last read (or the rate did),
    // its first tick reads them again and the voices' controls follow; otherwise the last ones hold.
    void beginBlock()
    {
        const std::uint32_t changes = params_.changes.load(std::memory_order_acquire);
        if (changes == changesRead_ && !rateChanged_) return;
        changesRead_ = changes;
        rateChanged_ = false;
        settingsRead_ = false;
        voicesRead_ = false;
    }
    bool atTick() const { return counter_ == 0; }
    // Frames from here up to the next tick, 1…period.
    int framesToTick() const { return period - counter_; }
    // At a tick: the first after the settings changed reads the tilt, the LFO's rate and the effects'
    // settings; the others only move the tilt's smoothing on, while it moves.
    void tick(EffectsChain& effects);

    // Before a run with sound: the voices' shared controls follow the settings and the tilt (once
    // after the settings changed, and again at a tick only while the tilt moves or after quiet runs),
    // and at a tick each sounding voice's filter, wow and wander move on.
    void updateVoices(bool atTick, VoiceBank& voices);
    // `frames` (up to the next tick) of the LFO, one value each into `lfo`.
    void advance(int frames, float* lfo)
    {
        for (int j = 0; j < frames; ++j)
            lfo[j] = advanceLfo();
        counter_ = (counter_ + frames) % period;
    }
    // The frames a quiet run may take from here, with `left` frames to the block's end: all of them
    // once a tick has read the settings as they last changed (nothing on the render thread moves them
    // again before the next block), else up to the next tick (that tick may turn on a delay that
    // still holds sound).
    int quietSpan(int left) const { return settingsRead_ ? left : std::min(left, framesToTick()); }
    // A quiet run of `frames`, which may pass ticks: the clock, the LFO and the tilt's smoothing move
    // on as over the same frames with sound; the voices' controls are brought up to date when sound
    // comes back.
    void skip(int frames);

    // A note starts from silence: the LFO's depth fades in again when its delay is set.
    void restartLfoFade();

    const EngineControls& controls() const { return c_; }
    // How many times a voice's cut-off was worked out from its inputs (at a tick, for a sounding
    // voice whose envelope, key or shared filter inputs moved since its last one).
    std::uint64_t cutoffsWorkedOut() const { return cutoffsWorkedOut_; }
    float lfoAmp() const { return lfo_.amp(); }
    const Lfo& lfo() const { return lfo_; }

private:
    void smoothTilt();
    // True when smoothTilt() would leave the tilt where it is.
    bool tiltSettled() const;
    void readSettings(EffectsChain& effects);
    void updateVoiceControls();
    void updateEnvelopeControls();
    void updateOscillatorControls();
    void updateVoiceFilters(VoiceBank& voices);
    // The LFO's next value, after its fade-in. Inline: it runs every frame, and a call the plug-in's
    // shared object could interpose costs as much as the step.
    float advanceLfo()
    {
        return lfo_.next([this] { return lfoFadeStep(); });
    }
    // The fade's growth per frame at the current delay setting.
    float lfoFadeStep() const;

    const EngineParams& params_;
    float sampleRate_ = 48000.0f;
    int counter_ = 0; // frames since the last tick

    EngineControls c_;
    // Control values of settings that did not move since the last tick, by the setting's value; the
    // sample rate is in all of them, so setSampleRate forgets them.
    struct FatShape
    {
        double up, dn, upInv, dnInv;
        float side, norm;
    };
    FloatMemo<float> attackMemo_, decayMemo_, releaseMemo_, driveMemo_, glideMemo_, lfoRateMemo_,
        filterLfoMemo_, gritMemo_, cutoffMemo_;
    FloatMemo<FatShape> fatMemo_;
    // Each voice's filter coefficient by its cut-off: a held note's cut-off settles, and its tangent
    // is then not taken again.
    std::array<FloatMemo<float>, VoiceBank::lanes> filterMemo_;
    // Each voice's cut-off by what it was worked out from: a held note's inputs settle, and its power
    // of two is then not taken again every tick. Compared as numbers, not bits: with no filter LFO its
    // offset is +0 or −0 by the LFO's sign, and either gives the same cut-off (a NaN is never equal, so
    // it is worked out again as before).
    struct CutoffInputs
    {
        float base, keyMult, envLevel, envOctaves, lfoHz;
        bool operator==(const CutoffInputs&) const = default;
    };
    struct CutoffMemo
    {
        CutoffInputs inputs;
        float cutoff;
        bool filled = false;
    };
    std::array<CutoffMemo, VoiceBank::lanes> voiceCutoffMemo_{};
    std::uint64_t cutoffsWorkedOut_ = 0;
    Lfo lfo_;

    float tiltSmooth_ = 0.0f;
    float tilt_ = 0.0f; // smoothed tilt times its depth, for the destination below
    std::int32_t tiltDest_ = 0;
    bool tiltMoved_ = true; // since the voices' controls were last brought up to date

    std::uint32_t changesRead_ = 0; // the parameters' change count when the settings were last read
    bool rateChanged_ = true;       // since the settings were last read
    bool settingsRead_ = false;     // a tick has read the settings since they last changed
    bool voicesRead_ = false;       // the voices' controls follow the settings as they last changed
    bool voicesStale_ = false;      // quiet runs skipped the voices' controls
};

} // namespace q51
