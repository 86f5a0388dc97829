#pragma once

#include <memory>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

namespace q51
{

// A row of controls side by side at their ideal sizes, centred vertically. Scrolling rows sit in
// a viewport that scrolls sideways by drag or wheel and shows no scroll bars; an edge beyond which
// the row goes on fades out under a chevron, so the player sees there is more. The mark takes the
// presses over it: a tap on it scrolls the row that way, never picks the item under it. Plain rows
// lay out in place. The row owns its items.
class DrawerRow final : public juce::Component
{
public:
    static constexpr float edgeMark = 22.0f; // the fade and chevron at an edge the row goes on past

    DrawerRow(float spacing, float padding, bool scrolls);
    ~DrawerRow() override;

    // Adds an item of the given size; returns it.
    template <class T> T& add(std::unique_ptr<T> item, juce::Point<float> size)
    {
        auto& ref = *item;
        addItem(std::move(item), size);
        return ref;
    }

    float idealHeight() const;
    float contentWidth() const;
    juce::Viewport* viewport() const { return viewport_.get(); }

    // Scrolls the least that shows `item` whole and clear of the edge marks; a row not laid out
    // yet does it when it is.
    void showItem(const juce::Component& item);
    // More of the row lies past its left (right) edge.
    bool goesOnLeft() const;
    bool goesOnRight() const;
    // Scrolls the row toward its right (left) end so that the item the mark lay over comes clear
    // of the marks.
    void scrollOn(bool right);
    // The mark over the left (right) edge; shown while the row goes on past that edge.
    juce::Component& edgeMarkAt(bool right) const;

    void resized() override;

private:
    class Scroller;
    class EdgeMark;
    void addItem(std::unique_ptr<juce::Component> item, juce::Point<float> size);
    void scrollToShown();
    void showMarks();

    struct Item
    {
        std::unique_ptr<juce::Component> component;
        juce::Point<float> size;
    };
    float spacing_, padding_;
    std::vector<Item> items_;
    juce::Component content_;
    std::unique_ptr<juce::Viewport> viewport_;
    std::unique_ptr<EdgeMark> leftMark_, rightMark_; // scrolling rows only
    const juce::Component* shown_ = nullptr;         // to show once laid out
};

// A text drawn in one line that shrinks to a floor before it is cut (the drawers' hints and
// separators). Draws only.
class DrawerText final : public juce::Component
{
public:
    DrawerText(juce::Font font, juce::Colour colour, float minimumScale);
    void setText(juce::String text);
    const juce::String& text() const { return text_; }
    float idealWidth() const;
    float idealHeight() const;
    void paint(juce::Graphics& g) override;

private:
    juce::Font font_;
    juce::Colour colour_;
    float minimumScale_;
    juce::String text_;
};

// The frame both drawers share: rows stacked from the top, leading aligned, 7 apart, 8 in from
// the sides and 7 from top and bottom, on the section fill with a 1-point outline, corners 6. A
// frame taller than its rows need spreads them evenly.
class PanelDrawer : public juce::Component
{
public:
    static constexpr float rowSpacing = 7.0f;
    static constexpr float padX = 8.0f;
    static constexpr float padY = 7.0f;

    // Presses on the frame between its rows are the panel's.
    PanelDrawer() { setInterceptsMouseClicks(false, true); }

    // The height the rows need.
    float idealHeight() const;

    void paint(juce::Graphics& g) override;
    void paintOverChildren(juce::Graphics& g) override;
    void resized() override;

protected:
    // A row of the stack: its height and, for a row narrower than the drawer, its width (0: full).
    void addRow(juce::Component& row, float height, float width = 0.0f);

private:
    struct Row
    {
        juce::Component* component;
        float height, width;
    };
    std::vector<Row> rows_;
};

} // namespace q51
