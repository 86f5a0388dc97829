#include "plugin/PluginParameter.h"

#include <algorithm>
#include <cmath>
#include <thread>

#include "plugin/RenderThread.h"

namespace q51
{

namespace
{

juce::NormalisableRange<float> rangeOf(const host::Parameter& p)
{
    // Switches snap to whole positions; continuous parameters are smooth.
    const float interval = p.valueStrings().empty() ? 0.0f : 1.0f;
    return {p.minimum(), std::max(p.maximum(), p.minimum() + 1.0f), interval};
}

// Changes that cross a telling without end (automation racing a stream of moves) are told this
// many times at most within it; the next telling tells the newest.
constexpr int maxRetellings = 3;

} // namespace

PluginParameter::PluginParameter(host::Parameter& unitParameter, float defaultValue, const void* originator,
                                 const RenderThread& renderThread)
    : juce::RangedAudioParameter(juce::ParameterID{unitParameter.identifier(), 1}, unitParameter.name()),
      unit_(unitParameter), range_(rangeOf(unitParameter)),
      defaultNormalised_(range_.convertTo0to1(defaultValue)), originator_(originator),
      renderThread_(renderThread),
      lastNormalised_(range_.convertTo0to1(std::clamp(unitParameter.value(), range_.start, range_.end)))
{
}

void PluginParameter::unitChangedValue(float plainValue)
{
    const float normalised = range_.convertTo0to1(std::clamp(plainValue, range_.start, range_.end));
    lastNormalised_.store(normalised, std::memory_order_relaxed);
    noteChange(normalised);
}

void PluginParameter::noteChange(float normalised)
{
    if (announcer_.load(std::memory_order_relaxed) == std::this_thread::get_id()) return;
    newest_.store(normalised, std::memory_order_relaxed);
    changes_.fetch_add(1, std::memory_order_release);
}

bool PluginParameter::onRealtimeSide() const
{
    return renderThread_.isCurrent() || !juce::MessageManager::existsAndIsCurrentThread();
}

void PluginParameter::announce()
{
    const auto outer = announcer_.exchange(std::this_thread::get_id(), std::memory_order_relaxed);
    auto seen = changes_.load(std::memory_order_acquire);
    float value = lastNormalised_.load(std::memory_order_relaxed);
    for (int told = 0; told <= maxRetellings; ++told)
    {
        sendValueChangedMessageToListeners(value);
        const auto now = changes_.load(std::memory_order_acquire);
        if (now == seen) break;
        // The value changed (a host edit, a state) while the host took the told one in, and the
        // host may have set the told one back: the newer is played again and told after it.
        seen = now;
        value = newest_.load(std::memory_order_relaxed);
        store(value);
    }
    announcer_.store(outer, std::memory_order_relaxed);
}

float PluginParameter::getValue() const
{
    // The provider reads the patch under the unit's lock, which the render side must not wait on.
    if (onRealtimeSide()) return lastNormalised_.load(std::memory_order_relaxed);
    const float plain = unit_.value();
    if (!std::isfinite(plain)) return lastNormalised_.load(std::memory_order_relaxed);
    return range_.convertTo0to1(std::clamp(plain, range_.start, range_.end));
}

void PluginParameter::setValue(float normalised)
{
    if (!std::isfinite(normalised)) return;
    noteChange(store(normalised));
}

float PluginParameter::store(float normalised)
{
    const float plain = range_.convertFrom0to1(std::clamp(normalised, 0.0f, 1.0f));
    const float stored = range_.convertTo0to1(plain);
    lastNormalised_.store(stored, std::memory_order_relaxed);
    unit_.setValue(plain, originator_,
                   onRealtimeSide() ? host::CallerThread::audio : host::CallerThread::control);
    return stored;
}

float PluginParameter::getDefaultValue() const
{
    return defaultNormalised_;
}

juce::String PluginParameter::getText(float normalised, int maximumLength) const
{
    const float plain =
        std::isfinite(normalised) ? range_.convertFrom0to1(std::clamp(normalised, 0.0f, 1.0f)) : normalised;
    const juce::String text = juce::String::fromUTF8(unit_.string(plain).c_str());
    return maximumLength > 0 ? text.substring(0, maximumLength) : text;
}

float PluginParameter::getValueForText(const juce::String& text) const
{
    const auto trimmed = text.trim();
    if (isSwitch())
    {
        const auto& options = unit_.valueStrings();
        for (std::size_t i = 0; i < options.size(); ++i)
            if (trimmed.equalsIgnoreCase(juce::String::fromUTF8(options[i].c_str())))
                return range_.convertTo0to1(float(i));
        if (trimmed.containsOnly("0123456789"))
            return range_.convertTo0to1(std::clamp(trimmed.getFloatValue(), range_.start, range_.end));
        return getValue();
    }
    // Continuous values read as percent, the way the string callback writes them.
    if (!trimmed.containsAnyOf("0123456789")) return getValue();
    return std::clamp(trimmed.getFloatValue() / 100.0f, 0.0f, 1.0f);
}

int PluginParameter::getNumSteps() const
{
    return isSwitch() ? int(unit_.valueStrings().size())
                      : juce::AudioProcessor::getDefaultNumParameterSteps();
}

bool PluginParameter::isDiscrete() const
{
    return isSwitch();
}

juce::StringArray PluginParameter::getAllValueStrings() const
{
    juce::StringArray strings;
    for (const auto& option : unit_.valueStrings())
        strings.add(juce::String::fromUTF8(option.c_str()));
    return strings;
}

} // namespace q51
