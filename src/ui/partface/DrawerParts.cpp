/*
 * Lays out the drawers' controls. DrawerRow places its items left to right at their ideal sizes,
 * either in place or inside a sideways-scrolling viewport; each scroll makes the row recheck which
 * edge marks to show. DrawerText draws one line that shrinks before it is cut, and PanelDrawer
 * stacks rows in a rounded frame. Items get their bounds only in resized(), and showItem() keeps
 * its target until a layout can scroll to it. A row owns its items, while a drawer holds only
 * pointers to rows it does not own.
 */
#include "ui/partface/DrawerParts.h"

#include <cmath>

#include "ui/support/Palette.h"
#include "ui/support/PanelShapes.h"
#include "ui/support/PanelSymbols.h"
#include "ui/support/PanelText.h"

namespace q51
{

// The row's viewport, which shows or hides the row's edge marks as it scrolls.
class DrawerRow::Scroller final : public juce::Viewport
{
public:
    explicit Scroller(DrawerRow& row) : row_(row) {}
    // A drag, a wheel and setViewPosition all change the visible area, so the marks follow the
    // scroll position without polling.
    void visibleAreaChanged(const juce::Rectangle<int>&) override { row_.showMarks(); }

private:
    DrawerRow& row_;
};

// The fade and chevron over an edge the row goes on past. A press on it is its own: a tap scrolls
// the row that way.
class DrawerRow::EdgeMark final : public juce::Component
{
public:
    EdgeMark(DrawerRow& row, bool right) : row_(row), right_(right) {}

    void paint(juce::Graphics& g) override
    {
        const auto area = getLocalBounds().toFloat();
        const auto edge = right_ ? area.getRight() : area.getX();
        const auto inner = right_ ? area.getX() : area.getRight();
        // The fill is clear at the inner side and reaches full section colour 6 points short of
        // the outer edge, so the chevron sits on solid colour: a 22-point right mark is clear at x
        // 0 and opaque from x 16.
        g.setGradientFill(juce::ColourGradient(Palette::sectionFill().withAlpha(0.0f), inner, 0.0f,
                                               Palette::sectionFill(), edge - (right_ ? 6.0f : -6.0f), 0.0f,
                                               false));
        g.fillRect(area);
        // The chevron's box is the outermost 10 points of the mark.
        const auto chevron = right_ ? area.withLeft(area.getRight() - 10.0f) : area.withWidth(10.0f);
        drawSymbol(g, right_ ? Symbol::chevronRight : Symbol::chevronLeft, chevron, 10.0f, FontWeight::bold,
                   Palette::label());
    }

