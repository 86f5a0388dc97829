/*
 * Rounds an ideal size up to whole points, e.g. 57.2 × 30.5 becomes 58 × 31.
 */
#include "ui/kit/OverlayButtons.h"

#include <cmath>

namespace q51
{

juce::Rectangle<int> wholeSize(const SizedView& view)
{
    const auto size = view.idealSize();
    return {static_cast<int>(std::ceil(size.x)), static_cast<int>(std::ceil(size.y))};
}

} // namespace q51
