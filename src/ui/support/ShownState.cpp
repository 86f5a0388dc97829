/*
 * Visits every descendant recursively; each ShowsState check consumes its change, so later passes
 * repaint only fresh changes.
 */
#include "ui/support/ShownState.h"

namespace q51
{

void repaintChangedViews(juce::Component& root)
{
    for (auto* child : root.getChildren())
    {
        if (auto* view = dynamic_cast<ShowsState*>(child); view != nullptr && view->takeShownChange())
            child->repaint();
        repaintChangedViews(*child);
    }
}

} // namespace q51
