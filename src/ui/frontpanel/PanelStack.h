#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

namespace q51
{
class PanelWidget;

// Room kept around an item of a stack, in points.
struct PanelInsets
{
    float left = 0, top = 0, right = 0, bottom = 0;
};

// A row or column of widgets, as the panel's blocks arrange their controls: items in order with
// fixed spacing, aligned on the cross axis, optionally with flexible spacers that share the
// room left. A layout helper only: it moves the components it names and draws nothing.
class PanelStack
{
public:
    enum class Axis
    {
        row,
        column
    };
    enum class Align
    {
        start, // top of a row, left of a column
        centre,
        end
    };
    using Insets = PanelInsets;

    PanelStack(Axis axis, float spacing, Align align) : axis_(axis), spacing_(spacing), align_(align) {}

    PanelStack& add(PanelWidget& widget, Insets insets = {});
    // A component of a given size that is not a panel widget (e.g. a shared control).
    PanelStack& add(juce::Component& component, juce::Point<float> size, Insets insets = {});
    PanelStack& add(PanelStack stack, Insets insets = {});
    // A gap of at least `minLength` that grows with the room the stack is given.
    PanelStack& spacer(float minLength);

    // The size the items need, spacers at their minimum.
    juce::Point<float> size() const;

    // Lays the items out in `area`: along the main axis the stack takes its natural length, or
    // the whole area when it has spacers; `placement` puts it within the area.
    void place(juce::Rectangle<float> area,
               juce::Justification placement = juce::Justification::centred) const;

private:
    struct Item
    {
        juce::Point<float> natural; // without insets
        Insets insets;
        std::function<void(juce::Rectangle<float>)> put; // null for spacers
        std::shared_ptr<PanelStack> stack;
        bool spacer = false;
    };

    float mainOf(juce::Point<float> p) const { return axis_ == Axis::row ? p.x : p.y; }
    float crossOf(juce::Point<float> p) const { return axis_ == Axis::row ? p.y : p.x; }
    juce::Point<float> slotSize(const Item& item) const;

    Axis axis_;
    float spacing_;
    Align align_;
    std::vector<Item> items_;
};

} // namespace q51
