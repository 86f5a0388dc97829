// Keys of the panel's keyboard: notes to the engine, capture into the recorded pattern while the
// engine records, step entry while the pattern editor is open, and tap tempo.
#include "app/SynthController.h"

#include <algorithm>
#include <cmath>

#include "dsp/SynthEngine.h"

namespace q51
{

// Rounds with a bias: the +0.3 moves a note played within 0.3 step of a boundary onto the next
// step. E.g. count 32 and a position of 10.75 steps gives floor(11.05) = 11, while 31.8 steps
// gives 32, which wraps to 0. Zero or negative counts, non-positive or NaN step lengths and
// negative positions give 0.
int quantizedStepIndex(int count, double position, double stepLength)
{
    if (count <= 0 || !(stepLength > 0.0)) return 0;
    const double d = std::floor(position / stepLength + 0.3);
    if (!(d >= 0.0)) // negative, or not a number
        return 0;
    // Reduced as a double first, so no position is too large for an int.
    const double wrapped = std::fmod(d, static_cast<double>(count));
    return std::isfinite(wrapped) ? static_cast<int>(wrapped) : 0;
}

namespace
{
// The engine's step now, as the player counts it.
std::int64_t engineStep(const SynthEngine& engine)
{
    // A zero or negative frames-per-step is read as 1 to avoid dividing by zero, and the result is
    // clamped to the last step.
    const std::int64_t framesPerStep = std::max<std::int64_t>(engine.patFramesPerStep(), 1);
    return std::min(engine.patPos() / framesPerStep, engine.patSteps() - 1);
}
} // namespace

std::vector<PatternEvent>& SynthController::currentSlotEvents()
{
    return patterns_->patterns[PatternStore::slotKey(part, patterns_->currentSlot(part))];
}

void SynthController::noteOn(int midi, float velocity)
{
    engine_->noteOnPlayed();
    // A NaN velocity plays at the floor of 0.05 and other values are clamped to 0.05..1 for the
    // engine, while the capture below stores the unclamped velocity.
    const float level = std::isnan(velocity) ? 0.05f : std::clamp(velocity, 0.05f, 1.0f);
    engine_->postEvent(SynthEngine::EventKind::noteOn, midi, level);
    if (onNoteQueued) onNoteQueued(midi, true);
    heldNotes_.insert(midi);
    changes.sendChange();

    if (engine_->loopState() == SynthEngine::LoopState::recording)
    {
        // Sixteen steps per bar, e.g. 2 bars gives 32 steps.
        const int n = patterns_->barCount(part) * 16;
        // Position and step length in samples: only their ratio counts, and it needs no sample rate.
        const int h = quantizedStepIndex(n, static_cast<double>(engine_->patPos()),
                                         static_cast<double>(engine_->patFramesPerStep()));
        const int s = ((h % n) + n) % n;
        const auto key = PatternStore::slotKey(part, patterns_->currentSlot(part));
        auto& events = patterns_->patterns[key];
        // A key already at that step isn't added twice, but its press is still timed below.
        const bool present = std::any_of(events.begin(), events.end(),
                                         [&](const PatternEvent& e) { return e.step == s && e.key == midi; });
        if (!present)
        {
            events.push_back({s, midi, velocity, std::nullopt});
            patterns_->changed();
            patterns_->save();
        }
        // When the quantized step differs from the one the engine is playing (e.g. a note rounded
        // forward), the engine is given the step and key via stageSkip.
        if (h != engineStep(*engine_)) engine_->stageSkip(h, midi);
        // The step and press time are kept so noteOff can size the note's duration.
        patCaptureHeld_[midi] = {h, main_.now()};
        pushPatternToEngine();
    }

    if (showPatternEditor_)
    {
        setStep(seqSelectedStep_, midi);
        publish(seqSelectedStep_, (seqSelectedStep_ + 1) % 16);
    }
}

void SynthController::noteOff(int midi)
{
    engine_->postEvent(SynthEngine::EventKind::noteOff, midi, 1.0f);
    if (onNoteQueued) onNoteQueued(midi, false);
    heldNotes_.erase(midi);
    changes.sendChange();

    const auto held = patCaptureHeld_.find(midi);
    if (held == patCaptureHeld_.end()) return;
    const CaptureHeld entry = held->second;
    patCaptureHeld_.erase(held);

    const double sampleRate = engine_->sampleRate();
    double stepSeconds =
        sampleRate > 0.0 ? static_cast<double>(engine_->patFramesPerStep()) / sampleRate : 0.0;
    // Example: 44100 Hz and 5512 frames per step give about 0.125 s, while a zero sample rate
    // gives 0 and falls back to 0.01.
    if (!(stepSeconds >= 0.01)) // at least 10 ms, and never a NaN
        stepSeconds = 0.01;
    // The held time in steps, rounded: 0.3 s at 0.125 s per step gives 2.4, which rounds to 2.
    const double len = std::round((main_.now() - entry.att) / stepSeconds);
    // Notes held under 1.5 steps get no duration written, and the engine isn't refreshed.
    if (!(len >= 2.0)) return;

    const std::int64_t maxLength = static_cast<std::int64_t>(patterns_->barCount(part)) * 16;
    auto& events = currentSlotEvents();
    const auto event =
        std::find_if(events.begin(), events.end(),
                     [&](const PatternEvent& e) { return e.step == entry.step && e.key == midi; });
    // The event may have been edited away since the press; then only the engine is refreshed.
    if (event != events.end())
    {
        // Durations are capped at the pattern's total steps, e.g. 32 for two bars.
        event->duration = len >= static_cast<double>(maxLength) ? maxLength : static_cast<std::int64_t>(len);
        patterns_->changed();
        patterns_->save();
    }
    pushPatternToEngine();
}

std::vector<double> SynthController::tapIntervals(const std::vector<double>& taps)
{
    std::vector<double> gaps;
    for (std::size_t i = 1; i < taps.size(); ++i)
        gaps.push_back(taps[i] - taps[i - 1]);
    return gaps;
}

void SynthController::tapTempo()
{
    const double now = main_.now();
    std::vector<double> recent;
    for (const double tap : tapTimes_)
        if (now - tap < 3.0) recent.push_back(tap);
    recent.push_back(now);
    tapTimes_ = std::move(recent);
    if (tapTimes_.size() < 2) return;

    const auto gaps = tapIntervals(tapTimes_);
    double sum = 0.0;
    for (const double g : gaps)
        sum += g;
    const double mean = sum / static_cast<double>(gaps.size());
    if (!(mean > 0.0)) return;
    // Example: taps 0.5 s apart give 120 bpm, stored as (120-40)/200 = 0.4. Below 40 bpm stores 0,
    // and above 240 clamps to 1.
    const double bpm = std::round(60.0 / mean);
    const double value = bpm < 40.0 ? 0.0 : (std::min(bpm, 240.0) - 40.0) / 200.0;
    setParam("seqTempo", value);
}

} // namespace q51
