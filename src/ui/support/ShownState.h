#pragma once

#include <cstdint>
#include <optional>

#include <juce_gui_basics/juce_gui_basics.h>

namespace q51
{

// A view drawn from the model's state that can say, as one number, what it shows now (folded from
// the values it draws from). A panel following a change of the model repaints only the views whose
// number changed, not itself whole: a fader's move then repaints that fader. Main thread only.
class ShowsState
{
public:
    virtual ~ShowsState() = default;
    // What the view shows now; equal numbers draw the same picture.
    virtual std::uint64_t shownState() const = 0;

    // True when what it shows changed since the last call (and at the first).
    bool takeShownChange()
    {
        const auto now = shownState();
        const bool changed = !last_ || *last_ != now;
        last_ = now;
        return changed;
    }

private:
    std::optional<std::uint64_t> last_;
};

// Folds a value into a shown state.
constexpr std::uint64_t foldShown(std::uint64_t seed, std::uint64_t value)
{
    return (seed ^ value) * 0x100000001b3ull + 0x9e3779b97f4a7c15ull;
}

// Repaints each view under `root` (itself excluded) whose shown state changed; views that show
// no state of the model are left alone.
void repaintChangedViews(juce::Component& root);

} // namespace q51
