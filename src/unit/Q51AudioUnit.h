#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/Patch.h"
#include "unit/HostAudioUnit.h"
#include "unit/ParameterSyncThread.h"
#include "unit/PendingParameters.h"
#include "unit/Q51PatchMirror.h"
#include "unit/RenderState.h"

namespace q51
{

// The instrument as a host sees it: 36 parameters, one stereo output bus, 18 factory presets, the
// full state under "q51.patch", and a render block that plays the engine from the host's events.
// Made with create() and held by shared_ptr; callbacks, the mirror and the parameter thread hold
// it weakly.
// Threads: host calls (state, presets, allocation) come from the host's threads; the tree's
// callbacks from its parameter thread or, flagged CallerThread::audio, its render thread;
// applyPatch also from the patch mirror's queue and the panel's main thread. Whole patches are
// applied one at a time (`applying_`), so the patch held and the engine's never come from two
// different calls. `patchLock_` guards `patch_` and `unread_` only and is never taken on the render
// thread; no engine call or callback runs while it is held.
class Q51AudioUnit final : public host::AudioUnit, public std::enable_shared_from_this<Q51AudioUnit>
{
public:
    // Why a patch was applied. A saved state the host or the player restored is a sound chosen
    // anew; the shared current patch only comes back to the unit.
    enum class PatchOrigin
    {
        own,         // the unit's own patch again, or a caller's
        savedState,  // setFullState
        preset,      // a factory preset
        parameter,   // a host parameter move
        sharedPatch, // the shared current patch (the mirror, or allocation)
        panel,       // the panel's own sound, sent by its controller; not told back to it
    };
    using PatchApplied = std::function<void(const Patch&, PatchOrigin)>;

    static constexpr host::ComponentDescription description{
        host::fourCharCode("aumu"), host::fourCharCode("q51s"), host::fourCharCode("Ostr"), 1};
    static constexpr double outputSampleRate = 48000.0;
    static constexpr std::uint32_t maximumFrames = 4096;
    static constexpr double tailSeconds = 8.0;
    static constexpr std::string_view stateKey = "q51.patch";

    // None (and the error) when the unit can't be made.
    static std::shared_ptr<Q51AudioUnit> create(host::Error* error = nullptr);
    ~Q51AudioUnit() override;

    // ---- host::AudioUnit -----------------------------------------------------------------------
    const host::BusArray& inputBusses() const override { return *inBusses_; }
    const host::BusArray& outputBusses() const override { return *outBusses_; }
    host::Bus& outputBus() const { return (*outBusses_)[0]; }
    double tailTime() const override { return tailSeconds; }
    std::vector<host::Preset> factoryPresets() const override;
    std::optional<host::Preset> currentPreset() const override;
    void setCurrentPreset(const std::optional<host::Preset>& preset) override;
    host::StateDictionary fullState() const override;
    void setFullState(const std::optional<host::StateDictionary>& state) override;
    std::optional<host::Error> allocateRenderResources() override;
    void deallocateRenderResources() override;
    host::RenderBlock internalRenderBlock() override;

    // ---- The unit's own operations -------------------------------------------------------------
    void buildParameterTree();
    // Writes the patch's values that differ from the tree's into the tree, so hosts following the
    // tree hear of those and only those.
    void pushParameterValues();
    // Makes `patch` the unit's patch: stores it, applies it to the engine, stages the patch's
    // sample voice when its name changed, pushes the tree, then calls onPatchApplied with `origin`
    // (not for the panel's own). One call at a time; not the render thread (it loads files).
    void applyPatch(const Patch& patch, PatchOrigin origin = PatchOrigin::own);
    // The shared current patch, from the mirror: applied unless the unit holds it already (the
    // panel that stored it sent it here first), so one change reaches the engine once.
    void followSharedPatch(const Patch& patch);

    // A copy of the current patch, taken under the patch lock.
    Patch currentPatch() const;
    SynthEngine& engine() const { return *state_->engine; }
    std::shared_ptr<SynthEngine> sharedEngine() const { return state_->engine; }
    const RenderState& renderState() const { return *state_; }
    bool hostDroveState() const { return hostDroveState_.load(std::memory_order_relaxed); }
    bool hasMirror() const;

    // Called with the patch and its origin after applyPatch and after a host parameter move, on
    // the thread that made the change (for audio-thread moves: the thread that stores them, see
    // below).
    void setOnPatchApplied(PatchApplied callback);

    // Stores parameter values the host set on its audio thread into the patch, then calls
    // onPatchApplied once when any moved. Runs by itself on the unit's parameter thread soon after
    // a post, at most once per interval; a host may also call it from its message thread. Not the
    // audio thread.
    void syncPendingParameters();
    static constexpr auto parameterSyncInterval = std::chrono::milliseconds(20);

    // The body of the render block, and its zero fill; render thread.
    static host::Status render(std::uint32_t frameCount, host::AudioBufferList output,
                               host::RenderEventList events, RenderState& state);
    static void renderSilence(host::AudioBufferList output, std::uint32_t frameCount);

protected:
    void presetOfRestoredState(const std::optional<host::Preset>& preset) override;

private:
    Q51AudioUnit();
    std::optional<host::Error> init();

    // The tree's callbacks; the observer's audio-thread part is a static function of the shared
    // pieces so it never touches the unit.
    void storeParameter(std::uint64_t address, float value);
    float provideParameter(std::uint64_t address) const;
    std::string parameterString(const host::Parameter& p, std::optional<float> value) const;

    void storePatch(const Patch& patch);
    void applyHeld(const Patch& patch, PatchOrigin origin); // with applying_ held
    void stageSampleOf(const Patch& patch);
    void patchApplied(const Patch& patch, PatchOrigin origin) const;

    std::unique_ptr<host::BusArray> outBusses_;
    std::unique_ptr<host::BusArray> inBusses_;
    const std::shared_ptr<RenderState> state_;
    const std::shared_ptr<PendingParameters> pending_;

    mutable std::mutex patchLock_;
    Patch patch_;                       // guarded by patchLock_
    std::optional<host::Bytes> unread_; // guarded by patchLock_

    std::mutex applying_; // one whole patch at a time, from store to callback

    mutable std::mutex presetLock_;
    std::optional<host::Preset> currentPreset_;

    mutable std::mutex callbackLock_;
    PatchApplied onPatchApplied_;

    std::mutex sampleLock_; // serialises the sample hand-over of concurrent applyPatch calls
    std::optional<std::string> loadedSampleName_;

    std::atomic<bool> hostDroveState_{false};

    mutable std::mutex mirrorLock_;
    std::unique_ptr<Q51PatchMirror> mirror_;

    // Last, so it stops before the fields its syncs use go.
    std::unique_ptr<ParameterSyncThread> parameterSync_;
};

} // namespace q51
