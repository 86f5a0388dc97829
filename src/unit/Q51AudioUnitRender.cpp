/*
 * Turns host render calls into engine work. Allocation sets the engine's sample rate, keeps the
 * host's time callbacks, sizes a scratch buffer, picks the patch to play and installs a fresh
 * patch mirror; deallocation removes the mirror and the scratch buffer. The render block captures
 * only the shared RenderState, so the static render() runs without touching the unit. Each block
 * first hands every parameter and MIDI event to the engine, then finds memory for the outputs,
 * passes tempo and transport, and renders into the first two buffers, falling back to silence
 * whenever it can't.
 */
#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/ParamTable.h"
#include "unit/Q51AudioUnit.h"
#include "unit/SharedDefaults.h"

namespace q51
{
namespace
{
using Kind = SynthEngine::EventKind;

void post(SynthEngine& engine, Kind kind, std::int32_t midi, float vel)
{
    engine.postRenderEvent(kind, midi, vel);
}

// One MIDI message; the channel is not looked at.
void handleMIDI(SynthEngine& engine, std::uint8_t status, std::uint8_t data1, std::uint8_t data2)
{
    // The low nibble is the channel and is dropped, so 0x93 counts as a note-on.
    const std::uint8_t type = status & 0xF0;
    // A note-on with velocity 0 falls through to the note-off branch, as MIDI allows.
    if (type == 0x90 && data2 > 0)
    {
        // Velocity 1 gives 1/127 ≈ 0.008, which is raised to 0.05 so the softest note still
        // sounds.
        const float velocity = std::clamp(float(data2) / 127.0f, 0.05f, 1.0f);
        engine.noteOnPlayed();
        post(engine, Kind::noteOn, data1, velocity);
    }
    else if (type == 0x80 || type == 0x90)
        post(engine, Kind::noteOff, data1, 1.0f);
    else if (type == 0xB0)
    {
        // Controllers 120 and 123 (all sound off, all notes off) release every voice instead of
        // moving a parameter.
        if (data1 == 120 || data1 == 123)
        {
            post(engine, Kind::releaseAll, 0, 1.0f);
            return;
        }
        const auto& byCC = ParamTable::byCC();
        const auto found = byCC.find(int(data1));
        if (found == byCC.end()) return;
        const auto& def = found->second;
        float value = 0.0f;
        if (def.isSwitch())
        {
            const int n = int(def.options.size());
            // Values below the option count pick an option directly, and larger ones scale 0–127
            // over the options. With three options, 1 gives 1, 64 gives 192>>7 = 1, and 127 gives
            // 381>>7 = 2.
            value = data2 < n ? float(data2) : float(std::min((int(data2) * n) >> 7, n - 1));
        }
        else
            value = float(double(data2) / 127.0);
        engine.setParameter(std::uint64_t(def.address), value);
    }
}

// Room for `frames` frames in a buffer the host filled in: its byte size is its capacity.
bool holds(const host::AudioBuffer& b, std::uint32_t frames)
{
    // Computed in 64 bits so that frames × 4 can't wrap: 512 frames need 2048 bytes.
    return std::uint64_t(b.dataByteSize) >= std::uint64_t(frames) * sizeof(float);
}
} // namespace

std::optional<host::Error> Q51AudioUnit::allocateRenderResources()
{
    if (auto failure = host::AudioUnit::allocateRenderResources()) return failure;
    SynthEngine& engine = *state_->engine;
    const host::AudioFormat format = outputBus().format();
    engine.setSampleRate(format.sampleRate);
    // Callbacks offered once stay kept through later allocations that offer none.
    if (musicalContextBlock()) state_->musicalContext = musicalContextBlock();
    if (transportStateBlock()) state_->transportState = transportStateBlock();
    state_->scratch = host::PCMBuffer::create(format, maximumFramesToRender());

    // A host that set parameters or state keeps its own patch, which is reapplied to the engine.
    // Otherwise the unit starts from the shared current patch, if one decodes.
    if (hostDroveState())
        applyPatch(currentPatch());
    else if (auto shared = readSharedCurrentPatch())
        applyPatch(*shared, PatchOrigin::sharedPatch);

    auto mirror = std::make_unique<Q51PatchMirror>(
        [weak = weak_from_this()](const Patch& patch)
        {
            if (auto unit = weak.lock()) unit->followSharedPatch(patch);
        });
    {
        std::lock_guard lock(mirrorLock_);
        std::swap(mirror, mirror_);
    }
    // `mirror` now holds the previous one, stopped here, outside the lock.
    return std::nullopt;
}

void Q51AudioUnit::deallocateRenderResources()
{
    host::AudioUnit::deallocateRenderResources();
    std::unique_ptr<Q51PatchMirror> mirror;
    {
        std::lock_guard lock(mirrorLock_);
        std::swap(mirror, mirror_);
    }
    // Destroying the mirror waits for a check in progress, so no shared patch is applied after
    // this point.
    mirror.reset();
    state_->scratch.reset();
    // Values the host set on its audio thread are stored before rendering stops.
    syncPendingParameters();
}

host::RenderBlock Q51AudioUnit::internalRenderBlock()
{
    // Captures only the shared RenderState, so the block never keeps the unit alive or reaches
    // into it.
    return
        [state = state_](std::uint32_t frameCount, host::AudioBufferList output, host::RenderEventList events)
    { return render(frameCount, output, events, *state); };
}

host::Status Q51AudioUnit::render(std::uint32_t frameCount, host::AudioBufferList output,
                                  host::RenderEventList events, RenderState& state)
{
    SynthEngine& engine = *state.engine;

    // Every event takes effect at the top of the block, whatever its sample time.
    for (const auto& e : events)
    {
        switch (e.type)
        {
        case host::RenderEventType::parameter:
        case host::RenderEventType::parameterRamp:
            if (std::isfinite(e.value)) engine.setParameter(e.address, e.value);
            break;
        case host::RenderEventType::midi:
            handleMIDI(engine, e.data[0], e.data[1], e.data[2]);
            break;
        default:
            break;
        }
    }

    host::PCMBuffer* scratch = state.scratch.get();
    // A block longer than the scratch buffer, or fewer than two outputs, gives silence rather than
    // a partial render.
    if (!scratch || scratch->frameCapacity() < frameCount || output.size() < 2)
    {
        renderSilence(output, frameCount);
        return host::noErr;
    }
    for (std::size_t i = 0; i < output.size(); ++i)
    {
        auto& buffer = output[i];
        if (!buffer.data)
        {
            // A buffer without memory borrows a scratch channel, with the index clamped to the
            // last one: with a two-channel scratch, output 2 shares channel 1.
            buffer.data = scratch->channel(std::min(std::uint32_t(i), scratch->channelCount() - 1));
            buffer.dataByteSize = frameCount * std::uint32_t(sizeof(float));
        }
        else if (!holds(buffer, frameCount))
        {
            // Host memory too small for the block: writing it would run past its end.
            renderSilence(output, frameCount);
            return host::noErr;
        }
        else
            buffer.dataByteSize = frameCount * std::uint32_t(sizeof(float));
    }
    if (!output[0].data || !output[1].data)
    {
        renderSilence(output, frameCount);
        return host::noErr;
    }

    if (state.musicalContext)
    {
        // These defaults stand if the host leaves them unset. The engine is synced only when the
        // context call succeeds, and a missing transport callback counts as stopped.
        double tempo = 120.0;
        double beat = 0.0;
        if (state.musicalContext(&tempo, nullptr, nullptr, &beat, nullptr, nullptr))
        {
            bool moving = false;
            if (state.transportState)
            {
                auto flags = host::TransportStateFlags::none;
                moving = state.transportState(&flags, nullptr, nullptr, nullptr) &&
                         has(flags, host::TransportStateFlags::moving);
            }
            engine.syncHost(moving, int(frameCount), tempo, beat);
        }
    }

    // The engine writes only the first two buffers, as left and right.
    engine.render(output[0].data, output[1].data, int(frameCount));
    return host::noErr;
}

void Q51AudioUnit::renderSilence(host::AudioBufferList output, std::uint32_t frameCount)
{
    for (auto& buffer : output)
    {
        if (!buffer.data) continue;
        // Never past the buffer's own size, whatever the frame count.
        const std::size_t bytes =
            std::min<std::size_t>(std::size_t(frameCount) * sizeof(float), buffer.dataByteSize);
        std::memset(buffer.data, 0, bytes);
    }
}

} // namespace q51
