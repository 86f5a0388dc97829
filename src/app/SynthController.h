#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/MainThread.h"
#include "app/Observable.h"
#include "app/PatternStore.h"
#include "core/Patch.h"
#include "core/SavedPattern.h"
#include "core/ScaleType.h"

namespace q51
{
class SettingsSuite;
class SynthEngine;
class WorkerPool;

// What the controller runs on: the main thread (tasks, timers, clock), a worker pool for the cloud
// exchange, and the two settings suites (the group's shared one and this program's standard one).
// All must outlive the controller, and the pool must finish its tasks before the main thread goes.
struct ControllerServices
{
    MainThread& mainThread;
    WorkerPool& workers;
    SettingsSuite& shared;
    SettingsSuite& standard;
};

// The services of this process: the given main thread and pool with the unit's shared and
// standard suites (the ones its patch mirror reads).
ControllerServices controllerServices(MainThread& mainThread, WorkerPool& workers);

// The model behind every panel: the current patch, the library, the pattern memories and
// recorded patterns, and the keyboard, hold and key state; it drives the engine by direct calls.
// Views read its fields, subscribe to `changes` and change it through its setters and operations.
// Threads: main thread only (cloud work runs on the worker pool and reports back through the
// main thread). The engine is shared with the unit that owns it.
class SynthController
{
public:
    // The completion of a cloud request: one status text, called exactly once.
    using Completion = std::function<void(std::string)>;

    struct CaptureHeld
    {
        int step = 0;
        double att = 0.0; // note-on time, MainThread::now()
    };

    static constexpr std::string_view currentKey = "q51.current";
    static constexpr std::string_view libraryKey = "q51.lib";
    static constexpr std::string_view patternsKey = "q51.patterns";
    static constexpr std::string_view volumeKey = "q51.volume";
    static constexpr std::string_view speakerOutKey = "q51.speakerOut";
    static constexpr std::string_view keyRootKey = "q51.keyRoot";
    static constexpr std::string_view keyScaleKey = "q51.keyScale";
    static constexpr std::string_view metronomeKey = "q51.metronome";
    static constexpr std::string_view cloudDirKey = "q51.cloudDir"; // standard suite; $Q51_CLOUD_DIR wins
    static constexpr int memoryCount = 8;
    static constexpr int part = 0; // every caller works on part 0 of the pattern store

    // Loads the stored state and sets the engine up; see the start-up order in the .cpp.
    SynthController(std::shared_ptr<SynthEngine> engine, bool isPlugin, const ControllerServices& services);
    ~SynthController();
    SynthController(const SynthController&) = delete;
    SynthController& operator=(const SynthController&) = delete;

    // Sent after any observed field changed, the pattern store's changes included.
    Observable changes;

    // ---- Observed fields ------------------------------------------------------------------------
    SynthEngine& engine() const { return *engine_; }
    const std::shared_ptr<SynthEngine>& sharedEngine() const { return engine_; }
    bool isPlugin() const { return isPlugin_; }
    const Patch& patch() const { return patch_; }
    int octave() const { return octave_; }
    int keyRoot() const { return keyRoot_; }
    const std::optional<std::string>& keyScaleName() const { return keyScaleName_; }
    bool holdOn() const { return holdOn_; }
    const std::set<int>& heldNotes() const { return heldNotes_; }
    const std::set<int>& midiHeldNotes() const { return midiHeldNotes_; }
    const std::vector<Patch>& userLibrary() const { return userLibrary_; }
    bool isEdited() const { return isEdited_; }
    double masterVolume() const { return masterVolume_; }
    bool showManual() const { return showManual_; }
    bool speakerOut() const { return speakerOut_; }
    bool showSheet() const { return showSheet_; }
    bool showLibrary() const { return showLibrary_; }
    bool showSave() const { return showSave_; }
    const std::string& saveName() const { return saveName_; }
    bool showSplice() const { return showSplice_; }
    bool patternExpanded() const { return patternExpanded_; }
    bool showPatternEditor() const { return showPatternEditor_; }
    int seqSelectedStep() const { return seqSelectedStep_; }
    int seqPlayhead() const { return seqPlayhead_; }
    int seqSoundingNote() const { return seqSoundingNote_; }
    const std::array<std::optional<SavedPattern>, memoryCount>& patternSlots() const { return patternSlots_; }
    PatternStore& patterns() { return *patterns_; }
    const PatternStore& patterns() const { return *patterns_; }
    int patDisplayStep() const { return patDisplayStep_; }
    bool patDisplayRunning() const { return patDisplayRunning_; }
    bool metronome() const { return metronome_; }
    const std::optional<std::string>& loadedSampleName() const { return loadedSampleName_; }
    const std::map<int, CaptureHeld>& patCaptureHeld() const { return patCaptureHeld_; }
    bool patternTimerRunning() const { return patTimer_ != nullptr; }

    // ---- Plain writes of observed fields (views' bindings) --------------------------------------
    void setOctave(int v) { publish(octave_, v); }
    void setMidiHeldNotes(std::set<int> v) { publish(midiHeldNotes_, std::move(v)); }
    void setEdited(bool v) { publish(isEdited_, v); }
    void setShowManual(bool v) { publish(showManual_, v); }
    void setShowSheet(bool v) { publish(showSheet_, v); }
    void setShowLibrary(bool v) { publish(showLibrary_, v); }
    void setShowSave(bool v) { publish(showSave_, v); }
    void setSaveName(std::string v) { publish(saveName_, std::move(v)); }
    void setShowSplice(bool v) { publish(showSplice_, v); }
    void setPatternExpanded(bool v) { publish(patternExpanded_, v); }
    void setShowPatternEditor(bool v) { publish(showPatternEditor_, v); }
    void setSeqSelectedStep(int v) { publish(seqSelectedStep_, v); }
    void setSeqPlayhead(int v) { publish(seqPlayhead_, v); }
    void setSeqSoundingNote(int v) { publish(seqSoundingNote_, v); }

