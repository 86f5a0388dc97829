// Render cost of the engine at 48 kHz: nanoseconds per stereo frame and the real-time factor
// (seconds of audio per second of one core) for held voices with the heavy paths on.
#include <benchmark/benchmark.h>

#include <vector>

#include "core/Patch.h"
#include "dsp/SynthEngine.h"

namespace
{
constexpr double rate = 48000.0;
constexpr int blockFrames = 512;

// Saw, pulse and sub through the fat spread, chorus I+II and the delay: the dearest settings.
q51::Patch heavyPatch()
{
    q51::Patch p;
    p.sawOn = 1;
    p.pulseOn = 1;
    p.dcoSub = 0.5;
    p.dcoNoise = 0.1;
    p.dcoSpread = 0.6;
    p.chorus = 3;
    p.dlyOn = 1;
    p.dlyLevel = 0.5;
    p.dlyFeedback = 0.5;
    p.envS = 0.8;
    p.vcfRes = 0.4;
    p.vcfLfo = 0.2;
    return p;
}

void renderHeld(benchmark::State& state, const std::vector<int>& notes,
                const q51::Patch& patch = heavyPatch(),
                q51::SynthEngine::VoicePath path = q51::SynthEngine::VoicePath::automatic,
                void (*start)(q51::SynthEngine&) = nullptr, int frames = blockFrames)
{
    q51::SynthEngine engine;
    engine.setSampleRate(rate);
    engine.applyPatch(patch);
    engine.setVoicePath(path);
    if (start) start(engine);
    for (int note : notes)
        engine.postEvent(q51::SynthEngine::EventKind::noteOn, note, 0.9f);
    std::vector<float> left(static_cast<std::size_t>(frames)), right(static_cast<std::size_t>(frames));
    // Past the attack, so every voice is in its sustain like a held chord.
    for (int i = 0; i < 200 * blockFrames / frames; ++i)
        engine.render(left.data(), right.data(), frames);

    for (auto _ : state)
    {
        engine.render(left.data(), right.data(), frames);
        benchmark::DoNotOptimize(left.data());
        benchmark::DoNotOptimize(right.data());
        benchmark::ClobberMemory();
    }
    // Frames per nanosecond, inverted: nanoseconds per frame (the console shows it with an "s").
    state.counters["ns_per_frame"] = benchmark::Counter(
        frames * 1.0e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    // Seconds of audio per second of CPU.
    state.counters["realtime_x"] =
        benchmark::Counter(frames / rate, benchmark::Counter::kIsIterationInvariantRate);
}

void FourHeldVoicesFatChorusDelay(benchmark::State& state)
{
    renderHeld(state, {48, 55, 60, 64});
}
void OneVoiceFatChorusDelay(benchmark::State& state)
{
    renderHeld(state, {60});
}
void NoVoicesEffectsOnly(benchmark::State& state)
{
    renderHeld(state, {});
}
// The same chord one voice at a time through the scalar reference, for the four-lane path's gain.
void FourHeldVoicesScalarReference(benchmark::State& state)
{
    renderHeld(state, {48, 55, 60, 64}, heavyPatch(), q51::SynthEngine::VoicePath::scalar);
}
// Pitch LFO (a new pitch factor every sample) and drive on top of the dearest settings.
void FourHeldVoicesPitchLfoDrive(benchmark::State& state)
{
    q51::Patch p = heavyPatch();
    p.dcoLfo = 0.5;
    p.lfoDelay = 0.0;
    p.vcfDrive = 0.6;
    renderHeld(state, {48, 55, 60, 64}, p);
}
// Running clocks on the default patch: the four keys arpeggiated, and a pattern of chords played.
void DefaultPatchFourKeysArpeggiated(benchmark::State& state)
{
    renderHeld(state, {48, 55, 60, 64}, q51::Patch{}, q51::SynthEngine::VoicePath::automatic,
               [](q51::SynthEngine& engine) { engine.params.arpOn = 1; });
}
void DefaultPatchPatternPlaying(benchmark::State& state)
{
    renderHeld(state, {}, q51::Patch{}, q51::SynthEngine::VoicePath::automatic,
               [](q51::SynthEngine& engine)
               {
                   std::vector<q51::SynthEngine::PatNote> notes;
                   for (std::int32_t step = 0; step < 16; step += 2)
                       for (std::int32_t note : {48, 55, 60})
                           notes.push_back({step, note + step % 5, 0.8f, 1});
                   engine.stagePattern(notes, 16);
                   engine.postEvent(q51::SynthEngine::EventKind::playStop);
               });
}
void DefaultPatchFourKeysHeld(benchmark::State& state)
{
    renderHeld(state, {48, 55, 60, 64}, q51::Patch{});
}
// One key in blocks of the argument's frames: small blocks show the costs paid once a block.
void DefaultPatchOneKeyHeld(benchmark::State& state)
{
    renderHeld(state, {60}, q51::Patch{}, q51::SynthEngine::VoicePath::automatic, nullptr,
               static_cast<int>(state.range(0)));
}
// The default patch with the factory lead's vibrato: the pitch moves on every frame.
q51::Patch vibrato()
{
    q51::Patch p;
    p.dcoLfo = 0.12;
    p.lfoRate = 0.55;
    return p;
}
void DefaultPatchFourKeysVibrato(benchmark::State& state)
{
    renderHeld(state, {48, 55, 60, 64}, vibrato());
}
void DefaultPatchOneKeyVibrato(benchmark::State& state)
{
    renderHeld(state, {60}, vibrato(), q51::SynthEngine::VoicePath::automatic, nullptr,
               static_cast<int>(state.range(0)));
}
} // namespace

BENCHMARK(FourHeldVoicesFatChorusDelay);
BENCHMARK(OneVoiceFatChorusDelay);
BENCHMARK(NoVoicesEffectsOnly);
BENCHMARK(FourHeldVoicesScalarReference);
BENCHMARK(FourHeldVoicesPitchLfoDrive);
BENCHMARK(DefaultPatchFourKeysHeld);
BENCHMARK(DefaultPatchOneKeyHeld)->Arg(32)->Arg(64)->Arg(blockFrames);
BENCHMARK(DefaultPatchFourKeysVibrato);
BENCHMARK(DefaultPatchOneKeyVibrato)->Arg(32)->Arg(64)->Arg(blockFrames);
BENCHMARK(DefaultPatchFourKeysArpeggiated);
BENCHMARK(DefaultPatchPatternPlaying);
