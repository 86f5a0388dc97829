#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include "app/MainThread.h"

namespace q51
{

// Takes the key focus back a moment after the user finished editing text, so that typing keeps
// playing the keyboard. Each end of editing (re)starts the wait; `reclaim` runs once when it is
// over. Main thread only; the clock is the given main thread's.
class FocusReclaim
{
public:
    static constexpr std::chrono::milliseconds delay{200};

    FocusReclaim(MainThread& main, std::function<void()> reclaim) : main_(main), reclaim_(std::move(reclaim))
    {
    }

    void textEditingEnded()
    {
        timer_ = main_.startOneShot(delay,
                                    [this]
                                    {
                                        // The handle goes first, so pending() says no; the action may
                                        // end this object, so it is a copy.
                                        const auto reclaim = reclaim_;
                                        timer_.reset();
                                        if (reclaim) reclaim();
                                    });
    }

    bool pending() const { return timer_ != nullptr; }
    void cancel() { timer_.reset(); }

private:
    MainThread& main_;
    std::function<void()> reclaim_;
    std::unique_ptr<RepeatingTimer> timer_;
};

} // namespace q51