    void mouseUp(const juce::MouseEvent& e) override
    {
        // Requiring the release to be inside the mark keeps a press dragged off it from scrolling.
        if (!e.mouseWasDraggedSinceMouseDown() && getLocalBounds().contains(e.getPosition()))
            row_.scrollOn(right_);
    }

private:
    DrawerRow& row_;
    bool right_;
};

DrawerRow::DrawerRow(float spacing, float padding, bool scrolls) : spacing_(spacing), padding_(padding)
{
    if (scrolls)
    {
        viewport_ = std::make_unique<Scroller>(*this);
        // No bars are shown, and only sideways scrolling stays allowed without them.
        viewport_->setScrollBarsShown(false, false, false, true);
        viewport_->setScrollOnDragMode(juce::Viewport::ScrollOnDragMode::all);
        // The row keeps ownership of content_, so the viewport is told not to delete it.
        viewport_->setViewedComponent(&content_, false);
        addAndMakeVisible(*viewport_);
        leftMark_ = std::make_unique<EdgeMark>(*this, false);
        rightMark_ = std::make_unique<EdgeMark>(*this, true);
        // The marks start hidden; showMarks() decides after the first layout.
        addChildComponent(*leftMark_);
        addChildComponent(*rightMark_);
    }
    else
        addAndMakeVisible(content_);
}

DrawerRow::~DrawerRow() = default;

void DrawerRow::addItem(std::unique_ptr<juce::Component> item, juce::Point<float> size)
{
    content_.addAndMakeVisible(*item);
    // Whole points, so that a label laid out at its ideal width is never cut by rounding.
    items_.push_back({std::move(item), {std::ceil(size.x), std::ceil(size.y)}});
}

float DrawerRow::idealHeight() const
{
    float h = 0.0f;
    for (const auto& item : items_)
        h = juce::jmax(h, item.size.y);
    return h;
}

float DrawerRow::contentWidth() const
{
    // Padding at both ends plus each width, with spacing only between items: padding 1, spacing 6
    // and chips 30 and 40 give 2 + 30 + 6 + 40 = 78.
    float w = 2.0f * padding_;
    for (std::size_t i = 0; i < items_.size(); ++i)
        w += items_[i].size.x + (i > 0 ? spacing_ : 0.0f);
    return w;
}

void DrawerRow::resized()
{
    const float h = static_cast<float>(getHeight());
    const float w = juce::jmax(contentWidth(), static_cast<float>(getWidth()));
    // A scrolling row's content is exactly as wide as its items, so the viewport ends at the last
    // one; a plain row's content stretches to at least the row's width.
    content_.setSize(static_cast<int>(std::ceil(viewport_ ? contentWidth() : w)), getHeight());
    float x = padding_;
    for (auto& item : items_)
    {
        // Each item is centred vertically and its left edge rounded to a whole point. x advances
        // by the unrounded width, which is already whole because addItem took the ceiling.
        item.component->setBounds(juce::Rectangle<float>(std::round(x), std::round((h - item.size.y) / 2.0f),
                                                         item.size.x, item.size.y)
                                      .toNearestInt());
        x += item.size.x + spacing_;
    }
    if (viewport_)
    {
        viewport_->setBounds(getLocalBounds());
        const int mark = static_cast<int>(std::ceil(edgeMark));
        leftMark_->setBounds(getLocalBounds().withWidth(mark));
        rightMark_->setBounds(getLocalBounds().withLeft(getWidth() - mark));
    }
    // Both run after the viewport has its bounds, since they read its visible width.
    scrollToShown();
    showMarks();
}

void DrawerRow::showItem(const juce::Component& item)
{
    shown_ = &item;
    scrollToShown();
}

void DrawerRow::scrollToShown()
{
    // With no viewport or no width yet, shown_ stays set, so a later resized() tries again.
    if (!viewport_ || shown_ == nullptr || getWidth() <= 0) return;
    const int width = viewport_->getMaximumVisibleWidth();
    const int x = viewport_->getViewPositionX();
    // Clear of the mark on either side, unless the item is the first or the last.
    const int margin = static_cast<int>(std::ceil(edgeMark));
    const int left = shown_->getX() > margin ? shown_->getX() - margin : 0;
    const int right =
        shown_->getRight() + margin < content_.getWidth() ? shown_->getRight() + margin : content_.getWidth();
    // The least move scrolls right just far enough to bring `right` in, then left if that still
    // hides `left`, so an item too wide for the view shows its left end. With the view at 0, width
    // 200 and an item at 250..300, right is 322 and to becomes 122; left is 228, so the view moves
    // to 122.
    int to = x;
    if (right > x + width) to = right - width;
    if (left < to) to = left;
    viewport_->setViewPosition(juce::jlimit(0, juce::jmax(0, content_.getWidth() - width), to), 0);
    // Cleared so that later layouts leave the player's own scrolling alone.
    shown_ = nullptr;
}

bool DrawerRow::goesOnLeft() const
{
    return viewport_ && viewport_->getViewPositionX() > 0;
}

bool DrawerRow::goesOnRight() const
{
    return viewport_ &&
           viewport_->getViewPositionX() + viewport_->getMaximumVisibleWidth() < content_.getWidth();
}

void DrawerRow::scrollOn(bool right)
{
    if (!viewport_) return;
    // The item the mark lay over (the first not wholly clear of it) comes clear of both marks.
    const int margin = static_cast<int>(std::ceil(edgeMark));
    const int width = viewport_->getMaximumVisibleWidth();
    const int x = viewport_->getViewPositionX();
    int to = x;
    if (right)
    {
        // The first item whose right end reaches under the right mark; its left edge is moved
        // clear of the left mark. With x 0 and width 200, an item at 170..210 passes 178, so the
        // view goes to 148.
        for (const auto& item : items_)
            if (item.component->getRight() > x + width - margin)
            {
                to = item.component->getX() - margin;
                break;
            }
    }
    else
    {
        // Walking back, the last item that starts under the left mark; its right end is moved
        // clear of the right mark.
        for (auto it = items_.rbegin(); it != items_.rend(); ++it)
            if (it->component->getX() < x + margin)
            {
                to = it->component->getRight() + margin - width;
                break;
            }
    }
    // Always some way on, toward the end the mark points to.
    to = right ? juce::jmax(to, x + 1) : juce::jmin(to, x - 1);
    // Clamped to the content, so at an end of the row the move can come to nothing.
    viewport_->setViewPosition(juce::jlimit(0, juce::jmax(0, content_.getWidth() - width), to), 0);
}

juce::Component& DrawerRow::edgeMarkAt(bool right) const
{
    jassert(viewport_ != nullptr);
    return right ? *rightMark_ : *leftMark_;
}

void DrawerRow::showMarks()
{
    if (!viewport_) return;
    leftMark_->setVisible(goesOnLeft());
    rightMark_->setVisible(goesOnRight());
    repaint();
}

DrawerText::DrawerText(juce::Font font, juce::Colour colour, float minimumScale)
    : font_(std::move(font)), colour_(colour), minimumScale_(minimumScale)
{
    // Clicks pass through to whatever lies beneath, so a hint or separator never blocks a press.
    setInterceptsMouseClicks(false, false);
}

void DrawerText::setText(juce::String text)
{
    // An unchanged text skips the repaint, so a caller such as KeyDrawer::refresh() can set the
    // hint every time.
    if (text == text_) return;
    text_ = std::move(text);
    repaint();
}

float DrawerText::idealWidth() const
{
    // Rounded up so that, as a row item, the text fits its box whole.
    return std::ceil(textLineWidth(font_, text_));
}

float DrawerText::idealHeight() const
{
    return textLineHeight(font_);
}

void DrawerText::paint(juce::Graphics& g)
{
    g.setColour(colour_);
    drawLine(g, text_, font_, getLocalBounds().toFloat(), juce::Justification::centredLeft, minimumScale_);
}

float PanelDrawer::idealHeight() const
{
    // Top and bottom padding plus each row height, with spacing only between rows: rows 14, 20 and
    // 20 give 14 + 14 + 7 + 20 + 7 + 20 = 82.
    float h = 2.0f * padY;
    for (std::size_t i = 0; i < rows_.size(); ++i)
        h += rows_[i].height + (i > 0 ? rowSpacing : 0.0f);
    return h;
}

void PanelDrawer::addRow(juce::Component& row, float height, float width)
{
    addAndMakeVisible(row);
    rows_.push_back({&row, height, width});
}

void PanelDrawer::paint(juce::Graphics& g)
{
    const auto shape = roundedRect(getLocalBounds().toFloat(), 6.0f);
    g.setColour(Palette::sectionFill());
    g.fillPath(shape);
}

void PanelDrawer::paintOverChildren(juce::Graphics& g)
{
    // The outline over the rows, so that a scrolled row seems clipped by the frame.
    const auto shape = roundedRect(getLocalBounds().toFloat(), 6.0f);
    g.setColour(Palette::sectionEdge());
    g.strokePath(shape, juce::PathStrokeType(1.0f));
}

void PanelDrawer::resized()
{
    // Height beyond the rows' own is shared evenly above, between and below them.
    const float inner = static_cast<float>(getWidth()) - 2.0f * padX;
    // A drawer 100 high whose rows need 82 shares 18 over four gaps, 4.5 each, so the first row
    // starts at 11.5, rounded to 12. A drawer shorter than its rows gets no extra.
    const float extra = juce::jmax(0.0f, static_cast<float>(getHeight()) - idealHeight()) /
                        static_cast<float>(rows_.size() + 1);
    float y = padY + extra;
    for (auto& row : rows_)
    {
        // A row with its own width keeps it, but never spills past the side padding.
        const float w = row.width > 0.0f ? juce::jmin(row.width, inner) : inner;
        row.component->setBounds(juce::Rectangle<float>(padX, std::round(y), w, row.height).toNearestInt());
        y += row.height + rowSpacing + extra;
    }
}

} // namespace q51
