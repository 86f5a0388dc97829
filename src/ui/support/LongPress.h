#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/support/PanelGestures.h"

namespace q51
{
class MainThread;
class RepeatingTimer;

// A press held still: once the press has lasted `hold` without moving more than `slop` points,
// `onHold` runs, once. It runs from a task posted after the timer stopped, so it may run a loop of
// its own (a menu) and may outlive the press. Timed on the panel's main thread, so tests drive it
// with their clock. Its owner forwards its presses. Main thread.
class LongPress
{
public:
    LongPress(MainThread& main, std::chrono::milliseconds hold, std::function<void()> onHold,
              float slop = tapSlop);
    ~LongPress();
    LongPress(const LongPress&) = delete;
    LongPress& operator=(const LongPress&) = delete;

    // A press begins at `at`: the timing starts afresh.
    void press(juce::Point<float> at);
    // The press is at `at` now; beyond the slop it is a drag and the hold is off.
    void drag(juce::Point<float> at);
    // The press ended (or another gesture took it): the hold is off.
    void cancel();

    // The hold is being timed.
    bool pending() const { return timer_ != nullptr; }
    // The hold fired in this press.
    bool held() const { return held_; }
    // This press moved beyond the slop.
    bool moved() const { return moved_; }

private:
    MainThread& main_;
    std::chrono::milliseconds hold_;
    std::function<void()> onHold_;
    float slop_;
    juce::Point<float> pressAt_;
    std::unique_ptr<RepeatingTimer> timer_;
    bool held_ = false;
    bool moved_ = false;
    unsigned presses_ = 0; // a task posted for an earlier press finds a later count and does nothing
    // Posted tasks hold a weak reference: they do nothing once this object is gone.
    std::shared_ptr<LongPress*> self_ = std::make_shared<LongPress*>(this);
};

} // namespace q51
