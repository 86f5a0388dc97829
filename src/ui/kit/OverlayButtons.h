#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/kit/DarkButton.h"
#include "ui/kit/OrangeButton.h"

namespace q51
{

// The size a sized view asks for, rounded up to whole points, at the origin.
juce::Rectangle<int> wholeSize(const SizedView& view);

} // namespace q51
