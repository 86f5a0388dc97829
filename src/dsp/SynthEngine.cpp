#include "dsp/SynthEngine.h"

#include "dsp/EngineParamMap.h"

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

std::int32_t saturate(std::int64_t v)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

// A row's value in a patch, an absent optional reading as the row's default.
double patchValue(const Patch& p, const EngineParamRow& row)
{
    return std::visit(
        [&](auto member) -> double
        {
            const auto& v = p.*member;
            if constexpr (requires { v.has_value(); })
                return v ? static_cast<double>(*v) : row.absent;
            else
                return static_cast<double>(v);
        },
        row.source);
}

std::int64_t patchSwitch(const Patch& p, const EngineParamRow& row)
{
    return std::visit(
        [&](auto member) -> std::int64_t
        {
            const auto& v = p.*member;
            if constexpr (requires { v.has_value(); })
                return v ? static_cast<std::int64_t>(*v) : static_cast<std::int64_t>(row.absent);
            else
                return static_cast<std::int64_t>(v);
        },
        row.source);
}
} // namespace

SynthEngine::SynthEngine() : driftSource_(std::random_device{}()), tape_(240, true)
{
    pendingEvents_.reserve(eventReserve);
    drainBuffer_.reserve(eventReserve);
    soloHeld_.fill(-1);
    arpHeld_.fill(-1);
    patSoundingNotes_.fill(-1);
}

// ---- Parameters -------------------------------------------------------------------------------

