#include "plugin/PluginParameter.h"

#include <algorithm>
#include <cmath>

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
}

bool PluginParameter::onRealtimeSide() const
{
    return renderThread_.isCurrent() || !juce::MessageManager::existsAndIsCurrentThread();
}

void PluginParameter::announce()
{
    sendValueChangedMessageToListeners(lastNormalised_.load(std::memory_order_relaxed));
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
    normalised = std::clamp(normalised, 0.0f, 1.0f);
    const float plain = range_.convertFrom0to1(normalised);
    lastNormalised_.store(range_.convertTo0to1(plain), std::memory_order_relaxed);
    unit_.setValue(plain, originator_,
                   onRealtimeSide() ? host::CallerThread::audio : host::CallerThread::control);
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
