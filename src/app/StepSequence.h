#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "app/Observable.h"
#include "core/SavedPattern.h"

namespace q51
{
class CurrentSound;
class PanelOverlays;
class SettingsSuite;

// The patch's step sequence as the panel edits it: the selected step, the playhead and sounding
// note the views show, step entry, and the eight pattern memories (stored as "q51.patterns") that
// keep a sequence with its tempo and gate. Main thread only.
class StepSequence
{
public:
    static constexpr std::string_view patternsKey = "q51.patterns";
    static constexpr int memoryCount = 8;
    using Memories = std::array<std::optional<SavedPattern>, memoryCount>;

    StepSequence(CurrentSound& sound, PanelOverlays& overlays, SettingsSuite& shared,
                 const Observable& changes);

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
    const Observable& changes_;

    Memories memories_{};
    int selectedStep_ = 0;
    int playhead_ = -1;
    int soundingNote_ = -1;
};

} // namespace q51
