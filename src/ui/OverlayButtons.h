#pragma once

#include <functional>
#include <memory>

#include "ui/StyledTextButton.h"

namespace q51
{

// The dark, outlined secondary button ("CANCEL", "CLOSE", "REST", "✕").
std::unique_ptr<StyledTextButton> makeDarkButton(const juce::String& label, std::function<void()> action,
                                                 ButtonSymbol symbol = ButtonSymbol::none);
// The accent-filled button ("SAVE", "LOAD").
std::unique_ptr<StyledTextButton> makeOrangeButton(const juce::String& label, std::function<void()> action);

} // namespace q51
