/*
 * Lays out a row or column as a list of items, each with a natural size and insets. An item is a
 * placing function, a nested stack, or a spacer. size sums the slots along the main axis with
 * spacing between them and takes the largest across. place walks the same list inside an area,
 * hands spacers the leftover length, and passes each other item its inner rectangle.
 */
#include "ui/frontpanel/PanelStack.h"

#include <algorithm>

#include "ui/frontpanel/PanelWidget.h"

namespace q51
{

PanelStack& PanelStack::add(PanelWidget& widget, Insets insets)
{
    // The natural size is read from faceSize here, once. The placer holds the widget by reference,
    // so the widget must outlive every call to place.
    items_.push_back(
        {widget.faceSize(), insets, [&widget](juce::Rectangle<float> r) { widget.place(r); }, {}, false});
    return *this;
}

PanelStack& PanelStack::add(juce::Component& component, juce::Point<float> size, Insets insets)
{
    // The component's bounds are rounded to the nearest whole pixel.
    items_.push_back({size,
                      insets,
                      [&component](juce::Rectangle<float> r) { component.setBounds(r.toNearestInt()); },
                      {},
                      false});
    return *this;
}

PanelStack& PanelStack::add(PanelStack stack, Insets insets)
{
    // The nested stack is held through a shared pointer, so copies of this stack place the same
    // inner stack. Its size is taken once, here.
    auto shared = std::make_shared<PanelStack>(std::move(stack));
    items_.push_back({shared->size(), insets, {}, shared, false});
    return *this;
}

PanelStack& PanelStack::spacer(float minLength)
{
    // A spacer has its minimum on the main axis and no cross size, so it never widens the stack
    // across.
    const auto natural =
        axis_ == Axis::row ? juce::Point<float>(minLength, 0) : juce::Point<float>(0, minLength);
    items_.push_back({natural, {}, {}, {}, true});
    return *this;
}

juce::Point<float> PanelStack::slotSize(const Item& item) const
{
    return {item.natural.x + item.insets.left + item.insets.right,
            item.natural.y + item.insets.top + item.insets.bottom};
}

juce::Point<float> PanelStack::size() const
{
    float main = 0, cross = 0;
    for (const auto& item : items_)
    {
        const auto slot = slotSize(item);
        main += mainOf(slot);
        cross = std::max(cross, crossOf(slot));
    }
    // Spacing also goes around spacers: slots of 40 by 20 and 30 by 24 in a row with spacing 6
    // need 76 by 24.
    if (items_.size() > 1) main += spacing_ * static_cast<float>(items_.size() - 1);
    return axis_ == Axis::row ? juce::Point<float>(main, cross) : juce::Point<float>(cross, main);
}

void PanelStack::place(juce::Rectangle<float> area, juce::Justification placement) const
{
    const auto natural = size();
    const int spacers =
        static_cast<int>(std::count_if(items_.begin(), items_.end(), [](const Item& i) { return i.spacer; }));
    const float areaMain = axis_ == Axis::row ? area.getWidth() : area.getHeight();
    // Room beyond the natural length is split evenly among the spacers. In an area shorter than
    // natural, spacers stay at their minimum and the stack runs past the area.
    const float extra =
        spacers > 0 ? std::max(0.0f, areaMain - mainOf(natural)) / static_cast<float>(spacers) : 0.0f;
    const float main = spacers > 0 ? std::max(areaMain, mainOf(natural)) : mainOf(natural);
    // Across the main axis the stack keeps its natural length, and placement positions that frame
    // in the area.
    const auto own =
        axis_ == Axis::row ? juce::Point<float>(main, natural.y) : juce::Point<float>(natural.x, main);
    const auto frame = placement.appliedToRectangle(juce::Rectangle<float>(own.x, own.y), area);

    float at = axis_ == Axis::row ? frame.getX() : frame.getY();
    const float crossStart = axis_ == Axis::row ? frame.getY() : frame.getX();
    const float crossLength = crossOf(own);
    for (const auto& item : items_)
    {
        const auto slot = slotSize(item);
        // Items of 40, a 10-point spacer and 30 with spacing 6 need 92. In a 200-point area the
        // spacer gets 10 + 108 = 118.
        const float length = mainOf(slot) + (item.spacer ? extra : 0.0f);
        float offset = 0;
        // Start leaves the offset at 0, while centre and end place the slot within the stack's
        // cross length.
        if (align_ == Align::centre) offset = (crossLength - crossOf(slot)) / 2.0f;
        if (align_ == Align::end) offset = crossLength - crossOf(slot);
        if (!item.spacer)
        {
            const auto slotRect = axis_ == Axis::row
                                      ? juce::Rectangle<float>(at, crossStart + offset, slot.x, slot.y)
                                      : juce::Rectangle<float>(crossStart + offset, at, slot.x, slot.y);
            // The inner rectangle drops the insets and has exactly the item's natural size, so a
            // nested stack placed top-left there fills it.
            const auto inner =
                juce::Rectangle<float>(slotRect.getX() + item.insets.left, slotRect.getY() + item.insets.top,
                                       item.natural.x, item.natural.y);
            if (item.stack)
                item.stack->place(inner, juce::Justification::topLeft);
            else if (item.put)
                item.put(inner);
        }
        at += length + spacing_;
    }
}

} // namespace q51
