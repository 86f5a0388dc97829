#include "app/SynthController.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "core/LenientDecoding.h"
#include "dsp/SynthEngine.h"
#include "platform/Folders.h"
#include "platform/Notifier.h"
#include "platform/SettingsSuite.h"
#include "unit/OwnStoredPatch.h"
#include "unit/SharedDefaults.h"

namespace q51
{
namespace
{
std::optional<std::string> asText(const std::optional<Bytes>& bytes)
{
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

Bytes asBytes(std::string_view text)
{
    return Bytes(text.begin(), text.end());
}

// The eight memories as stored: a JSON array of exactly eight SavedPattern objects or nulls.
std::optional<std::array<std::optional<SavedPattern>, SynthController::memoryCount>>
decodeMemories(std::string_view data)
{
    const auto json = nlohmann::json::parse(data, nullptr, false);
    if (json.is_discarded() || !json.is_array() || json.size() != SynthController::memoryCount)
        return std::nullopt;
    std::array<std::optional<SavedPattern>, SynthController::memoryCount> slots{};
    for (std::size_t i = 0; i < slots.size(); ++i)
    {
        if (json[i].is_null()) continue;
        auto memory = SavedPattern::fromJSON(json[i]);
        if (!memory) return std::nullopt;
        slots[i] = std::move(*memory);
    }
    return slots;
}
} // namespace

ControllerServices controllerServices(MainThread& mainThread, WorkerPool& workers)
{
    return {mainThread, workers, sharedDefaults(), standardDefaults()};
}

// Start-up, in this order: stored key, scale and metronome; the pattern store; the one-time
// settings copy; the current patch, library, memories and volume; seeding the store from the
// memories; the relay of the store's changes; the engine's pattern, volume, metronome, tape and
// patch; the sample voice; speaker output; the preset folder.
SynthController::SynthController(std::shared_ptr<SynthEngine> engine, bool isPlugin,
                                 const ControllerServices& services)
    : engine_(std::move(engine)), isPlugin_(isPlugin), main_(services.mainThread), workers_(services.workers),
      defaults_(services.shared), standard_(services.standard)
{
    if (const auto root = standard_.get(keyRootKey); root && root->as<std::int64_t>())
        keyRoot_ =
            static_cast<int>(std::clamp<std::int64_t>(*root->as<std::int64_t>(), INT32_MIN, INT32_MAX));
    keyScaleName_ = standard_.string(keyScaleKey);
    metronome_ = standard_.boolValue(metronomeKey);
    patterns_ = std::make_unique<PatternStore>(standard_, folders::documents());

    migrateDefaults(standard_, defaults_);
    loadStoredState();
    seedPatternStore();

    patternSink_ = patterns_->changes.subscribe([this] { changes.sendChange(); });

    pushPatternToEngine();
    engine_->params.masterVol.store(static_cast<float>(masterVolume_), std::memory_order_relaxed);
    engine_->setMetronome(metronome_);
    engine_->allocateTape(engine_->sampleRate());
    engine_->applyPatch(patch_);
    syncSampleVoice();
    setSpeakerOut(defaults_.boolValue(speakerOutKey));
    importPresetFolder();
}

SynthController::~SynthController() = default;

void SynthController::loadStoredState()
{
    if (const auto current = asText(defaults_.data(currentKey)))
        if (auto patch = decodePatchLeniently(*current)) setPatch(std::move(*patch));

    if (const auto library = asText(defaults_.data(libraryKey)))
        if (auto list = decodePatchList(*library)) publish(userLibrary_, std::move(*list));

    if (const auto memories = asText(defaults_.data(patternsKey)))
        if (auto slots = decodeMemories(*memories)) publish(patternSlots_, std::move(*slots));

    if (defaults_.contains(volumeKey))
    {
        const double stored = defaults_.doubleValue(volumeKey);
        // A NaN reads as silence rather than reaching the engine.
        const double volume = !(stored > 0.0) ? 0.0 : std::min(stored, 2.0);
        publish(masterVolume_, volume);
        masterVolumeChanged();
    }
}

void SynthController::seedPatternStore()
{
    auto& store = *patterns_;
    const bool anyMemory =
        std::any_of(patternSlots_.begin(), patternSlots_.end(), [](const auto& m) { return m.has_value(); });
    if (!store.patterns.empty() || !anyMemory) return;
    for (int i = 0; i < memoryCount; ++i)
    {
        const auto& memory = patternSlots_[static_cast<std::size_t>(i)];
        if (!memory) continue;
        std::vector<PatternEvent> events;
        const std::size_t steps = std::min<std::size_t>(memory->steps.size(), 16);
        for (std::size_t j = 0; j < steps; ++j)
            if (memory->steps[j] >= 0)
                events.push_back(
                    {static_cast<std::int64_t>(j), memory->steps[j], std::nullopt, std::nullopt});
        if (events.empty()) continue;
        const auto key = PatternStore::slotKey(part, i);
        store.patterns[key] = std::move(events);
        store.patternBars[key] = 1;
        store.changed();
        store.save();
    }
}

void SynthController::persistCurrentPatch()
{
    const auto data = patch_.encode();
    if (!data) return;
    auto bytes = asBytes(*data);
    OwnStoredPatch::process().remember(bytes, patch_);
    // The file work happens on the suite's writer thread, so a drag never waits on the disk or on
    // another process's lock; the signal follows the stored bytes.
    defaults_.setInBackground(currentKey, SettingsValue(std::move(bytes)),
                              [] { Notifier::post(patchChangedNotificationName); });
}

void SynthController::persistLibrary()
{
    const auto data = encodePatchList(userLibrary_);
    if (!data) return;
    defaults_.set(libraryKey, asBytes(*data));
}

void SynthController::setPatch(Patch patch)
{
    publish(patch_, std::move(patch));
    engine_->applyPatch(patch_);
    syncSampleVoice();
}

void SynthController::setKeyRoot(int root)
{
    publish(keyRoot_, root);
    standard_.set(keyRootKey, std::int64_t{root});
}

void SynthController::setKeyScaleName(std::optional<std::string> name)
{
    publish(keyScaleName_, std::move(name));
    keyScaleNameChanged();
}

void SynthController::keyScaleNameChanged()
{
    if (keyScaleName_)
        standard_.set(keyScaleKey, *keyScaleName_);
    else
        standard_.remove(keyScaleKey);
}

void SynthController::setHoldOn(bool on)
{
    publish(holdOn_, on);
    holdOnChanged();
}

void SynthController::holdOnChanged()
{
    engine_->params.hold.store(holdOn_ ? 1 : 0, std::memory_order_relaxed);
    if (!holdOn_)
    {
        engine_->postEvent(SynthEngine::EventKind::arpReset, 0, 1.0f);
        releaseHeldNotes();
    }
}

void SynthController::setMasterVolume(double volume)
{
    publish(masterVolume_, volume);
    masterVolumeChanged();
}

void SynthController::masterVolumeChanged()
{
    engine_->params.masterVol.store(static_cast<float>(masterVolume_), std::memory_order_relaxed);
    defaults_.set(volumeKey, masterVolume_);
}

void SynthController::setSpeakerOut(bool on)
{
    publish(speakerOut_, on);
    defaults_.set(speakerOutKey, on);
}

void SynthController::setMetronome(bool on)
{
    publish(metronome_, on);
    metronomeChanged();
}

void SynthController::metronomeChanged()
{
    engine_->setMetronome(metronome_);
    standard_.set(metronomeKey, metronome_);
}

} // namespace q51
