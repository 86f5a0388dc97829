#pragma once

#include <array>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/CloudExchange.h"
#include "app/CurrentSound.h"
#include "app/MainThread.h"
#include "app/Observable.h"
#include "app/PanelOverlays.h"
#include "app/PatchLibrary.h"
#include "app/PatternStore.h"
#include "app/Performance.h"
#include "app/PlayingKey.h"
#include "app/RecordedPatterns.h"
#include "app/StepSequence.h"
#include "app/StorageNotices.h"
#include "core/Patch.h"
#include "core/SavedPattern.h"
#include "core/ScaleType.h"
#include "platform/DeferredWriter.h"

namespace q51
{
class SettingsSuite;
class SynthEngine;
class WorkerPool;
class WriteFaults;

// What the controller runs on: the main thread (tasks, timers, clock), a worker pool for the cloud
// exchange and the preset folder's read at start, and the two settings suites (the group's shared one and
// this program's standard one). All must outlive the controller, and the pool must finish its tasks before
// the main thread goes.
struct ControllerServices
{
    MainThread& mainThread;
    WorkerPool& workers;
    SettingsSuite& shared;
    SettingsSuite& standard;
    // How long the writers gather a run of changes (played notes, imports) before writing it.
    std::chrono::milliseconds writeDelay = DeferredWriter::defaultDelay;
    // A test's faults for this controller's file writes (patterns, preset and cloud files): none
    // in production. It must outlive the controller and the pool's tasks.
    const WriteFaults* writeFaults = nullptr;
};

// The services of this process: the given main thread and pool with the unit's shared and
// standard suites (the ones its patch mirror reads).
ControllerServices controllerServices(MainThread& mainThread, WorkerPool& workers);

// The model behind every panel, one face over the parts that hold it: the current sound, the key,
// the library, the panel's overlays, the step sequence and its memories, the recorded patterns,
// the player's performance state and the cloud exchange. Each part owns its state; they all tell
// the one `changes`. Views read the fields, subscribe to `changes` and change it through the
// setters and operations here.
// Threads: main thread only (cloud work and the preset folder's read run on the worker pool and
// report back through the main thread). The recorded patterns, "q51.lib" and the preset files are written on
// two writer threads of the controller's own, a moment after the change (a run of changes once); the
// controller's end waits for them, so what was played lands at exit too. A write that fails
// comes back as the storage notice. The engine is shared with the unit that owns it.
class SynthController
{
public:
    using Completion = CloudExchange::Completion;
    using CaptureHeld = RecordedPatterns::CaptureHeld;

    static constexpr std::string_view currentKey = CurrentSound::currentKey;
    static constexpr std::string_view libraryKey = PatchLibrary::libraryKey;
    static constexpr std::string_view patternsKey = StepSequence::patternsKey;
    static constexpr std::string_view volumeKey = CurrentSound::volumeKey;
    static constexpr std::string_view speakerOutKey = CurrentSound::speakerOutKey;
    static constexpr std::string_view keyRootKey = PlayingKey::keyRootKey;
    static constexpr std::string_view keyScaleKey = PlayingKey::keyScaleKey;
    static constexpr std::string_view metronomeKey = Performance::metronomeKey;
    static constexpr int memoryCount = StepSequence::memoryCount;
    static constexpr int part = RecordedPatterns::part;

    // Loads the stored state and sets the engine up; see the start-up order in the .cpp.
    SynthController(std::shared_ptr<SynthEngine> engine, bool isPlugin, const ControllerServices& services);
    ~SynthController();
    SynthController(const SynthController&) = delete;
    SynthController& operator=(const SynthController&) = delete;

    // Both come before the parts (private, below), which hold on to them.
    // Sent after any observed field changed, the pattern store's changes included.
    Observable changes;
    // For measurements and end-to-end tests only: told of each note that noteOn and noteOff have
    // just put in the engine's event queue (`on` false for a release).
    Performance::NoteQueued onNoteQueued;

