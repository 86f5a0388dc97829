#include "unit/Q51AudioUnit.h"

#include "core/FactoryPatches.h"
#include "core/LenientDecoding.h"
#include "core/ParamTable.h"
#include "unit/SampleFiles.h"
#include "unit/SharedDefaults.h"

namespace q51
{

// Every parameter's address must have a slot in the audio thread's hand-over, or its automation
// would be lost without a trace.
static_assert(ParamTable::count <= int(PendingParameters::capacity),
              "a parameter address has no slot in PendingParameters");

Q51AudioUnit::Q51AudioUnit()
    : host::AudioUnit(description), state_(std::make_shared<RenderState>(std::make_shared<SynthEngine>())),
      pending_(std::make_shared<PendingParameters>())
{
}

Q51AudioUnit::~Q51AudioUnit()
{
    parameterSync_.reset();
    std::unique_ptr<Q51PatchMirror> mirror;
    {
        std::lock_guard lock(mirrorLock_);
        mirror = std::move(mirror_);
    }
}

std::shared_ptr<Q51AudioUnit> Q51AudioUnit::create(host::Error* error)
{
    std::shared_ptr<Q51AudioUnit> unit(new Q51AudioUnit());
    if (auto failure = unit->init())
    {
        if (error) *error = *failure;
        return nullptr;
    }
    return unit;
}

std::optional<host::Error> Q51AudioUnit::init()
{
    host::Error error;
    auto outputBus = host::Bus::create({outputSampleRate, 2}, &error);
    if (!outputBus) return error;
    std::vector<std::unique_ptr<host::Bus>> outputs;
    outputs.push_back(std::move(outputBus));
    outBusses_ = std::make_unique<host::BusArray>(host::BusType::output, std::move(outputs));
    inBusses_ = std::make_unique<host::BusArray>(host::BusType::input);

    if (auto failure = setMaximumFramesToRender(maximumFrames)) return failure;

    // The render block maps controllers through this table; build it here, not on the render thread.
    ParamTable::byCC();
    buildParameterTree();

    if (auto shared = readSharedCurrentPatch())
    {
        std::lock_guard lock(patchLock_);
        patch_ = *shared;
        unread_.reset();
    }
    state_->engine->applyPatch(currentPatch());
    pushParameterValues();

    // Parameter values the host sets on its audio thread reach the patch from here.
    parameterSync_ = std::make_unique<ParameterSyncThread>(
        pending_, parameterSyncInterval,
        [weak = weak_from_this()]
        {
            if (auto unit = weak.lock()) unit->syncPendingParameters();
        },
        "q51au.params");
    return std::nullopt;
}

Patch Q51AudioUnit::currentPatch() const
{
    std::lock_guard lock(patchLock_);
    return patch_;
}

void Q51AudioUnit::storePatch(const Patch& patch)
{
    std::lock_guard lock(patchLock_);
    patch_ = patch;
    unread_.reset();
}

void Q51AudioUnit::setOnPatchApplied(PatchApplied callback)
{
    std::lock_guard lock(callbackLock_);
    onPatchApplied_ = std::move(callback);
}

void Q51AudioUnit::patchApplied(const Patch& patch, PatchOrigin origin) const
{
    PatchApplied callback;
    {
        std::lock_guard lock(callbackLock_);
        callback = onPatchApplied_;
    }
    if (callback) callback(patch, origin);
}

void Q51AudioUnit::applyPatch(const Patch& patch, PatchOrigin origin)
{
    const std::lock_guard lock(applying_);
    applyHeld(patch, origin);
}

void Q51AudioUnit::followSharedPatch(const Patch& patch)
{
    const std::lock_guard lock(applying_);
    if (currentPatch() == patch) return;
    applyHeld(patch, PatchOrigin::sharedPatch);
}

void Q51AudioUnit::applyHeld(const Patch& patch, PatchOrigin origin)
{
    // Values the host set on its audio thread before this patch are superseded by it, as they
    // would have been had they been stored at once.
    pending_->clear();
    storePatch(patch);
    state_->engine->applyPatch(patch);
    stageSampleOf(patch);
    pushParameterValues();
    // Told in the order applied: a later patch never reaches the panel before an earlier one.
    if (origin != PatchOrigin::panel) patchApplied(patch, origin);
}

void Q51AudioUnit::stageSampleOf(const Patch& patch)
{
    std::lock_guard lock(sampleLock_);
    if (patch.smpName == loadedSampleName_) return;
    loadedSampleName_ = patch.smpName;
    // A failed load stages none, which clears the voice; it is not retried until the name changes.
    state_->engine->stageSample(loadSampleVoice(patch.smpName));
}

bool Q51AudioUnit::hasMirror() const
{
    std::lock_guard lock(mirrorLock_);
    return mirror_ != nullptr;
}

// ---- Presets ------------------------------------------------------------------------------------

std::vector<host::Preset> Q51AudioUnit::factoryPresets() const
{
    std::vector<host::Preset> presets;
    const auto& patches = factoryPatches().patches;
    for (std::size_t i = 0; i < patches.size(); ++i)
        presets.push_back({std::int64_t(i), patches[i].name});
    return presets;
}

std::optional<host::Preset> Q51AudioUnit::currentPreset() const
{
    std::lock_guard lock(presetLock_);
    return currentPreset_;
}

void Q51AudioUnit::setCurrentPreset(const std::optional<host::Preset>& preset)
{
    {
        std::lock_guard lock(presetLock_);
        currentPreset_ = preset;
    }
    const auto& patches = factoryPatches().patches;
    if (preset && preset->number >= 0 && preset->number < std::int64_t(patches.size()))
        applyPatch(patches[std::size_t(preset->number)], PatchOrigin::preset);
}

void Q51AudioUnit::presetOfRestoredState(const std::optional<host::Preset>& preset)
{
    // Applying the preset's factory patch here would undo the edits the state holds.
    std::lock_guard lock(presetLock_);
    currentPreset_ = preset;
}

// ---- Full state ---------------------------------------------------------------------------------

host::StateDictionary Q51AudioUnit::fullState() const
{
    auto state = host::AudioUnit::fullState();
    std::optional<host::Bytes> unread;
    Patch patch;
    {
        std::lock_guard lock(patchLock_);
        unread = unread_;
        if (!unread) patch = patch_;
    }
    if (unread)
    {
        state.insert_or_assign(std::string(stateKey), std::move(*unread));
        return state;
    }
    auto json = patch.encode();
    if (!json) return state;
    state.insert_or_assign(std::string(stateKey), host::Bytes(json->begin(), json->end()));
    return state;
}

void Q51AudioUnit::setFullState(const std::optional<host::StateDictionary>& state)
{
    host::AudioUnit::setFullState(state);
    if (!state) return;
    const auto entry = state->find(stateKey);
    if (entry == state->end()) return;
    const host::Bytes* bytes = entry->second.bytes();
    if (!bytes) return;
    auto patch =
        decodePatchLeniently(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    if (!patch)
    {
        std::lock_guard lock(patchLock_);
        unread_ = *bytes;
        return;
    }
    hostDroveState_.store(true, std::memory_order_relaxed);
    applyPatch(*patch, PatchOrigin::savedState);
}

} // namespace q51