    // ---- Writes followed by their operation --------------------------------------------------
    void setPatch(Patch patch);                            // applies it and syncs the sample voice
    void setKeyRoot(int root);                             // stored as "q51.keyRoot"
    void setKeyScaleName(std::optional<std::string> name); // then keyScaleNameChanged()
    void setHoldOn(bool on);                               // then holdOnChanged()
    void setMasterVolume(double volume);                   // then masterVolumeChanged()
    void setSpeakerOut(bool on);                           // stored as "q51.speakerOut"
    void setMetronome(bool on);                            // then metronomeChanged()

    void keyScaleNameChanged();
    void holdOnChanged();
    void masterVolumeChanged();
    void metronomeChanged();

    // ---- Stored records --------------------------------------------------------------------------
    void persistCurrentPatch(); // "q51.current", then the cross-process notification
    void persistLibrary();      // "q51.lib"

    // ---- Sound and key ----------------------------------------------------------------------------
    void setParam(std::string_view key, double value);
    void syncSampleVoice();
    void releaseHeldNotes();
    void stepSound(int delta);
    std::string keyLabel() const;
    static std::string shortScaleName(std::string_view name);
    std::optional<std::pair<int, ScaleType>> currentScale() const;

    // ---- Keyboard, capture and patterns ------------------------------------------------------
    void noteOn(int midi, float velocity);
    void noteOff(int midi);
    // For measurements and end-to-end tests only: told of each note that noteOn and noteOff have
    // just put in the engine's event queue (`on` false for a release).
    std::function<void(int midi, bool on)> onNoteQueued;
    void tapTempo();
    static std::vector<double> tapIntervals(const std::vector<double>& taps);
    void pushPatternToEngine();
    void startPatternTimer();
    void patternTimerTick();
    void recallPatternSlot(int index);
    void storePatternSlot(int index);
    void setStep(int index, std::optional<int> note);
    void tapStep(int index);

    // ---- Library and preset files ------------------------------------------------------------------
    void saveCurrentPatch();
    void loadPatch(const Patch& patch);
    void deletePatch(const std::string& name);
    void importPresetFolder();
    void mergeImportedPatches(const std::vector<Patch>& patches);

    // ---- Cloud exchange ---------------------------------------------------------------------------
    void fileToICloud(const Patch& patch, Completion completion);
    void sendAllToICloud(Completion completion);
    void importFromICloudAsync();
    // The container named by $Q51_CLOUD_DIR or the standard setting "q51.cloudDir"; none = no cloud.
    std::optional<std::string> cloudContainerSetting() const;

private:
    template <class T> void publish(T& field, T value)
    {
        field = std::move(value);
        changes.sendChange();
    }
    template <class T> void publishIfChanged(T& field, T value)
    {
        if (field != value) publish(field, std::move(value));
    }

    void loadStoredState();
    void seedPatternStore();
    void writeICloudPatchSilently(const Patch& entry);
    bool nameTaken(const std::string& name) const;
    std::vector<PatternEvent>& currentSlotEvents();
    void applyAndSync();

    std::shared_ptr<SynthEngine> engine_;
    bool isPlugin_;
    MainThread& main_;
    WorkerPool& workers_;
    SettingsSuite& defaults_; // the shared suite
    SettingsSuite& standard_;

    Patch patch_;
    int octave_ = 0;
    int keyRoot_ = 0;
    std::optional<std::string> keyScaleName_;
    bool holdOn_ = false;
    std::set<int> heldNotes_;
    std::set<int> midiHeldNotes_;
    std::vector<Patch> userLibrary_;
    bool isEdited_ = false;
    double masterVolume_ = 1.0;
    bool showManual_ = false;
    bool speakerOut_ = false;
    bool showSheet_ = false;
    bool showLibrary_ = false;
    bool showSave_ = false;
    std::string saveName_;
    bool showSplice_ = false;
    bool patternExpanded_ = false;
    bool showPatternEditor_ = false;
    int seqSelectedStep_ = 0;
    int seqPlayhead_ = -1;
    int seqSoundingNote_ = -1;
    std::array<std::optional<SavedPattern>, memoryCount> patternSlots_{};
    std::unique_ptr<PatternStore> patterns_;
    Observable::Subscription patternSink_;
    std::unique_ptr<RepeatingTimer> patTimer_;
    std::int64_t patLastCycle_ = 0;
    bool patPrestaged_ = false;
    std::map<int, CaptureHeld> patCaptureHeld_;
    int patDisplayStep_ = -1;
    bool patDisplayRunning_ = false;
    bool metronome_ = false;
    std::optional<std::string> loadedSampleName_;
    std::vector<double> tapTimes_;

    // Work handed to the main thread checks this, as a weak reference to the controller.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// The capture's step for a position: the nearest step once 70 % of a step has passed, wrapping
// at `count`; 0 for an empty pattern or a step length that is not positive.
int quantizedStepIndex(int count, double position, double stepLength);

// Key names by pitch class, sharps written with U+266F.
const std::array<std::string_view, 12>& keyRootNames();

} // namespace q51
