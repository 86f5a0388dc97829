/*
 * Carries the player's actions to the synth engine, the stored settings and the sound's
 * parameters. It tells `changes_` after each change to the notes, hold or metronome. A played note
 * goes into the engine's queue first, then to the hook, the held set, the capture and step entry,
 * in that order. Hold and metronome each have a setter that publishes the value and a public
 * follow-up that applies whatever value is current.
 */
#include "app/Performance.h"

#include <algorithm>
#include <cmath>

#include "app/CurrentSound.h"
#include "app/MainThread.h"
#include "app/RecordedPatterns.h"
#include "app/StepSequence.h"
#include "dsp/SoundMappings.h"
#include "dsp/SynthEngine.h"
#include "platform/SettingsSuite.h"

namespace q51
{

Performance::Performance(SynthEngine& engine, MainThread& mainThread, SettingsSuite& standard,
                         CurrentSound& sound, RecordedPatterns& recorded, StepSequence& sequence,
                         const Observable& changes, const NoteQueued& noteQueued)
    : engine_(engine), main_(mainThread), standard_(standard), sound_(sound), recorded_(recorded),
      sequence_(sequence), changes_(changes), noteQueued_(noteQueued),
      metronome_(standard.boolValue(metronomeKey))
{
}

void Performance::setArp(bool on)
{
    sound_.setParam("arpOn", on ? 1.0 : 0.0);
    // Only turning the arpeggiator off posts a reset. Turning it on leaves the engine's state as
    // it is.
    if (!on) engine_.postEvent(SynthEngine::EventKind::arpReset, 0, 1.0f);
}

void Performance::setHoldOn(bool on)
{
    publish(changes_, holdOn_, on);
    holdOnChanged();
}

void Performance::holdOnChanged()
{
    engine_.params.hold.store(holdOn_ ? 1 : 0, std::memory_order_relaxed);
    // Releasing hold resets the arpeggiator and sends noteOff for every note in both held sets.
    // Otherwise, notes held only by the hold would keep sounding.
    if (!holdOn_)
    {
        engine_.postEvent(SynthEngine::EventKind::arpReset, 0, 1.0f);
        releaseHeldNotes();
    }
}

void Performance::setMetronome(bool on)
{
    publish(changes_, metronome_, on);
    metronomeChanged();
}

void Performance::metronomeChanged()
{
    engine_.setMetronome(metronome_);
    standard_.set(metronomeKey, metronome_);
}

void Performance::noteOn(int midi, float velocity)
{
    engine_.noteOnPlayed();
    // NaN becomes the lowest level. For example, 0 gives 0.05 and 1.3 gives 1.0. The capture below
    // still gets the raw velocity.
    const float level = std::isnan(velocity) ? 0.05f : std::clamp(velocity, 0.05f, 1.0f);
    engine_.postEvent(SynthEngine::EventKind::noteOn, midi, level);
    if (noteQueued_) noteQueued_(midi, true);
    heldNotes_.insert(midi);
    changes_.sendChange();

    recorded_.captureNoteOn(midi, velocity);
    sequence_.enterNote(midi);
}

void Performance::noteOff(int midi)
{
    engine_.postEvent(SynthEngine::EventKind::noteOff, midi, 1.0f);
    if (noteQueued_) noteQueued_(midi, false);
    heldNotes_.erase(midi);
    changes_.sendChange();

    recorded_.captureNoteOff(midi);
}

void Performance::releaseHeldNotes()
{
    // Each set is emptied only after its notes are sent off, so every note released is also
    // dropped from its set.
    for (const int note : heldNotes_)
        engine_.postEvent(SynthEngine::EventKind::noteOff, note, 1.0f);
    publish(changes_, heldNotes_, {});
    for (const int note : midiHeldNotes_)
        engine_.postEvent(SynthEngine::EventKind::noteOff, note, 1.0f);
    publish(changes_, midiHeldNotes_, {});
}

std::vector<double> Performance::tapIntervals(const std::vector<double>& taps)
{
    std::vector<double> gaps;
    for (std::size_t i = 1; i < taps.size(); ++i)
        gaps.push_back(taps[i] - taps[i - 1]);
    return gaps;
}

void Performance::tapTempo()
{
    const double now = main_.now();
    std::vector<double> recent;
    for (const double tap : tapTimes_)
        if (now - tap < 3.0) recent.push_back(tap);
    recent.push_back(now);
    tapTimes_ = std::move(recent);
    // A single tap only starts the window.
    if (tapTimes_.size() < 2) return;

    const auto gaps = tapIntervals(tapTimes_);
    double sum = 0.0;
    for (const double g : gaps)
        sum += g;
    const double mean = sum / static_cast<double>(gaps.size());
    // Written as !(mean > 0) so that a zero gap, or NaN, returns without touching the tempo.
    if (!(mean > 0.0)) return;
    const double bpm = std::round(60.0 / mean);
    sound_.setParam("seqTempo", sound::tempoSetting(bpm));
}

} // namespace q51
