#include "dsp/SynthEngine.h"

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

// Non-finite values would poison filter and delay state for good, so they leave a field unchanged.
void setFloat(std::atomic<float>& field, double value)
{
    const auto f = static_cast<float>(value);
    if (std::isfinite(f)) field.store(f, relaxed);
}

std::int32_t saturate(std::int64_t v)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

void setInt(std::atomic<std::int32_t>& field, std::int64_t value)
{
    field.store(saturate(value), relaxed);
}

// A switch set by address: rounded half away from zero, saturated; NaN leaves it unchanged.
void setSwitch(std::atomic<std::int32_t>& field, float value)
{
    if (std::isnan(value)) return;
    const double r = std::round(static_cast<double>(value));
    const double lo = std::numeric_limits<std::int32_t>::min();
    const double hi = std::numeric_limits<std::int32_t>::max();
    field.store(static_cast<std::int32_t>(std::clamp(r, lo, hi)), relaxed);
}

template <class T> T valueOr(const std::optional<T>& v, T fallback)
{
    return v ? *v : fallback;
}
} // namespace

SynthEngine::SynthEngine()
    : driftSource_(std::random_device{}()), chBuf_(chorusLength, 0.0f), dlyL_(48000, 0.0f),
      dlyR_(48000, 0.0f), tape_(240, true)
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
    setFloat(q.lfoRate, p.lfoRate);
    setFloat(q.lfoDelay, p.lfoDelay);
    setFloat(q.dcoLfo, p.dcoLfo);
    setFloat(q.dcoPwm, p.dcoPwm);
    setFloat(q.dcoSub, p.dcoSub);
    setFloat(q.dcoNoise, p.dcoNoise);
    setFloat(q.vcfFreq, p.vcfFreq);
    setFloat(q.vcfRes, p.vcfRes);
    setFloat(q.vcfEnv, p.vcfEnv);
    setFloat(q.vcfLfo, p.vcfLfo);
    setFloat(q.vcfKybd, p.vcfKybd);
    setFloat(q.envA, p.envA);
    setFloat(q.envD, p.envD);
    setFloat(q.envS, p.envS);
    setFloat(q.envR, p.envR);
    setFloat(q.vcaLevel, p.vcaLevel);
    setInt(q.dcoRange, p.dcoRange);
    setInt(q.pwmSrc, p.pwmSrc);
    setInt(q.pulseOn, p.pulseOn);
    setInt(q.sawOn, p.sawOn);
    setInt(q.hpf, p.hpf);
    setInt(q.vcfPol, p.vcfPol);
    setInt(q.vcaMode, p.vcaMode);
    setInt(q.chorus, p.chorus);
    setInt(q.chorusVoice, valueOr<std::int64_t>(p.chorusVoice, 0));
    setInt(q.arpOn, valueOr<std::int64_t>(p.arpOn, 0));
    setInt(q.arpMode, valueOr<std::int64_t>(p.arpMode, 0));
    setInt(q.arpRange, valueOr<std::int64_t>(p.arpRange, 1));
    setInt(q.subOn, valueOr<std::int64_t>(p.subOn, 1));
    setFloat(q.glide, valueOr(p.glide, 0.0));
    setFloat(q.tiltAmt, valueOr(p.tiltAmt, 0.0));
    setInt(q.solo, valueOr<std::int64_t>(p.soloOn, 0));
    setInt(q.tiltDest, valueOr<std::int64_t>(p.tiltDest, 0));
    setInt(q.dlyOn, valueOr<std::int64_t>(p.dlyOn, 0));
    setFloat(q.dlyTime, valueOr(p.dlyTime, 0.35));
    setFloat(q.dlyFeedback, valueOr(p.dlyFeedback, 0.35));
    setFloat(q.dlyLevel, valueOr(p.dlyLevel, 0.4));
    setInt(q.smpOn, valueOr<std::int64_t>(p.smpOn, 0));
    setInt(q.smpLoop, valueOr<std::int64_t>(p.smpLoop, 1));
    // NaN fails every comparison, so it lands on 0 like any value at or below 0.
    const auto fraction = [](double f) { return f > 0.0 ? std::min(f, 1.0) : 0.0; };
    setFloat(q.smpLoopA, p.smpLoopA ? fraction(*p.smpLoopA) : 0.0);
    setFloat(q.smpLoopB, p.smpLoopB ? fraction(*p.smpLoopB) : 1.0);
    setFloat(q.smpWow, valueOr(p.smpWow, 0.0));
    setFloat(q.smpGrit, valueOr(p.smpGrit, 0.0));
    setFloat(q.smpWander, valueOr(p.smpWander, 0.0));
    setFloat(q.dcoSpread, valueOr(p.dcoSpread, 0.0));
    setFloat(q.vcfDrive, valueOr(p.vcfDrive, 0.0));
    const double r = p.smpRoot ? (static_cast<double>(*p.smpRoot) - 69.0) / 12.0 : -0.75;
    const double c = p.smpFine ? (*p.smpFine * 200.0 - 100.0) / 1200.0 : 0.0;
    setFloat(q.smpRootHz, 440.0 * std::pow(2.0, r + c));
    setFloat(q.seqBPM, p.seqTempo ? *p.seqTempo * 200.0 + 40.0 : 120.0);
    setFloat(q.seqGate, valueOr(p.seqGate, 0.5));
    for (std::size_t i = 0; i < q.seqNotes.size(); ++i)
    {
        const bool has = p.pattern && i < p.pattern->size();
        q.seqNotes[i].store(has ? saturate((*p.pattern)[i]) : -1, relaxed);
    }
}

