#pragma once

#include <juce_events/juce_events.h>

namespace juce
{
// JUCE's own step of its message loop (defined with the loop, declared in no header): dispatches
// what is pending on the system queue; false when there was nothing.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

namespace q51
{

// Runs JUCE's message loop on the calling (message) thread for about `milliseconds`: posted calls,
// async updates and timers fire. What MessageManager::runDispatchLoopUntil does, which exists only
// where modal loops are permitted, and the plugin's JUCE, the one everything links, permits none.
inline void runMessageLoopFor(int milliseconds)
{
    const auto end = juce::Time::currentTimeMillis() + milliseconds;
    for (;;)
    {
        if (!juce::dispatchNextMessageOnSystemQueue(true)) juce::Thread::sleep(1);
        if (juce::Time::currentTimeMillis() >= end) break;
    }
}

} // namespace q51
