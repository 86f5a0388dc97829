#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string_view>

#include "app/Observable.h"
#include "app/PatternMemories.h"
#include "core/SavedPattern.h"

namespace q51
{
class CurrentSound;
class DeferredWriter;
class PanelOverlays;
class SettingsSuite;

// The patch's step sequence as the panel edits it: the selected step, the playhead and sounding
// note the views show, step entry, and the eight pattern memories (stored as "q51.patterns") that
// keep a sequence with its tempo and gate.
//
// A store lands at once on `writer`'s thread, merged memory by memory with what other instances
// stored, under the records' lock: a memory stored here since the last write takes its value, one
// stored elsewhere keeps theirs, one stored on both sides keeps the later store. The memories in
// memory stay as they are. A failed write goes to the writer's failure report and is tried again
// with the next store.
// Main thread only; `writer` and `shared` must outlive it.
class StepSequence
{
public:
    static constexpr std::string_view patternsKey = memories::patternsKey;
    static constexpr int memoryCount = memories::count;
    using Memories = memories::Memories;

    StepSequence(CurrentSound& sound, PanelOverlays& overlays, SettingsSuite& shared, DeferredWriter& writer,
                 const Observable& changes);
    ~StepSequence();

    const Memories& memories() const { return memories_; }
    int selectedStep() const { return selectedStep_; }
    int playhead() const { return playhead_; }
    int soundingNote() const { return soundingNote_; }

    void setSelectedStep(int v) { publish(changes_, selectedStep_, v); }
    void setPlayhead(int v) { publish(changes_, playhead_, v); }
    void setSoundingNote(int v) { publish(changes_, soundingNote_, v); }

    // The stored memories, when they read as exactly eight.
    void loadStored();
    void recall(int index);
    void store(int index);

    // A note (none: a rest) at a step, padding the sequence with rests up to it.
    void setStep(int index, std::optional<int> note);
    // Selects a step; tapping the selected one clears it.
    void tapStep(int index);
    // A played note while the step editor is open: written at the selected step, which moves on.
    void enterNote(int midi);

private:
    CurrentSound& sound_;
    PanelOverlays& overlays_;
    SettingsSuite& shared_;
    DeferredWriter& writer_;
    const Observable& changes_;

    Memories memories_{};
    memories::Times times_{}; // when each memory was stored
    int selectedStep_ = 0;
    int playhead_ = -1;
    int soundingNote_ = -1;

    struct Stored; // what the writes remember between them; behind its own mutex
    std::shared_ptr<Stored> stored_;
};

} // namespace q51
