#pragma once

#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

namespace q51
{

// What of a view an opaque view laid over it hides, so that no repaint goes there: a repaint of the
// view or its children that falls wholly inside is dropped, one that reaches into it goes on
// without the hidden part. The window's pixels there are the opaque view's, whatever lies under
// it, so what the window shows stays the same. It rides on JUCE's cached-image hook, the one place
// every repaint of a view and its children passes; it keeps no image and paints the view as ever.
// The view owns the hook (a view with a parent: the pieces left go to it); this object sets what
// is hidden and takes the hook away again. Main thread.
class HiddenArea
{
public:
    explicit HiddenArea(juce::Component& view);
    ~HiddenArea();
    HiddenArea(const HiddenArea&) = delete;
    HiddenArea& operator=(const HiddenArea&) = delete;

    // The hidden area, in the view's coordinates; empty hides nothing.
    void set(const juce::RectangleList<int>& area);
    const juce::RectangleList<int>& area() const { return *area_; }

    // What a rounded panel over `bounds` hides: its whole pixels but the corners of `radius` and a
    // pixel along its edges, which a scaled window blends with what lies under them.
    static juce::RectangleList<int> underRoundedPanel(juce::Rectangle<int> bounds, float radius);

private:
    class Hook;
    juce::Component& view_;
    std::shared_ptr<juce::RectangleList<int>> area_ = std::make_shared<juce::RectangleList<int>>();
    const Hook* hook_; // to know it again; the view owns it
};

} // namespace q51
