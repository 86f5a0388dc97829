/*
 * Keeps the host's tempo, beat, time signature and play state from the latest capture and hands
 * them out through two callbacks, which report nothing until a capture found a positive tempo.
 */
#include "plugin/HostTime.h"

namespace q51
{

void HostTime::capture(juce::AudioPlayHead* playHead)
{
    // Cleared first, so a capture without a play head, position or tempo reports nothing instead
    // of older values.
    known_ = false;
    playing_ = false;
    if (playHead == nullptr) return;
    const auto position = playHead->getPosition();
    if (!position.hasValue()) return;
    const auto bpm = position->getBpm();
    // The negated comparison rejects a NaN tempo as well as zero or negative ones.
    if (!bpm.hasValue() || !(*bpm > 0.0)) return;
    known_ = true;
    tempo_ = *bpm;
    beat_ = position->getPpqPosition().orFallback(0.0);
    playing_ = position->getIsPlaying();
    const auto signature = position->getTimeSignature().orFallback(juce::AudioPlayHead::TimeSignature{});
    numerator_ = signature.numerator;
    denominator_ = signature.denominator;
}

host::MusicalContextBlock HostTime::musicalContextBlock()
{
    // Captures `this`, so the HostTime must outlive the block; it reads whatever the latest
    // capture stored, skips null pointers, and gives the next-beat offset and downbeat as 0.
    return [this](double* tempo, double* numerator, std::int64_t* denominator, double* beat,
                  std::int64_t* offsetToNextBeat, double* downbeat)
    {
        if (!known_) return false;
        if (tempo != nullptr) *tempo = tempo_;
        if (beat != nullptr) *beat = beat_;
        if (numerator != nullptr) *numerator = double(numerator_);
        if (denominator != nullptr) *denominator = denominator_;
        if (offsetToNextBeat != nullptr) *offsetToNextBeat = 0;
        if (downbeat != nullptr) *downbeat = 0.0;
        return true;
    };
}

host::TransportStateBlock HostTime::transportStateBlock()
{
    return
        [this](host::TransportStateFlags* flags, double* samplePosition, double* cycleStart, double* cycleEnd)
    {
        if (!known_) return false;
        if (flags != nullptr)
            *flags = playing_ ? host::TransportStateFlags::moving : host::TransportStateFlags::none;
        // Sample position and cycle are not tracked, so they are given as 0.
        if (samplePosition != nullptr) *samplePosition = 0.0;
        if (cycleStart != nullptr) *cycleStart = 0.0;
        if (cycleEnd != nullptr) *cycleEnd = 0.0;
        return true;
    };
}

} // namespace q51
