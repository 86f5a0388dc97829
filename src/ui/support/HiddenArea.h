#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

namespace q51
{

// What of a view the opaque views laid over it hide, so that no repaint goes there and no paint
// draws there: a repaint of the view or its children that falls wholly inside is dropped, one that
// reaches into it goes on without the hidden part, and a paint of the window leaves the hidden
// part of the view alone. The window's pixels there are the opaque views', whatever lies under
// them, so what the window shows stays the same. It rides on JUCE's cached-image hook, the one
// place every repaint and paint of a view and its children passes; it keeps no image. The view
// owns the hook (a view with a parent: the pieces left go to it); this object says what covers it
// and takes the hook away again. Main thread.
class HiddenArea
{
public:
    // What a cover hides, in its own coordinates.
    using Hides = std::function<juce::RectangleList<int>()>;

    explicit HiddenArea(juce::Component& view);
    ~HiddenArea();
    HiddenArea(const HiddenArea&) = delete;
    HiddenArea& operator=(const HiddenArea&) = delete;

    // `over` lies above the view anywhere in its window (a card beside it, or a sheet hung on the
    // editor above the scaled face) and hides `hides()` of it while it shows. Asked at each
    // repaint and paint, and taken into the view's whole pixels through every transform between
    // the two, it follows the cover's size and the face's scale on its own. A cover deleted hides
    // nothing more.
    void cover(juce::Component& over, Hides hides);
    // Nothing covers the view.
    void uncover();
    // The hidden area now, in the view's coordinates.
    juce::RectangleList<int> area() const;

    // What a rounded panel over `bounds` hides: its whole pixels but the corners of `radius` and a
    // pixel along its edges, which a scaled window blends with what lies under them.
    static juce::RectangleList<int> underRoundedPanel(juce::Rectangle<int> bounds, float radius);
    // `area` of `from` in `view`'s coordinates: the whole pixels of `view` that lie inside it,
    // whatever transforms lie between the two.
    static juce::RectangleList<int> seenBy(const juce::Component& view, const juce::Component& from,
                                           const juce::RectangleList<int>& area);

private:
    struct Cover
    {
        juce::Component::SafePointer<juce::Component> over;
        Hides hides;
    };
    using Covers = std::vector<Cover>;
    static juce::RectangleList<int> gather(const juce::Component& view, const Covers& covers);

    class Hook;
    juce::Component& view_;
    std::shared_ptr<Covers> covers_ = std::make_shared<Covers>();
    const Hook* hook_; // to know it again; the view owns it
};

} // namespace q51
