/*
 * Carries what other threads hand the engine into its parameter record and event inbox, and
 * dispatches those events on the render thread. applyPatch() copies a patch through the
 * parameter-row table, then the sample and sequencer fields outside it. The producer calls only
 * forward to the inbox. drainEvents() takes the queued work back on the render thread and sends
 * each event through dispatch(), which routes notes and clock events.
 */
#include "dsp/SynthEngine.h"

#include "core/WholeNumbers.h"
#include "dsp/EngineParamMap.h"
#include "dsp/SoundMappings.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <utility>

namespace q51
{
namespace
{
constexpr auto relaxed = std::memory_order_relaxed;

// A row's value in a patch as T, an absent optional reading as the row's default.
template <class T> T patchField(const Patch& p, const EngineParamRow& row)
{
    // row.source points to a member of Patch. An optional member that holds nothing reads as
    // row.absent, so a patch missing a field gets the row's default.
    return std::visit(
        [&](auto member) -> T
        {
            const auto& v = p.*member;
            if constexpr (requires { v.has_value(); })
                return v ? static_cast<T>(*v) : static_cast<T>(row.absent);
            else
                return static_cast<T>(v);
        },
        row.source);
}
} // namespace

SynthEngine::SynthEngine() : tape_(240, true) {}

// ---- Parameters -------------------------------------------------------------------------------

void SynthEngine::applyPatch(const Patch& p)
{
    const std::lock_guard lock(applying_);
    Params& q = params;
    for (const EngineParamRow& row : engineParamRows())
    {
        if (const auto* f = std::get_if<EngineParamRow::FloatField>(&row.field))
            storeContinuous(q.**f, patchField<double>(p, row));
        else
            storeSwitch(q.*std::get<EngineParamRow::SwitchField>(row.field),
                        patchField<std::int64_t>(p, row));
    }
    // NaN fails every comparison, so it lands on 0 like any value at or below 0.
    const auto fraction = [](double f) { return f > 0.0 ? std::min(f, 1.0) : 0.0; };
    // Loop points are held to 0…1. An absent A starts at 0 and an absent B ends at 1.
    storeContinuous(q.smpLoopA, p.smpLoopA ? fraction(*p.smpLoopA) : 0.0);
    storeContinuous(q.smpLoopB, p.smpLoopB ? fraction(*p.smpLoopB) : 1.0);
    // The root note becomes octaves from 440 Hz, and fine 0…1 becomes −100…+100 cents. For
    // example, root 60 with fine 0.5 gives 440 × 2^−0.75 ≈ 261.6 Hz, the same as an absent root.
    const double r = p.smpRoot ? (static_cast<double>(*p.smpRoot) - 69.0) / 12.0 : -0.75;
    const double c = p.smpFine ? (*p.smpFine * 200.0 - 100.0) / 1200.0 : 0.0;
    storeContinuous(q.smpRootHz, 440.0 * std::pow(2.0, r + c));
    storeContinuous(q.seqBPM, p.seqTempo ? sound::tempoBpm(*p.seqTempo) : sound::defaultTempoBpm);
    for (std::size_t i = 0; i < q.seqNotes.size(); ++i)
    {
        // Slots past the pattern's end, or every slot when there is no pattern, become −1, which
        // the sequencer plays as a rest.
        const bool has = p.pattern && i < p.pattern->size();
        q.seqNotes[i].store(has ? narrowSaturated<std::int32_t>((*p.pattern)[i]) : -1, relaxed);
    }
}

void SynthEngine::setParameter(std::uint64_t address, float value)
{
    const EngineParamRow* row = engineParamRow(address);
    if (!row) return;
    if (const auto* f = std::get_if<EngineParamRow::FloatField>(&row->field))
        storeContinuous(params.**f, value);
    else
        storeSwitchPosition(params.*std::get<EngineParamRow::SwitchField>(row->field), value);
}

// ---- Producers --------------------------------------------------------------------------------

void SynthEngine::postEvent(EventKind kind, std::int32_t midi, float vel)
{
    inbox_.post({kind, midi, vel});
}

void SynthEngine::stagePattern(std::span<const PatNote> notes, std::int64_t steps)
{
    inbox_.stagePattern(notes, steps);
}

void SynthEngine::stageSkip(std::int64_t step, std::int64_t note)
{
    inbox_.stageSkip(narrowSaturated<std::int32_t>(step), narrowSaturated<std::int32_t>(note));
}

void SynthEngine::stageSample(SampleVoicePtr sample)
{
    inbox_.stageSample(std::move(sample));
}

// ---- Render thread ----------------------------------------------------------------------------

void SynthEngine::postRenderEvent(EventKind kind, std::int32_t midi, float vel)
{
    inbox_.postFromRender({kind, midi, vel});
}

void SynthEngine::drainEvents()
{
    // pattern_ is passed to the inbox along with the staged work, and each queued event then goes
    // through dispatch().
    inbox_.drain(pattern_, [this](const NoteEvent& e) { dispatch(e); });
}

void SynthEngine::dispatchNote(const NoteEvent& e)
{
    const Params& p = params;
    const bool arpeggiated = p.arpOn.load(relaxed) == 1;
    const bool solo = p.solo.load(relaxed) == 1;
    if (e.kind == EventKind::noteOn)
    {
        // The arpeggiator takes precedence over solo, and solo over the polyphonic allocator.
        // Note-offs below follow the same routing.
        if (arpeggiated)
            arp_.press(e.midi);
        else if (solo)
        {
            // The LFO fade-in restarts only when soloNoteOn() returns true.
            if (allocator_.soloNoteOn(e.midi, e.vel)) control_.restartLfoFade();
        }
        else
            startNote(e.midi, e.vel);
        return;
    }
    // While hold is on every note-off is dropped.
    if (p.hold.load(relaxed) != 0) return;
    if (arpeggiated)
        arp_.release(e.midi);
    else if (solo)
        allocator_.soloNoteOff(e.midi);
    else
        stopNote(e.midi);
}

void SynthEngine::dispatch(const NoteEvent& e)
{
    switch (e.kind)
    {
    case EventKind::noteOff:
    case EventKind::noteOn:
        dispatchNote(e);
        break;
    case EventKind::externalStep:
        // The engine itself is the note sink, so sequencer notes go through startNote() and
        // stopNote() just like played notes.
        sequencer_.externalStep(*this);
        break;
    case EventKind::externalStop:
        sequencer_.externalStop();
        break;
    case EventKind::releaseAll:
        // Held solo notes are forgotten and gated voices released, so both note paths stop.
        allocator_.forgetSoloNotes();
        allocator_.releaseGated();
        break;
    case EventKind::record:
        pattern_.record();
        break;
    case EventKind::playStop:
        pattern_.playStop(*this, host_);
        break;
    case EventKind::patternClear:
        pattern_.clear(*this);
        break;
    case EventKind::arpReset:
        // An arpeggiator reset also ends held solo notes and gated voices, as releaseAll does.
        arp_.reset(*this);
        allocator_.forgetSoloNotes();
        allocator_.releaseGated();
        break;
    // Other event kinds are ignored here.
    default:
        break;
    }
}

} // namespace q51
