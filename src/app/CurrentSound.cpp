#include "app/CurrentSound.h"

#include <algorithm>

#include "app/StoredText.h"
#include "core/LenientDecoding.h"
#include "dsp/SynthEngine.h"
#include "platform/Notifier.h"
#include "platform/SettingsSuite.h"
#include "unit/OwnStoredPatch.h"
#include "unit/SampleFiles.h"
#include "unit/SharedDefaults.h"

namespace q51
{

CurrentSound::CurrentSound(SynthEngine& engine, SettingsSuite& shared, const Observable& changes,
                           Stored stored)
    : engine_(engine), shared_(shared), changes_(changes), stored_(std::move(stored))
{
}

void CurrentSound::loadStored()
{
    if (const auto current = storedText(shared_, currentKey))
        if (auto patch = decodePatchLeniently(*current)) setPatch(std::move(*patch));
}

void CurrentSound::loadStoredVolume()
{
    // A value that is no number (damaged bytes, text) leaves the default rather than silence.
    if (const auto stored = shared_.number(volumeKey))
        setMasterVolume(*stored > 0.0 ? std::min(*stored, 2.0) : 0.0);
    else
        volumeToEngine();
}

void CurrentSound::setPatch(Patch patch)
{
    publish(changes_, patch_, std::move(patch));
    applyToEngine();
}

void CurrentSound::adopt(Patch patch)
{
    publish(changes_, patch_, std::move(patch));
    loadedSampleName_ = patch_.smpName;
}

void CurrentSound::commitEdit()
{
    publish(changes_, isEdited_, true);
    persistCurrentPatch();
}

void CurrentSound::setParam(std::string_view key, double value)
{
    edit([&](Patch& patch) { patch.setValue(key, value); });
    commitEdit();
}

void CurrentSound::applyToEngine()
{
    if (send_)
    {
        send_(patch_);
        loadedSampleName_ = patch_.smpName; // staged where it was sent
        return;
    }
    engine_.applyPatch(patch_);
    syncSampleVoice();
}

void CurrentSound::syncSampleVoice()
{
    const auto& name = patch_.smpName;
    if (name == loadedSampleName_) return;
    loadedSampleName_ = name;
    // Reads the file here, on the main thread; the engine takes it at its next block.
    engine_.stageSample(loadSampleVoice(name));
}

void CurrentSound::persistCurrentPatch()
{
    const auto data = patch_.encode();
    if (!data) return;
    auto bytes = textBytes(*data);
    const auto store = OwnStoredPatch::process().remember(bytes, patch_);
    // The file work happens on the suite's writer thread, so a drag never waits on the disk or on
    // another process's lock; the signal follows the stored bytes.
    shared_.setInBackground(
        currentKey, SettingsValue(std::move(bytes)),
        [store]
        {
            OwnStoredPatch::process().landed(store);
            Notifier::post(patchChangedNotificationName);
        },
        stored_);
}

void CurrentSound::setMasterVolume(double volume)
{
    publish(changes_, masterVolume_, volume);
    masterVolumeChanged();
}

void CurrentSound::masterVolumeChanged()
{
    volumeToEngine();
    shared_.set(volumeKey, masterVolume_);
}

void CurrentSound::volumeToEngine()
{
    engine_.params.masterVol.store(static_cast<float>(masterVolume_), std::memory_order_relaxed);
}

void CurrentSound::setSpeakerOut(bool on)
{
    publish(changes_, speakerOut_, on);
    shared_.set(speakerOutKey, on);
}

} // namespace q51
