#pragma once

#include <memory>

#include "UiTestSupport.h"
#include "ui/support/PanelContext.h"

namespace q51::test
{

// The fixture's controller with the panel context the views are built over.
class UiPanelTest : public UiControllerFixture
{
protected:
    PanelContext context() { return {*controller, main, *standard}; }
    SynthController& synth() { return controller ? *controller : make(); }

    // Lays `view` out at `width` × `height` and shows it, as its parent would (hit tests need a
    // visible root).
    template <class View> View& laidOut(View& view, int width, int height)
    {
        view.setVisible(true);
        view.setBounds(0, 0, width, height);
        return view;
    }
};

// A click at the centre of `target`, delivered from `root` the way JUCE delivers it.
inline void tap(juce::Component& root, juce::Component& target)
{
    click(root, root.getLocalPoint(&target, target.getLocalBounds().getCentre().toFloat()));
}

} // namespace q51::test
