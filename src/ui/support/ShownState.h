#pragma once

#include <optional>
#include <utility>

#include <juce_gui_basics/juce_gui_basics.h>

namespace q51
{

// A view drawn from the model's state that can tell when what it shows of it changed. A panel
// following a change of the model repaints only the views that say so, not itself whole: a fader's
// move then repaints that fader. What a view changes itself (its size, a drag in progress, a glide)
// it repaints itself. Main thread only.
class ShowsState
{
public:
    virtual ~ShowsState() = default;
    // True when what it shows changed since the last call (and at the first).
    virtual bool takeShownChange() = 0;
};

// A view whose paint takes every value of the model it draws from one value, `Shown`, that shown()
// makes in one place: the paint draws from shown() and reads the model nowhere else, and the change
// is told by comparing that value whole (==, defaulted), so a value the paint reads cannot be left
// out of the check. `Shown` may hold a value as the paint takes it (a readout's text rather than
// the setting, where nearby settings print alike), so that a change drawing the same picture
// repaints nothing.
template <typename Shown> class ShowsModel : public ShowsState
{
public:
    // What the view shows of the model now.
    virtual Shown shown() const = 0;

    bool takeShownChange() final
    {
        Shown now = shown();
        const bool changed = !last_ || !(*last_ == now);
        last_ = std::move(now);
        return changed;
    }

private:
    std::optional<Shown> last_;
};

// Repaints each view under `root` (itself excluded) whose shown state changed; views that show
// no state of the model are left alone.
void repaintChangedViews(juce::Component& root);

} // namespace q51
