#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

#include <juce_audio_processors/juce_audio_processors.h>

#include "unit/HostParameter.h"

namespace q51
{

class RenderThread;

// One of the unit's parameters as JUCE shows it to a host: the unit's identifier, name, range and
// value strings; switches are stepped and named by their options. Every write reaches the engine
// once, through the unit's observer. On the message thread reads go through the unit's provider
// and writes are stored in the unit's patch at once. Anywhere else (the host's audio thread during
// automation, or a thread of its own) a write takes the unit's real-time entry and a read answers
// from this parameter's own atomic copy: nothing there locks or waits.
// Thread-safe: any method may be called from any thread.
class PluginParameter final : public juce::RangedAudioParameter
{
public:
    PluginParameter(host::Parameter& unitParameter, float defaultValue, const void* originator,
                    const RenderThread& renderThread);

    host::Parameter& unitParameter() const { return unit_; }

    // The unit moved this parameter itself (preset, state, shared patch): the value reads at once;
    // announce() tells the host. A change may cross the telling (a VST3 host hears it on the
    // plugin's message thread while its edits and states come from its own, and sets the told
    // value back on the plugin as it takes it in); the newer value is then played and told after
    // it, so what the host shows and the unit plays is never the older.
    void unitChangedValue(float plainValue);
    void announce();

    float getValue() const override;
    void setValue(float normalised) override;
    float getDefaultValue() const override;
    juce::String getText(float normalised, int maximumLength) const override;
    float getValueForText(const juce::String& text) const override;
    int getNumSteps() const override;
    bool isDiscrete() const override;
    bool isBoolean() const override { return false; }
    juce::StringArray getAllValueStrings() const override;
    const juce::NormalisableRange<float>& getNormalisableRange() const override { return range_; }

private:
    bool isSwitch() const { return !unit_.valueStrings().empty(); }
    // Plays a finite value, 0…1, and keeps it for reads; returns it as kept (switches snapped).
    float store(float normalised);
    // Counts a change of the value, unless it is the host taking in what this thread tells it.
    void noteChange(float normalised);
    // True where the host may be rendering: the thread that last rendered, or any thread but the
    // message thread (a host may automate before its first block or from a thread of its own).
    bool onRealtimeSide() const;

    host::Parameter& unit_;
    const juce::NormalisableRange<float> range_;
    const float defaultNormalised_;
    const void* const originator_;
    const RenderThread& renderThread_;
    std::atomic<float> lastNormalised_;
    // The value's changes by the host and by the unit, how many and the newest, but for the host
    // taking in a telling on the telling's thread.
    std::atomic<std::uint32_t> changes_{0};
    std::atomic<float> newest_{0.0f};
    // The thread telling the host of this value, while it does: what the host writes back on it
    // meanwhile answers the telling. A thread id, not a thread_local flag: the first touch of a
    // plugin's thread_local on the host's audio thread may allocate.
    std::atomic<std::thread::id> announcer_{};
};

} // namespace q51
