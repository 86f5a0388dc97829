#pragma once

#include "app/MainThread.h"

namespace q51
{

// The panel's main thread on JUCE's message loop: posted tasks go through
// MessageManager::callAsync, timers are juce::Timers, the clock is JUCE's high-resolution counter.
// post() is safe from any thread; a task posted after the message loop has stopped is dropped.
class JuceMainThread final : public MainThread
{
public:
    void post(Task task) override;
    [[nodiscard]] std::unique_ptr<RepeatingTimer> startTimer(std::chrono::milliseconds interval,
                                                             Task tick) override;
    double now() const override;
};

} // namespace q51
