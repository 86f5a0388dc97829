#include "ui/support/JuceMainThread.h"

#include <juce_events/juce_events.h>

namespace q51
{
namespace
{

class MessageLoopTimer final : public RepeatingTimer, private juce::Timer
{
public:
    MessageLoopTimer(std::chrono::milliseconds interval, MainThread::Task tick)
        : tick_(std::make_shared<MainThread::Task>(std::move(tick)))
    {
        startTimer(static_cast<int>(std::max<std::chrono::milliseconds::rep>(1, interval.count())));
    }
    ~MessageLoopTimer() override { stopTimer(); }

private:
    // The tick may destroy this timer's handle (a one-shot stops itself): it runs from a copy of the
    // pointer, so the function outlives the timer until it returns.
    void timerCallback() override
    {
        const auto tick = tick_;
        (*tick)();
    }

    std::shared_ptr<MainThread::Task> tick_;
};

} // namespace

void JuceMainThread::post(Task task)
{
    juce::MessageManager::callAsync([task = std::move(task)] { task(); });
}

std::unique_ptr<RepeatingTimer> JuceMainThread::startTimer(std::chrono::milliseconds interval, Task tick)
{
    return std::make_unique<MessageLoopTimer>(interval, std::move(tick));
}

double JuceMainThread::now() const
{
    return juce::Time::getMillisecondCounterHiRes() * 0.001;
}

} // namespace q51
