/*
 * Climbs the parent chain, failing at the first hidden component, then asks whether the topmost
 * one is on the desktop.
 */
#include "ui/support/ShownOnScreen.h"

namespace q51
{

bool shownOnScreen(const juce::Component& c)
{
    const juce::Component* at = &c;
    for (;;)
    {
        if (!at->isVisible()) return false;
        const auto* parent = at->getParentComponent();
        if (parent == nullptr) return at->isOnDesktop();
        at = parent;
    }
}

} // namespace q51
