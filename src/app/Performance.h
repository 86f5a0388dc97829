#pragma once

#include <functional>
#include <set>
#include <string_view>
#include <vector>

#include "app/Observable.h"

namespace q51
{
class CurrentSound;
class MainThread;
class RecordedPatterns;
class SettingsSuite;
class StepSequence;
class SynthEngine;

// The player's hands on the panel: the keyboard's octave, hold, the notes held on the keyboard
// and over MIDI, tap tempo and the metronome. A note goes to the engine, then to the capture
// while the engine records and to step entry while the step editor is open. Main thread only.
class Performance
{
public:
    static constexpr std::string_view metronomeKey = "q51.metronome";

    // Told of each note that noteOn and noteOff have just put in the engine's event queue (`on`
    // false for a release); for measurements and end-to-end tests.
    using NoteQueued = std::function<void(int midi, bool on)>;

    // Reads the stored metronome setting. `noteQueued` is called when set; it must outlive this.
    Performance(SynthEngine& engine, MainThread& mainThread, SettingsSuite& standard, CurrentSound& sound,
                RecordedPatterns& recorded, StepSequence& sequence, const Observable& changes,
                const NoteQueued& noteQueued);

    int octave() const { return octave_; }
    bool holdOn() const { return holdOn_; }
    const std::set<int>& heldNotes() const { return heldNotes_; }
    const std::set<int>& midiHeldNotes() const { return midiHeldNotes_; }
    bool metronome() const { return metronome_; }

    void setOctave(int v) { publish(changes_, octave_, v); }
    void setMidiHeldNotes(std::set<int> v) { publish(changes_, midiHeldNotes_, std::move(v)); }
    // The arpeggiator on or off; off also empties the arpeggiator's and solo's held notes.
    void setArp(bool on);
    void setHoldOn(bool on); // then holdOnChanged()
    void holdOnChanged();
    void setMetronome(bool on); // then metronomeChanged()
    void metronomeChanged();

    void noteOn(int midi, float velocity);
    void noteOff(int midi);
    void releaseHeldNotes();

    // Sets the sequence tempo from the taps of the last three seconds.
    void tapTempo();
    static std::vector<double> tapIntervals(const std::vector<double>& taps);

private:
    SynthEngine& engine_;
    MainThread& main_;
    SettingsSuite& standard_;
    CurrentSound& sound_;
    RecordedPatterns& recorded_;
    StepSequence& sequence_;
    const Observable& changes_;
    const NoteQueued& noteQueued_;

    int octave_ = 0;
    bool holdOn_ = false;
    std::set<int> heldNotes_;
    std::set<int> midiHeldNotes_;
    bool metronome_ = false;
    std::vector<double> tapTimes_;
};

} // namespace q51
