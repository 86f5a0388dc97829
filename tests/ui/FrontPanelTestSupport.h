#pragma once

#include <functional>

#include <juce_gui_basics/juce_gui_basics.h>

#include "UiTestSupport.h"
#include "ui/frontpanel/PanelWidget.h"

namespace q51::test
{

// The first component of type W under `root` (depth first) that `match` accepts.
template <class W> W* findWidget(juce::Component& root, std::function<bool(W&)> match = {})
{
    for (auto* child : root.getChildren())
    {
        if (auto* w = dynamic_cast<W*>(child); w && (!match || match(*w))) return w;
        if (auto* deeper = findWidget<W>(*child, match)) return deeper;
    }
    return nullptr;
}

// A widget's face in `root`'s coordinates.
inline juce::Rectangle<float> faceIn(juce::Component& root, PanelWidget& widget)
{
    return root.getLocalArea(&widget, widget.face());
}

} // namespace q51::test
