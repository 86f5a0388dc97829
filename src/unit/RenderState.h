#pragma once

#include <memory>

#include "dsp/SynthEngine.h"
#include "unit/HostPCMBuffer.h"
#include "unit/HostTimeCallbacks.h"

namespace q51
{

// What the render block holds: the engine, the spare output buffer and the host's kept
// musical-context and transport callbacks. Threads: `scratch` and the callbacks are written only
// while render resources are allocated or released (never during a render call) and read on the
// render thread without a lock.
struct RenderState
{
    explicit RenderState(std::shared_ptr<SynthEngine> e) : engine(std::move(e)) {}

    const std::shared_ptr<SynthEngine> engine; // shared with the panel's controller
    std::unique_ptr<host::PCMBuffer> scratch;
    host::MusicalContextBlock musicalContext;
    host::TransportStateBlock transportState;
};

} // namespace q51
