#pragma once

#include <functional>

#include <juce_events/juce_events.h>

namespace q51
{

// A value that glides to each new target with an ease-out curve, over 0.1 s unless told otherwise
// (the front panel's lever and step cap; the library's fold chevrons take 0.15 s). It moves only
// while its owner is on screen; otherwise it jumps.
// Main thread only.
class EaseOut final : private juce::Timer
{
public:
    static constexpr double duration = 0.1; // seconds

    explicit EaseOut(std::function<void()> repaint, double seconds = duration)
        : repaint_(std::move(repaint)), seconds_(seconds)
    {
    }

    // The value to draw for `target`: a change of target starts a glide from the value shown.
    double follow(double target, bool animate)
    {
        if (!started_ || !animate)
        {
            started_ = true;
            from_ = shown_ = target_ = target;
            stopTimer();
            return target;
        }
        if (target != target_)
        {
            from_ = shown_;
            target_ = target;
            startMs_ = juce::Time::getMillisecondCounterHiRes();
            startTimerHz(60);
        }
        return shown_;
    }

    // Jumps to `target` at once.
    void snap(double target)
    {
        started_ = true;
        from_ = shown_ = target_ = target;
        stopTimer();
    }

    bool moving() const { return isTimerRunning(); }

private:
    void timerCallback() override
    {
        const double t = (juce::Time::getMillisecondCounterHiRes() - startMs_) / (seconds_ * 1000.0);
        if (t >= 1.0)
        {
            shown_ = target_;
            stopTimer();
        }
        else
        {
            const double eased = 1.0 - (1.0 - t) * (1.0 - t);
            shown_ = from_ + (target_ - from_) * eased;
        }
        if (repaint_) repaint_();
    }

    std::function<void()> repaint_;
    double seconds_;
    bool started_ = false;
    double from_ = 0, shown_ = 0, target_ = 0;
    double startMs_ = 0;
};

} // namespace q51
