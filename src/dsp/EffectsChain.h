#pragma once

#include <algorithm>
#include <cstdint>

#include "dsp/Chorus.h"
#include "dsp/Click.h"
#include "dsp/HighPassStage.h"
#include "dsp/OutputStage.h"
#include "dsp/PingPongDelay.h"

namespace q51
{

// The stages after the voices, in the order the sound passes them: the high-pass (run inside the
// chorus's loop, on its way in), the chorus, the metronome click, the ping-pong delay and the output
// level, a run at a time; then the soft clip over the whole block. With silence in and every tail
// died away it is quiet, and a quiet run is skipped rather than processed. Render thread only;
// setSampleRate, which may replace the delay's lines, runs while nothing renders.
class EffectsChain
{
public:
    static constexpr int maxRun = Chorus::maxRun; // frames one process() call may take

    // The panel's settings, in the units the stages take.
    struct Settings
    {
        std::int32_t highPass; // switch position 0–3
        Chorus::Setting chorus;
        float delayTime;
        bool delayOn;
        float delayFeedback, delayLevel;
        float volume, vcaLevel;
    };

    void setSampleRate(double rate)
    {
        delay_.setSampleRate(rate);
        click_.setSampleRate(static_cast<float>(rate));
    }
    // Each stage does its sums again only when its own settings or the rate moved.
    void set(const Settings& s, float sampleRate)
    {
        output_.set(s.volume, s.vcaLevel);
        delay_.set(s.delayTime, s.delayOn, s.delayFeedback, s.delayLevel, sampleRate);
        chorus_.set(s.chorus, sampleRate);
        highPass_.set(s.highPass, sampleRate);
    }
    void startClick(float hz) { click_.start(hz); }

    // `frames` (at most maxRun) frames of the voices' sum `mix` through every stage up to the output
    // level, into both sides.
    void process(const float* mix, int frames, float* left, float* right);
    // The soft clip, over a whole block that had sound.
    static void clip(float* left, float* right, int frames) { OutputStage::softClip(left, right, frames); }

    // True when no click sounds and the filters and lines hold nothing that can be heard, so that
    // silence in gives silence out.
    bool quiet() const
    {
        return !click_.sounding() && highPass_.quiet(Chorus::quietBound) && chorus_.quiet() && delay_.quiet();
    }
    // Silence for `frames` frames of a quiet chain, in one move: only what can still be heard later
    // moves on (the chorus's LFO, the lines' positions). What the filters still hold is far below
    // hearing and is dropped.
    void skip(int frames, float* left, float* right)
    {
        highPass_.clear();
        chorus_.skip(frames);
        delay_.skip(frames);
        std::fill_n(left, frames, 0.0f);
        std::fill_n(right, frames, 0.0f);
    }

    const HighPassStage& highPass() const { return highPass_; }
    const Chorus& chorus() const { return chorus_; }
    const Click& click() const { return click_; }
    const PingPongDelay& delay() const { return delay_; }
    const OutputStage& output() const { return output_; }

private:
    HighPassStage highPass_;
    Chorus chorus_;
    Click click_;
    PingPongDelay delay_;
    OutputStage output_;
};

} // namespace q51
