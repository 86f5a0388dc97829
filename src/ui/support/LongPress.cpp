/*
 * Times a held press. press starts a one-shot timer whose callback posts a task, and that task
 * fires onHold only if this object still exists, no later press has begun and drag or cancel has
 * not dropped the timer. Resetting timer_ is the one switch that turns a hold off, because
 * pending() reads it.
 */
#include "ui/support/LongPress.h"

#include "app/MainThread.h"

namespace q51
{

LongPress::LongPress(MainThread& main, std::chrono::milliseconds hold, std::function<void()> onHold,
                     float slop)
    : main_(main), hold_(hold), onHold_(std::move(onHold)), slop_(slop)
{
}

LongPress::~LongPress() = default;

void LongPress::press(juce::Point<float> at)
{
    pressAt_ = at;
    held_ = false;
    moved_ = false;
    const auto press = ++presses_;
    // The hold stays pending until the posted task runs: a cancel in between still stops it.
    timer_ = main_.startOneShot(hold_,
                                [this, press]
                                {
                                    main_.post(
                                        [weak = std::weak_ptr<LongPress*>(self_), press]
                                        {
                                            const auto self = weak.lock();
                                            if (self == nullptr) return;
                                            auto& gesture = **self;
                                            // After drag or cancel has reset timer_, pending() is
                                            // false, so a task already queued returns here.
                                            if (gesture.presses_ != press || !gesture.pending()) return;
                                            // The handle goes first: the action may run a loop of its own.
                                            gesture.timer_.reset();
                                            gesture.held_ = true;
                                            if (gesture.onHold_) gesture.onHold_();
                                        });
                                });
}

void LongPress::drag(juce::Point<float> at)
{
    // Inside the slop the hold keeps timing. The first move beyond it marks moved and drops the
    // timer for this press, even if the pointer comes back.
    if (at.getDistanceFrom(pressAt_) <= slop_) return;
    moved_ = true;
    timer_.reset();
}

void LongPress::cancel()
{
    timer_.reset();
}

} // namespace q51
