#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/MainThread.h"
#include "app/Observable.h"
#include "app/PatternStore.h"
#include "core/SavedPattern.h"

namespace q51
{
class DeferredWriter;
class SettingsSuite;
class SynthEngine;
namespace OstrelPatternFile
{
struct Pattern;
}

// What laying a pattern into the first free slot came to.
struct PatternLaying
{
    enum class Outcome
    {
        laid,
        notAPattern, // the file is no Standard MIDI File
        smpteTime,   // a Standard MIDI File timed in SMPTE frames, not beats: no pattern either
        noNotes,
        slotsFull,
    };
    Outcome outcome = Outcome::notAPattern;
    int slot = -1; // where it was laid

    // "P1"…"P8" once laid, else none.
    std::optional<std::string> slotName() const;
};

// The recorded patterns the engine loops: the pattern store, its current slot handed to the
// engine, notes played while the engine records captured into it, and the pattern timer that
// shows the engine's step and moves a linked part on to its next filled slot. A captured note
// costs no file work here: the store's save hands a copy to the writer thread.
// Main thread only; a timer tick posted after the patterns are gone does nothing.
class RecordedPatterns
{
public:
    static constexpr int part = 0; // every caller works on part 0 of the pattern store

    // A captured note still held: its step and note-on time (MainThread::now()).
    struct CaptureHeld
    {
        int step = 0;
        double att = 0.0;
    };

    // Loads the store; its changes are passed on to `changes`. Its saves go to `writer`.
    RecordedPatterns(SynthEngine& engine, MainThread& mainThread, SettingsSuite& standard,
                     const Observable& changes, DeferredWriter& writer, PatternStore::Failed failed,
                     const WriteFaults* faults = nullptr);

    PatternStore& store() { return store_; }
    const PatternStore& store() const { return store_; }
    int displayStep() const { return displayStep_; }
    bool displayRunning() const { return displayRunning_; }
    const std::map<int, CaptureHeld>& captureHeld() const { return captureHeld_; }
    bool timerRunning() const { return timer_ != nullptr; }

    // Fills an empty store from the memories' sequences, one slot each, one bar long.
    void seedFrom(std::span<const std::optional<SavedPattern>> memories);
    // Lays `pattern` into the first empty slot, transposed by `transpose` semitones (keys clamped
    // to 0…127, bars to 1…8), stores it, makes the slot current and hands it to the engine. With
    // no notes or no empty slot the store is left as it is. Takes in what other instances stored
    // first, so the slot it picks is free on disk too.
    PatternLaying lay(const OstrelPatternFile::Pattern& pattern, int transpose);

    void pushToEngine();
    void startTimer();
    void timerTick();

    // A note played or released while the engine records: its event at the quantized step, then
    // its length once held for two steps or more.
    void captureNoteOn(int midi, float velocity);
    void captureNoteOff(int midi);

private:
    SynthEngine& engine_;
    MainThread& main_;
    const Observable& changes_;

    PatternStore store_;
    Observable::Subscription storeRelay_;
    std::unique_ptr<RepeatingTimer> timer_;
    std::int64_t lastCycle_ = 0;
    bool prestaged_ = false;
    std::map<int, CaptureHeld> captureHeld_;
    int displayStep_ = -1;
    bool displayRunning_ = false;

    // Work handed to the main thread checks this, as a weak reference to these patterns.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// The capture's step for a position: the nearest step once 70 % of a step has passed, wrapping
// at `count`; 0 for an empty pattern or a step length that is not positive.
int quantizedStepIndex(int count, double position, double stepLength);

} // namespace q51