    // ---- Observed fields ------------------------------------------------------------------------
    SynthEngine& engine() const { return *engine_; }
    const std::shared_ptr<SynthEngine>& sharedEngine() const { return engine_; }
    bool isPlugin() const { return isPlugin_; }
    const Patch& patch() const { return sound_.patch(); }
    int octave() const { return performance_.octave(); }
    int keyRoot() const { return key_.keyRoot(); }
    const std::optional<std::string>& keyScaleName() const { return key_.keyScaleName(); }
    bool holdOn() const { return performance_.holdOn(); }
    const std::set<int>& heldNotes() const { return performance_.heldNotes(); }
    const std::set<int>& midiHeldNotes() const { return performance_.midiHeldNotes(); }
    const std::vector<Patch>& userLibrary() const { return library_.patches(); }
    bool isEdited() const { return sound_.isEdited(); }
    double masterVolume() const { return sound_.masterVolume(); }
    bool showManual() const { return overlays_.showManual(); }
    bool speakerOut() const { return sound_.speakerOut(); }
    bool showSheet() const { return overlays_.showSheet(); }
    bool showLibrary() const { return overlays_.showLibrary(); }
    bool showSave() const { return overlays_.showSave(); }
    const std::string& saveName() const { return overlays_.saveName(); }
    bool showSplice() const { return overlays_.showSplice(); }
    bool patternExpanded() const { return overlays_.patternExpanded(); }
    bool showPatternEditor() const { return overlays_.showPatternEditor(); }
    int seqSelectedStep() const { return sequence_.selectedStep(); }
    int seqPlayhead() const { return sequence_.playhead(); }
    int seqSoundingNote() const { return sequence_.soundingNote(); }
    const StepSequence::Memories& patternSlots() const { return sequence_.memories(); }
    PatternStore& patterns() { return recorded_.store(); }
    const PatternStore& patterns() const { return recorded_.store(); }
    int patDisplayStep() const { return recorded_.displayStep(); }
    bool patDisplayRunning() const { return recorded_.displayRunning(); }
    bool metronome() const { return performance_.metronome(); }
    const std::optional<std::string>& loadedSampleName() const { return sound_.loadedSampleName(); }
    const std::map<int, CaptureHeld>& patCaptureHeld() const { return recorded_.captureHeld(); }
    bool patternTimerRunning() const { return recorded_.timerRunning(); }

    // ---- Plain writes of observed fields (views' bindings) --------------------------------------
    void setOctave(int v) { performance_.setOctave(v); }
    void setMidiHeldNotes(std::set<int> v) { performance_.setMidiHeldNotes(std::move(v)); }
    void setEdited(bool v) { sound_.setEdited(v); }
    void setShowManual(bool v) { overlays_.setShowManual(v); }
    void setShowSheet(bool v) { overlays_.setShowSheet(v); }
    void setShowLibrary(bool v) { overlays_.setShowLibrary(v); }
    void setShowSave(bool v) { overlays_.setShowSave(v); }
    void setSaveName(std::string v) { overlays_.setSaveName(std::move(v)); }
    void setShowSplice(bool v) { overlays_.setShowSplice(v); }
    void setPatternExpanded(bool v) { overlays_.setPatternExpanded(v); }
    void setShowPatternEditor(bool v) { overlays_.setShowPatternEditor(v); }
    void setSeqSelectedStep(int v) { sequence_.setSelectedStep(v); }
    void setSeqPlayhead(int v) { sequence_.setPlayhead(v); }
    void setSeqSoundingNote(int v) { sequence_.setSoundingNote(v); }

    // ---- Writes followed by their operation --------------------------------------------------
    void setPatch(Patch patch) { sound_.setPatch(std::move(patch)); } // applies it, syncs the sample voice
    // Shows a patch that already sounds (the unit applied it); nothing is sent anywhere.
    void adoptPatch(Patch patch) { sound_.adopt(std::move(patch)); }
    // Every later change of the patch goes to `send` (the unit owning the engine) instead of the
    // engine itself, so one path carries it.
    void sendSoundTo(CurrentSound::Send send) { sound_.sendTo(std::move(send)); }
    void setKeyRoot(int root) { key_.setKeyRoot(root); } // stored as "q51.keyRoot"
    void setKeyScaleName(std::optional<std::string> name) { key_.setKeyScaleName(std::move(name)); }
    void setHoldOn(bool on) { performance_.setHoldOn(on); }
    void setArp(bool on) { performance_.setArp(on); } // off empties the arpeggiator's held notes
    void setMasterVolume(double volume) { sound_.setMasterVolume(volume); }
    void setSpeakerOut(bool on) { sound_.setSpeakerOut(on); } // stored as "q51.speakerOut"
    void setMetronome(bool on) { performance_.setMetronome(on); }