void SynthEngine::setParameter(std::uint64_t address, float value)
{
    Params& q = params;
    std::atomic<float>* continuous = nullptr;
    std::atomic<std::int32_t>* position = nullptr;
    switch (address)
    {
    case 0:
        continuous = &q.lfoRate;
        break;
    case 1:
        continuous = &q.lfoDelay;
        break;
    case 2:
        continuous = &q.dcoLfo;
        break;
    case 3:
        continuous = &q.dcoPwm;
        break;
    case 4:
        continuous = &q.dcoSub;
        break;
    case 5:
        continuous = &q.dcoNoise;
        break;
    case 6:
        continuous = &q.vcfFreq;
        break;
    case 7:
        continuous = &q.vcfRes;
        break;
    case 8:
        continuous = &q.vcfEnv;
        break;
    case 9:
        continuous = &q.vcfLfo;
        break;
    case 10:
        continuous = &q.vcfKybd;
        break;
    case 11:
        continuous = &q.envA;
        break;
    case 12:
        continuous = &q.envD;
        break;
    case 13:
        continuous = &q.envS;
        break;
    case 14:
        continuous = &q.envR;
        break;
    case 15:
        continuous = &q.vcaLevel;
        break;
    case 16:
        position = &q.dcoRange;
        break;
    case 17:
        position = &q.pwmSrc;
        break;
    case 18:
        position = &q.pulseOn;
        break;
    case 19:
        position = &q.sawOn;
        break;
    case 20:
        position = &q.hpf;
        break;
    case 21:
        position = &q.vcfPol;
        break;
    case 22:
        position = &q.vcaMode;
        break;
    case 23:
        position = &q.chorus;
        break;
    case 24:
        position = &q.subOn;
        break;
    case 25:
        position = &q.dlyOn;
        break;
    case 26:
        continuous = &q.dlyTime;
        break;
    case 27:
        continuous = &q.dlyFeedback;
        break;
    case 28:
        continuous = &q.dlyLevel;
        break;
    case 29:
        position = &q.chorusVoice;
        break;
    case 30:
        continuous = &q.glide;
        break;
    case 31:
        position = &q.solo;
        break;
    case 32:
        continuous = &q.tiltAmt;
        break;
    case 33:
        position = &q.tiltDest;
        break;
    case 34:
        continuous = &q.dcoSpread;
        break;
    case 35:
        continuous = &q.vcfDrive;
        break;
    default:
        return;
    }
    if (continuous)
        setFloat(*continuous, value);
    else
        setSwitch(*position, value);
}

// ---- Producers --------------------------------------------------------------------------------

void SynthEngine::postEvent(std::uint8_t kind, std::int32_t midi, float vel)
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

void SynthEngine::postRenderEvent(std::uint8_t kind, std::int32_t midi, float vel)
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
    switch (static_cast<EventKind>(e.kind))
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
        if (vb.envStage[v] != 0) vb.envStage[v] = 3;
    }
}

} // namespace q51
