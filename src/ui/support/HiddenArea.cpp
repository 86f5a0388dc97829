#include "ui/support/HiddenArea.h"

#include <cmath>

namespace q51
{

class HiddenArea::Hook final : public juce::CachedComponentImage
{
public:
    Hook(juce::Component& view, std::shared_ptr<const juce::RectangleList<int>> area)
        : view_(view), area_(std::move(area))
    {
    }

    void paint(juce::Graphics& g) override { view_.paintEntireComponent(g, false); }
    bool invalidateAll() override { return invalidate(view_.getLocalBounds()); }
    bool invalidate(const juce::Rectangle<int>& area) override
    {
        if (!area_->intersects(area)) return true;
        juce::RectangleList<int> shown(area);
        shown.subtract(*area_);
        if (auto* parent = view_.getParentComponent())
            for (const auto& piece : shown)
                parent->repaint(parent->getLocalArea(&view_, piece));
        return false;
    }
    void releaseResources() override {}

private:
    juce::Component& view_;
    std::shared_ptr<const juce::RectangleList<int>> area_;
};

HiddenArea::HiddenArea(juce::Component& view) : view_(view)
{
    auto hook = std::make_unique<Hook>(view, area_);
    hook_ = hook.get();
    view.setCachedComponentImage(hook.release());
}

HiddenArea::~HiddenArea()
{
    if (view_.getCachedComponentImage() == hook_) view_.setCachedComponentImage(nullptr);
}

void HiddenArea::set(const juce::RectangleList<int>& area)
{
    *area_ = area;
}

juce::RectangleList<int> HiddenArea::underRoundedPanel(juce::Rectangle<int> bounds, float radius)
{
    const int corner = static_cast<int>(std::ceil(radius));
    juce::RectangleList<int> hidden;
    hidden.addWithoutMerging(bounds.reduced(corner, 1));
    hidden.add(bounds.reduced(1, corner));
    return hidden;
}

} // namespace q51
