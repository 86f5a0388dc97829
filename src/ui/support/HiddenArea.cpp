/*
 * The Hook is installed as the view's cached-image object, which is where JUCE sends the view's
 * paints and repaint requests. It holds no pixels and works out the hidden area again from the
 * current covers on every call. HiddenArea and its Hook share one covers vector, so cover and
 * uncover take effect at the next paint or repaint.
 */
#include "ui/support/HiddenArea.h"

#include <algorithm>
#include <cmath>

namespace q51
{

class HiddenArea::Hook final : public juce::CachedComponentImage
{
public:
    Hook(juce::Component& view, std::shared_ptr<const Covers> covers)
        : view_(view), covers_(std::move(covers))
    {
    }

    void paint(juce::Graphics& g) override
    {
        // What the covers hide they paint over opaquely in this same pass.
        juce::Graphics::ScopedSaveState state(g);
        for (const auto& piece : gather(view_, *covers_))
            g.excludeClipRegion(piece);
        // The hook stands in for the view's usual paint, so it paints the view and its children
        // itself. If the covers took the whole clip, nothing is painted.
        if (!g.isClipEmpty()) view_.paintEntireComponent(g, false);
    }
    bool invalidateAll() override { return invalidate(view_.getLocalBounds()); }
    bool invalidate(const juce::Rectangle<int>& area) override
    {
        const auto hidden = gather(view_, *covers_);
        // Returning true lets JUCE repaint the area as asked. Returning false stops it there,
        // after the pieces left uncovered have gone to the parent in the parent's coordinates; a
        // view without a parent drops them.
        if (!hidden.intersects(area)) return true;
        juce::RectangleList<int> shown(area);
        shown.subtract(hidden);
        if (auto* parent = view_.getParentComponent())
            for (const auto& piece : shown)
                parent->repaint(parent->getLocalArea(&view_, piece));
        return false;
    }
    void releaseResources() override {}

private:
    juce::Component& view_;
    std::shared_ptr<const Covers> covers_;
};

HiddenArea::HiddenArea(juce::Component& view) : view_(view)
{
    auto hook = std::make_unique<Hook>(view, covers_);
    hook_ = hook.get();
    view.setCachedComponentImage(hook.release());
}

HiddenArea::~HiddenArea()
{
    // Removes the hook only if the view still holds it, since any image set since has already
    // replaced it and freed it.
    if (view_.getCachedComponentImage() == hook_) view_.setCachedComponentImage(nullptr);
}

void HiddenArea::cover(juce::Component& over, Hides hides)
{
    // Drops covers whose component has been deleted, and any earlier entry for `over`, so each
    // component counts once, with its latest hides.
    covers_->erase(std::remove_if(covers_->begin(), covers_->end(),
                                  [&](const Cover& c) { return c.over == nullptr || c.over == &over; }),
                   covers_->end());
    covers_->push_back({&over, std::move(hides)});
}

void HiddenArea::uncover()
{
    covers_->clear();
}

juce::RectangleList<int> HiddenArea::area() const
{
    return gather(view_, *covers_);
}

namespace
{
// Shown wherever the view is: visible up to the root they share.
bool showsOver(const juce::Component& over, const juce::Component& view)
{
    const juce::Component* c = &over;
    // The root's own visibility is not checked, only that it is the view's top-level component.
    for (; c->getParentComponent() != nullptr; c = c->getParentComponent())
        if (!c->isVisible()) return false;
    return c == view.getTopLevelComponent();
}
} // namespace

juce::RectangleList<int> HiddenArea::gather(const juce::Component& view, const Covers& covers)
{
    juce::RectangleList<int> hidden;
    for (const auto& c : covers)
        if (c.over != nullptr && showsOver(*c.over, view)) hidden.add(seenBy(view, *c.over, c.hides()));
    return hidden;
}

juce::RectangleList<int> HiddenArea::seenBy(const juce::Component& view, const juce::Component& from,
                                            const juce::RectangleList<int>& area)
{
    juce::RectangleList<int> seen;
    for (const auto& r : area)
    {
        const auto topLeft = view.getLocalPoint(&from, r.getTopLeft().toFloat());
        const auto bottomRight = view.getLocalPoint(&from, r.getBottomRight().toFloat());
        // The corners are rounded inward: x running from 10.4 to 20.6 gives pixels 11 to 20.
        const auto inner = juce::Rectangle<int>::leftTopRightBottom(
            static_cast<int>(std::ceil(std::min(topLeft.x, bottomRight.x))),
            static_cast<int>(std::ceil(std::min(topLeft.y, bottomRight.y))),
            static_cast<int>(std::floor(std::max(topLeft.x, bottomRight.x))),
            static_cast<int>(std::floor(std::max(topLeft.y, bottomRight.y))));
        if (!inner.isEmpty()) seen.add(inner);
    }
    return seen;
}

juce::RectangleList<int> HiddenArea::underRoundedPanel(juce::Rectangle<int> bounds, float radius)
{
    const int corner = static_cast<int>(std::ceil(radius));
    juce::RectangleList<int> hidden;
    // Builds a cross of two rectangles: bounds 0,0,100,50 with a radius of 6.2 give x 7–93 by y
    // 1–49, and x 1–99 by y 7–43.
    hidden.addWithoutMerging(bounds.reduced(corner, 1));
    hidden.add(bounds.reduced(1, corner));
    return hidden;
}

} // namespace q51
