#pragma once

#include <functional>
#include <memory>

#include <juce_events/juce_events.h>

#include "app/Observable.h"

namespace q51
{

// A view root's one subscription to a model's changes. A burst of broadcasts in one message-loop
// turn becomes one call of `onChange` on a later turn, so a drag that publishes many times
// repaints once. Before that call, the keys (and other input) waiting on the display are handed on,
// so a key pressed meanwhile reaches the engine before the layout or repaint the change sets off.
// Main thread only; destroying the relay cancels a pending call.
class ChangeRelay final : private juce::AsyncUpdater
{
public:
    ChangeRelay(Observable& model, std::function<void()> onChange);
    ~ChangeRelay() override;

    // Runs a pending call now (tests, and views that must be current before they paint); hands
    // on no input.
    void flush();

private:
    void handleAsyncUpdate() override;

    std::function<void()> onChange_;
    Observable::Subscription subscription_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true); // the input may remove this relay
};

} // namespace q51