void SynthEngine::applyPatch(const Patch& p)
{
    Params& q = params;
    for (const EngineParamRow& row : engineParamRows())
    {
        if (const auto* f = std::get_if<EngineParamRow::FloatField>(&row.field))
            storeContinuous(q.**f, patchValue(p, row));
        else
            storeSwitch(q.*std::get<EngineParamRow::SwitchField>(row.field), patchSwitch(p, row));
    }
    // NaN fails every comparison, so it lands on 0 like any value at or below 0.
    const auto fraction = [](double f) { return f > 0.0 ? std::min(f, 1.0) : 0.0; };
    storeContinuous(q.smpLoopA, p.smpLoopA ? fraction(*p.smpLoopA) : 0.0);
    storeContinuous(q.smpLoopB, p.smpLoopB ? fraction(*p.smpLoopB) : 1.0);
    const double r = p.smpRoot ? (static_cast<double>(*p.smpRoot) - 69.0) / 12.0 : -0.75;
    const double c = p.smpFine ? (*p.smpFine * 200.0 - 100.0) / 1200.0 : 0.0;
    storeContinuous(q.smpRootHz, 440.0 * std::pow(2.0, r + c));
    storeContinuous(q.seqBPM, p.seqTempo ? *p.seqTempo * 200.0 + 40.0 : 120.0);
    for (std::size_t i = 0; i < q.seqNotes.size(); ++i)
    {
        const bool has = p.pattern && i < p.pattern->size();
        q.seqNotes[i].store(has ? saturate((*p.pattern)[i]) : -1, relaxed);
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
    std::lock_guard lock(eventLock_);
    pendingEvents_.push_back({kind, midi, vel});
}

void SynthEngine::stagePattern(std::span<const PatNote> notes, std::int64_t steps)
{
    std::lock_guard lock(eventLock_);
    const std::size_t n = std::min<std::size_t>(notes.size(), patternCapacity);
    for (std::size_t i = 0; i < n; ++i)
    {
        PatNote e = notes[i];
        e.dur = std::max(e.dur, 1);
        patStagedEvents_[i] = e;
    }
    patStagedCount_ = static_cast<std::int64_t>(n);
    patStagedSteps_ = std::max<std::int64_t>(steps, 1);
    patStagedPending_ = true;
}

void SynthEngine::stageSkip(std::int64_t step, std::int64_t note)
{
    std::lock_guard lock(eventLock_);
    if (patStagedSkipCount_ >= skipCapacity) return;
    patStagedSkips_[static_cast<std::size_t>(patStagedSkipCount_++)] = {saturate(step), saturate(note), 1.0f,
                                                                        1};
}

void SynthEngine::stageSample(SampleVoicePtr sample)
{
    {
        std::lock_guard lock(eventLock_);
        sampleStaged_.swap(sample);
        samplePending_ = true;
    }
    // `sample` now holds what the staged slot held (possibly the previously live sample) and is
    // released here, outside the lock.
}

// ---- Render-thread intake ---------------------------------------------------------------------

void SynthEngine::postRenderEvent(EventKind kind, std::int32_t midi, float vel)
{
    if (renderEventCount_ >= renderEventCapacity) return;
    renderEvents_[static_cast<std::size_t>(renderEventCount_++)] = {kind, midi, vel};
}

void SynthEngine::drainEvents()
{
    drainBuffer_.clear();
    if (eventLock_.try_lock())
    {
        // Both vectors keep their capacity; a producer that outgrew it grew it on its own thread.
        pendingEvents_.swap(drainBuffer_);
        if (samplePending_)
        {
            // The old live sample waits in the staged slot for the next producer to release it.
            sampleLive_.swap(sampleStaged_);
            samplePending_ = false;
        }
        swapStagedPattern();
        eventLock_.unlock();
    }
    for (const NoteEvent& e : drainBuffer_)
        dispatch(e);
    for (int i = 0; i < renderEventCount_; ++i)
        dispatch(renderEvents_[static_cast<std::size_t>(i)]);
    renderEventCount_ = 0;
}

void SynthEngine::swapStagedPattern()
{
    if (patStagedPending_)
    {
        std::copy_n(patStagedEvents_.begin(), patStagedCount_, patEvents_.begin());
        patEventCount_ = patStagedCount_;
        patSteps_.store(patStagedSteps_, relaxed);
        patStagedPending_ = false;
        if (patPos() >= patStagedSteps_ * patFramesPerStep())
        {
            patPos_.store(0, relaxed);
            patLastStep_ = -1;
        }
    }
    for (std::int64_t i = 0; i < patStagedSkipCount_ && patSkipCount_ < skipCapacity; ++i)
        patSkips_[static_cast<std::size_t>(patSkipCount_++)] = patStagedSkips_[static_cast<std::size_t>(i)];
    patStagedSkipCount_ = 0;
}

void SynthEngine::dispatch(const NoteEvent& e)
{
    const Params& p = params;
    const bool held = p.hold.load(relaxed) != 0;
    switch (e.kind)
    {
    case EventKind::noteOff:
        if (held) break;
        if (p.arpOn.load(relaxed) == 1)
            arpNoteOff(e.midi);
        else if (p.solo.load(relaxed) == 1)
            soloNoteOff(e.midi);
        else
            noteOff(e.midi);
        break;
    case EventKind::noteOn:
        if (p.arpOn.load(relaxed) == 1)
            arpNoteOn(e.midi);
        else if (p.solo.load(relaxed) == 1)
            soloNoteOn(e.midi, e.vel);
        else
            noteOn(e.midi, e.vel);
        break;
    case EventKind::externalStep:
        if (p.seqRun.load(relaxed) == 1 && p.extSync.load(relaxed) == 1) externalStep();
        break;
    case EventKind::externalStop:
        seqStep_ = -1;
        extSampleCounter_ = 0;
        break;
    case EventKind::releaseAll:
        soloHeldCount_ = 0;
        releaseGatedVoices();
        break;
    case EventKind::record:
        onRecord();
        break;
    case EventKind::playStop:
        onPlayStop();
        break;
    case EventKind::patternClear:
        onPatternClear();
        break;
    case EventKind::arpReset:
        arpHeldCount_ = 0;
        soloHeldCount_ = 0;
        if (arpSounding_ >= 0)
        {
            noteOff(arpSounding_);
            arpSounding_ = -1;
        }
        releaseGatedVoices();
        break;
    default:
        break;
    }
}

void SynthEngine::releaseGatedVoices()
{
    VoiceBank& vb = voices_;
    for (int v = 0; v < voiceCount; ++v)
    {
        if (!vb.active[v] || !vb.gate[v]) continue;
        vb.gate[v] = false;
        if (vb.envStage[v] != EnvelopeStage::idle) vb.envStage[v] = EnvelopeStage::release;
    }
}

} // namespace q51
