#pragma once

#include <functional>

#include <juce_events/juce_events.h>

#include "app/Observable.h"

namespace q51
{

// A view root's one subscription to a model's changes. A burst of broadcasts in one message-loop
// turn becomes one call of `onChange` on a later turn, so a drag that publishes many times
// repaints once. Main thread only; destroying the relay cancels a pending call.
class ChangeRelay final : private juce::AsyncUpdater
{
public:
    ChangeRelay(Observable& model, std::function<void()> onChange);
    ~ChangeRelay() override;

    // Runs a pending call now (tests, and views that must be current before they paint).
    void flush() { handleUpdateNowIfNeeded(); }

private:
    void handleAsyncUpdate() override;

    std::function<void()> onChange_;
    Observable::Subscription subscription_;
};

} // namespace q51
