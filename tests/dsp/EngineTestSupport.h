#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "dsp/SynthEngine.h"
#include "support/SynthEngineProbe.h"

namespace q51::test
{

using Kind = SynthEngine::EventKind;

// Renders stereo blocks of an engine and keeps the last block's output.
struct EngineRig
{
    SynthEngine engine;
    std::vector<float> left, right;

    explicit EngineRig(double sampleRate = 48000.0) { engine.setSampleRate(sampleRate); }

    // Renders `frames` samples in blocks of at most `block`.
    void run(std::int64_t frames, int block = 256)
    {
        while (frames > 0)
        {
            const int n = static_cast<int>(std::min<std::int64_t>(frames, block));
            left.assign(static_cast<std::size_t>(n), 0.0f);
            right.assign(static_cast<std::size_t>(n), 0.0f);
            engine.render(left.data(), right.data(), n);
            frames -= n;
        }
    }

    // Renders like run() and returns the largest absolute sample of either channel.
    float runPeak(std::int64_t frames, int block = 256)
    {
        float loudest = 0.0f;
        while (frames > 0)
        {
            const auto n = std::min<std::int64_t>(frames, block);
            run(n, block);
            for (std::size_t i = 0; i < left.size(); ++i)
                loudest = std::max({loudest, std::abs(left[i]), std::abs(right[i])});
            frames -= n;
        }
        return loudest;
    }

    // One sample at a time, calling `each` after every sample with its index.
    template <class F> void runEach(std::int64_t frames, F each)
    {
        float l = 0.0f, r = 0.0f;
        for (std::int64_t i = 0; i < frames; ++i)
        {
            engine.render(&l, &r, 1);
            each(i, l, r);
        }
    }

    SynthEngineProbe probe() { return SynthEngineProbe(engine); }

    void post(Kind kind, std::int32_t midi = 0, float vel = 1.0f) { engine.postEvent(kind, midi, vel); }
    // Posts and takes the event in at once (a render of 0 frames drains the queue).
    void send(Kind kind, std::int32_t midi = 0, float vel = 1.0f)
    {
        post(kind, midi, vel);
        drain();
    }
    void drain()
    {
        float l = 0.0f, r = 0.0f;
        engine.render(&l, &r, 0);
    }

    // The voice playing `midi` with its gate on, or −1.
    int gatedVoice(std::int32_t midi)
    {
        for (int v = 0; v < SynthEngine::voiceCount; ++v)
        {
            const auto x = SynthEngineProbe(engine).voice(v);
            if (x.active && x.gate && x.midi == midi) return v;
        }
        return -1;
    }

    int activeCount()
    {
        int n = 0;
        for (int v = 0; v < SynthEngine::voiceCount; ++v)
            n += SynthEngineProbe(engine).voice(v).active ? 1 : 0;
        return n;
    }
};

inline float peak(const std::vector<float>& x)
{
    float p = 0.0f;
    for (float s : x)
        p = std::max(p, std::abs(s));
    return p;
}

inline bool allFinite(const std::vector<float>& x)
{
    return std::all_of(x.begin(), x.end(), [](float s) { return std::isfinite(s); });
}

} // namespace q51::test
