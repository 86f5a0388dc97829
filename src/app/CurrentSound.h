#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/Observable.h"
#include "core/Patch.h"
#include "platform/WriteFailure.h"

namespace q51
{
class SettingsSuite;
class SynthEngine;

// The sound on the panel: the current patch and whether it was edited since it was loaded or
// saved, the sample its voice has loaded, the master volume and the speaker output. Every change
// of the patch goes to the engine and the sample voice, or, once sendTo() named one, to the unit
// that owns the engine (which then holds what the panel plays and stages the sample itself);
// edits are stored as "q51.current". Main thread only.
class CurrentSound
{
public:
    static constexpr std::string_view currentKey = "q51.current";
    static constexpr std::string_view volumeKey = "q51.volume";
    static constexpr std::string_view speakerOutKey = "q51.speakerOut";

    // Takes a whole patch to where it sounds, patch and sample voice both.
    using Send = std::function<void(const Patch&)>;

    // How each store of "q51.current" went (WriteFailure::none: stored); on the suite's writer
    // thread.
    using Stored = std::function<void(WriteFailure)>;

    CurrentSound(SynthEngine& engine, SettingsSuite& shared, const Observable& changes, Stored stored = {});

    // From now on every change of the patch goes to `send` instead of the engine.
    void sendTo(Send send) { send_ = std::move(send); }

    const Patch& patch() const { return patch_; }
    bool isEdited() const { return isEdited_; }
    double masterVolume() const { return masterVolume_; }
    bool speakerOut() const { return speakerOut_; }
    const std::optional<std::string>& loadedSampleName() const { return loadedSampleName_; }

    // The stored patch, when there is one.
    void loadStored();
    // The stored volume, when there is one, held to 0…2 and stored back; the engine takes the
    // volume either way.
    void loadStoredVolume();

    void setEdited(bool v) { publish(changes_, isEdited_, v); }
    void setPatch(Patch patch);
    // Shows `patch`, which already sounds (the unit applied it): nothing is sent.
    void adopt(Patch patch);
    // Changes the patch in place with `change(patch)`, tells the listeners, then the engine.
    template <class Change> void edit(Change&& change)
    {
        change(patch_);
        changes_.sendChange();
        applyToEngine();
    }
    // Marks the patch edited and stores it: what closes every edit made on the panel.
    void commitEdit();
    void setParam(std::string_view key, double value);

    void applyToEngine(); // the patch, then the sample voice
    void syncSampleVoice();
    void persistCurrentPatch(); // "q51.current", then the cross-process notification

    void setMasterVolume(double volume);
    void masterVolumeChanged();
    void setSpeakerOut(bool on); // stored as "q51.speakerOut"

private:
    void volumeToEngine();

    SynthEngine& engine_;
    SettingsSuite& shared_;
    const Observable& changes_;
    const Stored stored_;
    Send send_;

    Patch patch_;
    bool isEdited_ = false;
    double masterVolume_ = 1.0;
    bool speakerOut_ = false;
    std::optional<std::string> loadedSampleName_;
};

} // namespace q51