    void keyScaleNameChanged() { key_.keyScaleNameChanged(); }
    void holdOnChanged() { performance_.holdOnChanged(); }
    void masterVolumeChanged() { sound_.masterVolumeChanged(); }
    void metronomeChanged() { performance_.metronomeChanged(); }

    // ---- Storage ----------------------------------------------------------------------------------
    // Blocks until every write handed to the writers has landed (tests, and the end).
    void flushWrites();
    // The latest storage news not shown yet ("COULD NOT SAVE — DISK FULL"…); taking it clears it.
    const std::optional<std::string>& storageNotice() const { return notices_.pending(); }
    std::optional<std::string> takeStorageNotice() { return notices_.take(); }

    // ---- Stored records --------------------------------------------------------------------------
    void persistCurrentPatch() { sound_.persistCurrentPatch(); } // "q51.current", then the notification
    void persistLibrary() { library_.persist(); }                // "q51.lib"

    // ---- Sound and key ----------------------------------------------------------------------------
    void setParam(std::string_view key, double value) { sound_.setParam(key, value); }
    void syncSampleVoice() { sound_.syncSampleVoice(); }
    void releaseHeldNotes() { performance_.releaseHeldNotes(); }
    void stepSound(int delta) { library_.stepSound(delta); }
    std::string keyLabel() const { return key_.keyLabel(); }
    static std::string shortScaleName(std::string_view name) { return PlayingKey::shortScaleName(name); }
    std::optional<std::pair<int, ScaleType>> currentScale() const { return key_.currentScale(); }

    // ---- Keyboard, capture and patterns ------------------------------------------------------
    void noteOn(int midi, float velocity) { performance_.noteOn(midi, velocity); }
    void noteOff(int midi) { performance_.noteOff(midi); }
    void tapTempo() { performance_.tapTempo(); }
    static std::vector<double> tapIntervals(const std::vector<double>& taps)
    {
        return Performance::tapIntervals(taps);
    }
    void pushPatternToEngine() { recorded_.pushToEngine(); }
    // Lays a pattern read from a file into the first empty slot; see RecordedPatterns::lay.
    PatternLaying layPattern(const OstrelPatternFile::Pattern& pattern, int transpose)
    {
        return recorded_.lay(pattern, transpose);
    }
    // Called right after a record or play command is posted to the engine; no control of this
    // panel posts one (see EventKind::record), so only the tests start the timer.
    void startPatternTimer() { recorded_.startTimer(); }
    void patternTimerTick() { recorded_.timerTick(); }
    void recallPatternSlot(int index) { sequence_.recall(index); }
    void storePatternSlot(int index) { sequence_.store(index); }
    void setStep(int index, std::optional<int> note) { sequence_.setStep(index, note); }
    void tapStep(int index) { sequence_.tapStep(index); }

    // ---- Library and preset files ------------------------------------------------------------------
    void saveCurrentPatch() { library_.saveCurrentPatch(); }
    void loadPatch(const Patch& patch) { library_.loadPatch(patch); }
    void deletePatch(const std::string& name) { library_.deletePatch(name); }
    void mergeImportedPatches(const std::vector<Patch>& patches) { library_.mergeImportedPatches(patches); }

    // ---- Cloud exchange ---------------------------------------------------------------------------
    void fileToICloud(const Patch& patch, Completion completion)
    {
        cloud_.file(patch, std::move(completion));
    }
    void sendAllToICloud(Completion completion) { cloud_.sendAll(library_.patches(), std::move(completion)); }
    void importFromICloudAsync() { library_.importFromCloud(); }
    // The container named by $Q51_CLOUD_DIR; none = no cloud.
    std::optional<std::string> cloudContainerSetting() const { return cloud_.containerSetting(); }

private:
    std::shared_ptr<SynthEngine> engine_;
    bool isPlugin_;

    // The notices and the writers first: the parts hand them their writes, and a write that
    // fails goes to the notices.
    StorageNotices notices_;
    DeferredWriter records_;
    DeferredWriter presetFiles_;

    // The parts, each built on those before it.
    CurrentSound sound_;
    PlayingKey key_;
    PanelOverlays overlays_;
    CloudExchange cloud_;
    PatchLibrary library_;
    StepSequence sequence_;
    RecordedPatterns recorded_;
    Performance performance_;
};

} // namespace q51
