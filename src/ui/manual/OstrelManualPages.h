#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/manual/OstrelManualBook.h"
#include "ui/manual/OstrelManualFigure.h"
#include "ui/manual/OstrelManualQuery.h"
#include "ui/manual/OstrelManualSearchField.h"
#include "ui/manual/OstrelManualShade.h"

namespace q51
{

// The page of the field manual: a fixed header (the plate's wordmark over "FIELD MANUAL", the
// search field, the close button) over a scrolling column of the book: thesis and front view,
// each chapter with its entry cards, closing text and version line. Typing narrows the column to
// the matching entries and marks the search text in them; in-book links scroll to their entry.
// Knows nothing of the instrument: its builder passes plate, colours, hint, figures and book.
// Main thread only.
class OstrelManualPages : public juce::Component
{
public:
    using JumpTo = std::function<void(const juce::String& id)>;
    using FrontMaker = std::function<std::unique_ptr<juce::Component>(JumpTo)>;
    using FigureMaker = std::function<std::unique_ptr<OstrelManualFigure>(const std::string& id)>;

    struct Contents
    {
        juce::String plate;
        OstrelManualInk ink;
        juce::String hint;
        std::set<std::string> figured;
        std::function<void()> close;
        FrontMaker front;
        FigureMaker figure;
        OstrelManualBook book;
    };

    explicit OstrelManualPages(Contents contents);
    ~OstrelManualPages() override;

    // The query operations over the typed search text.
    juce::String query() const { return search_.query(); }
    void setQuery(const juce::String& q) { search_.setQuery(q); }
    OstrelManualQuery currentQuery() const { return {search_.query()}; }
    bool compact() const { return compact_; }
    void setCompact(bool compact);

    // Scrolls the column so that the row with `id` is at the top: animated over 0.25 s, or at once.
    void jumpTo(const juce::String& id, bool animated = true);
    // What a link does: an in-book link empties the search and scrolls to its entry (true); any
    // other link is handed to the system (false).
    bool openLink(const juce::String& url);
    void close();

    // For tests and the gallery.
    OstrelManualSearchField& searchField() { return search_; }
    juce::Viewport& scroller() { return viewport_; }
    // The column's rows, top to bottom, by identity: every row, and where it stands (an entry card
    // is made only while in view).
    std::vector<juce::String> rowIDs() const;
    std::optional<juce::Rectangle<int>> rowBounds(const juce::String& id) const;
    juce::Component* row(const juce::String& id) const; // a row made now, by its identity
    std::vector<juce::Component*> rows() const;         // the rows made now, top to bottom
    juce::Rectangle<int> closeButtonBounds() const { return closeButton_.getBounds(); }
    juce::Rectangle<int> titleBounds() const { return titleArea_; }

    void paint(juce::Graphics& g) override;
    void resized() override;
    bool keyPressed(const juce::KeyPress& key) override;

    static constexpr int maxContentWidth = 720;
    // Entry cards are made this far beyond the view, above and below, ready for a scroll step.
    static constexpr int inViewMargin = 120;

private:
    class Column;
    class CloseButton : public juce::Component
    {
    public:
        std::function<void()> onClick;
        void paint(juce::Graphics& g) override;
        void mouseUp(const juce::MouseEvent& e) override;
    };
    class ScrollAnimation;

    void rebuild();
    void queryChanged();
    void layoutColumn();
    int headerHeight() const;
    int titleWidth() const;
    void paintTitle(juce::Graphics& g) const;

    Contents contents_;
    bool compact_ = false;
    juce::String lastTrimmed_;
    OstrelManualSearchField search_;
    CloseButton closeButton_;
    juce::Viewport viewport_;
    // The rows besides the entry cards, each made when first shown and kept across searches (the
    // result of a search that finds nothing is made for its text).
    std::unique_ptr<juce::Component> thesis_, front_, closing_, version_, emptyResult_;
    std::vector<std::unique_ptr<juce::Component>> groupHeaders_;
    bool frontAsked_ = false;
    std::unique_ptr<Column> column_;
    std::unique_ptr<ScrollAnimation> animation_;
    juce::Rectangle<int> titleArea_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace q51
