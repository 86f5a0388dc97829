#pragma once

#include <cstdint>

#include <juce_audio_processors/juce_audio_processors.h>

#include "unit/HostTimeCallbacks.h"

namespace q51
{

// The host's play head as the unit's musical-context and transport callbacks. The processor takes
// a snapshot at the top of each block and moves it on between the slices of a long block; the
// callbacks answer from the snapshot. Render thread only (the callbacks are asked there too).
class HostTime
{
public:
    void capture(juce::AudioPlayHead* playHead);
    // Inline: called after every slice, and with no tempo from the host it does nothing.
    void advance(std::uint32_t frames, double sampleRate)
    {
        if (known_ && playing_ && sampleRate > 0.0) beat_ += double(frames) / sampleRate * tempo_ / 60.0;
    }

    // Both hold this object by reference; it must outlive the unit that keeps them.
    host::MusicalContextBlock musicalContextBlock();
    host::TransportStateBlock transportStateBlock();

private:
    bool known_ = false; // the host gave a tempo for this block
    double tempo_ = 120.0;
    double beat_ = 0.0;
    bool playing_ = false;
    int numerator_ = 4;
    int denominator_ = 4;
};

} // namespace q51
