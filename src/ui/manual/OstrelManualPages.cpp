#include "ui/manual/OstrelManualPages.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "ui/manual/OstrelManualBlocks.h"
#include "ui/manual/OstrelManualEntry.h"
#include "ui/manual/OstrelManualGlyphs.h"
#include "ui/manual/OstrelManualMarkup.h"
#include "ui/manual/OstrelManualText.h"
#include "ui/manual/OstrelVersionLine.h"
#include "ui/support/PanelFonts.h"
#include "ui/support/PanelText.h"

namespace q51
{
namespace
{
constexpr int rowSpacing = 14;
constexpr int columnPad = 16;
constexpr int barPadSide = 16, barPadTop = 18, barPadBottom = 10, barSpacing = 12;
constexpr int controlHeight = 40;
constexpr auto topID = "manual-top";

juce::Font wordmarkFont()
{
    return PanelFonts::plain(26.0f, FontWeight::bold);
}

// The plate split at its first hyphen, empty pieces dropped.
juce::StringArray platePieces(const juce::String& plate)
{
    const int dash = plate.indexOfChar('-');
    juce::StringArray pieces;
    for (const auto& piece : dash < 0
                                 ? juce::StringArray(plate)
                                 : juce::StringArray(plate.substring(0, dash), plate.substring(dash + 1)))
        if (piece.isNotEmpty()) pieces.add(piece);
    return pieces;
}

int heightOf(juce::Component& row, int width)
{
    if (auto* block = dynamic_cast<OstrelManualBlock*>(&row)) return block->heightForWidth(width);
    if (auto* entry = dynamic_cast<OstrelManualEntry*>(&row)) return entry->heightForWidth(width);
    if (auto* line = dynamic_cast<OstrelVersionLine*>(&row)) return line->heightForWidth(width);
    return row.getHeight();
}
} // namespace

// The scrolling column: the rows of the book for the current search text. The entry cards, the
// bulk of it, are made only while in view (and a screen's height around it): their places come
// from each card's height, measured a few at a time while the panel is idle (a guess from its
// text until then), so opening the manual lays out no more than what shows. A card, once made, is
// kept across searches: its layout does not depend on the search's hits, so a keystroke only
// marks the new hits in the cards it shows and places the rows again.
class OstrelManualPages::Column : public juce::Component, private juce::Timer
{
public:
    // One entry of the book, across searches.
    struct Slot
    {
        const OstrelManualBook::Entry* entry = nullptr;
        bool figured = false;
        std::unique_ptr<OstrelManualEntry> card; // made to measure or show, then kept
        int measuredWidth = -1, measuredHeight = 0;
        std::optional<OstrelManualQuery::Searched> searched; // what a search reads, made at the first
    };
    struct Row
    {
        juce::String id;
        juce::Component* block = nullptr; // any row but an entry's, kept by the pages
        Slot* slot = nullptr;             // an entry's row
        juce::Rectangle<int> bounds;
    };

    explicit Column(OstrelManualPages& pages) : pages_(pages)
    {
        for (const auto& group : pages_.contents_.book.groups)
            for (const auto& entry : group.entries)
                slots_.push_back({&entry, pages_.contents_.figured.count(entry.id) > 0, {}, -1, 0, {}});
    }
    ~Column() override { stopTimer(); }

    // The slots in book order: one per entry of every group.
    std::vector<Slot>& slots() { return slots_; }

    // Whether the entry of `slot` matches the trimmed query `query`.
    static bool matches(Slot& slot, const juce::String& query)
    {
        if (!slot.searched) slot.searched = OstrelManualQuery::Searched::of(*slot.entry);
        return OstrelManualQuery::matches(*slot.searched, query);
    }

    // The rows for a new search. The views of rows that stay, stay; those of rows that go are
    // taken off the column; the cards shown mark the new search's hits.
    void setRows(std::vector<Row> rows, const juce::String& needle)
    {
        rows_ = std::move(rows);
        needle_ = needle;
        std::set<juce::Component*> kept;
        for (auto& row : rows_)
            if (auto* view = row.block != nullptr ? row.block : row.slot->card.get()) kept.insert(view);
        for (int i = getNumChildComponents(); --i >= 0;)
            if (kept.count(getChildComponent(i)) == 0) removeChildComponent(i);
        for (auto& row : rows_)
            if (row.block != nullptr && row.block->getParentComponent() != this)
                addAndMakeVisible(*row.block);
            else if (auto* card = cardOf(row); card != nullptr && card->getParentComponent() == this)
                card->setNeedle(needle_);
        if (!isTimerRunning() && !allMeasured()) startTimer(10);
    }
    const std::vector<Row>& rows() const { return rows_; }
    const Row* find(const juce::String& id) const
    {
        for (const auto& row : rows_)
            if (row.id == id) return &row;
        return nullptr;
    }
    // The row's view when made (a card only while in view).
    juce::Component* made(const Row& row) const
    {
        if (row.block) return row.block;
        auto* card = cardOf(row);
        return card != nullptr && card->getParentComponent() == this ? card : nullptr;
    }

    void layoutFor(int viewWidth)
    {
        viewWidth_ = std::max(viewWidth, 1);
        laidOut_ = true;
        placeRows();
    }

    // Measures every card up to the row of `id`, so that its place is exact (a jump's target).
    void measureThrough(const juce::String& id)
    {
        if (!laidOut_) return;
        bool changed = false;
        for (auto& row : rows_)
        {
            if (row.slot != nullptr) changed = measure(*row.slot) || changed;
            if (row.id == id) break;
        }
        if (changed) placeRows();
    }

    void moved() override { showRowsInView(); }
    void parentSizeChanged() override { showRowsInView(); }

private:
    int inner() const { return std::max(std::min(viewWidth_, maxContentWidth) - 2 * columnPad, 1); }

    OstrelManualEntry* cardOf(const Row& row) const
    {
        return row.slot != nullptr ? row.slot->card.get() : nullptr;
    }

    std::unique_ptr<OstrelManualEntry> makeCard(const Slot& slot, const juce::String& needle)
    {
        auto figure = pages_.contents_.figure ? pages_.contents_.figure(slot.entry->id) : nullptr;
        auto card = std::make_unique<OstrelManualEntry>(*slot.entry, pages_.contents_.ink, needle,
                                                        slot.figured, std::move(figure));
        card->onLink = [this](const juce::String& url) { pages_.openLink(url); };
        return card;
    }

    // True when the card's height at the current width was not known before.
    bool measure(Slot& slot)
    {
        if (slot.measuredWidth == inner()) return false;
        if (!slot.card) slot.card = makeCard(slot, needle_);
        slot.measuredHeight = slot.card->heightForWidth(inner());
        slot.measuredWidth = inner();
        return true;
    }
    bool allMeasured() const
    {
        return std::all_of(slots_.begin(), slots_.end(),
                           [&](const Slot& s) { return s.measuredWidth == inner(); });
    }

    // A card's height before it is measured: its text's lines at an average letter's width.
    int guessedHeight(const OstrelManualBook::Entry& entry) const
    {
        const float perLine = std::max(static_cast<float>(inner()) - 32.0f, 1.0f) / 7.2f;
        int lines = 0;
        for (const auto& p : entry.body)
            lines += static_cast<int>(std::ceil(static_cast<float>(p.size()) / perLine));
        return 60 + lines * 22;
    }

    int heightOfRow(const Row& row) const
    {
        if (row.block) return heightOf(*row.block, inner());
        if (row.slot->measuredWidth == inner()) return row.slot->measuredHeight;
        return guessedHeight(*row.slot->entry);
    }

    // Lays every row out from the heights known now, keeping the row at the top of the view where
    // it stands on screen, and shows the rows in view.
    void placeRows()
    {
        auto* viewport = findParentComponentOfClass<juce::Viewport>();
        const int viewTop = viewport != nullptr ? viewport->getViewPositionY() : 0;
        const Row* anchor = nullptr;
        int anchorOffset = 0;
        for (const auto& row : rows_)
            if (row.bounds.getHeight() > 0 && row.bounds.getBottom() > viewTop)
            {
                anchor = &row;
                anchorOffset = viewTop - row.bounds.getY();
                break;
            }

        const int frame = std::min(viewWidth_, maxContentWidth);
        const int x = (viewWidth_ - frame) / 2 + columnPad;
        int y = columnPad;
        bool first = true;
        for (auto& row : rows_)
        {
            const int h = heightOfRow(row);
            if (h <= 0)
            {
                row.bounds = {x, y, inner(), 0};
                continue;
            }
            if (!first) y += rowSpacing;
            first = false;
            row.bounds = {x, y, inner(), h};
            y += h;
        }
        for (auto& row : rows_)
            if (row.block != nullptr) row.block->setBounds(row.bounds);
        const juce::ScopedValueSetter<bool> placing(placing_, true);
        setSize(viewWidth_, y + columnPad);
        if (viewport != nullptr && anchor != nullptr && viewTop > 0)
            viewport->setViewPosition(viewport->getViewPositionX(), anchor->bounds.getY() + anchorOffset);
        placing_ = false;
        showRowsInView();
    }

    // Makes the cards in view (measuring them exactly), lets the others go, and lays the column
    // out again when a card's height differed from the one it was placed with.
    void showRowsInView()
    {
        if (placing_ || rows_.empty() || !laidOut_) return;
        const auto* parent = getParentComponent();
        const auto view =
            (parent != nullptr ? getLocalArea(parent, parent->getLocalBounds()) : getLocalBounds())
                .expanded(0, inViewMargin);
        bool moved = false;
        for (auto& row : rows_)
        {
            if (row.slot == nullptr) continue;
            auto& slot = *row.slot;
            if (!row.bounds.intersects(view) || row.bounds.getHeight() <= 0)
            {
                if (auto* card = cardOf(row); card != nullptr && card->getParentComponent() == this)
                    removeChildComponent(card);
                continue;
            }
            measure(slot);
            auto* card = slot.card.get();
            card->setNeedle(needle_);
            if (card->getParentComponent() != this) addAndMakeVisible(*card);
            const int h = slot.measuredHeight;
            if (h != row.bounds.getHeight()) moved = true;
            card->setBounds(row.bounds.withHeight(h));
        }
        if (moved) placeRows();
    }

    // Measures the cards a few milliseconds at a time until every one is known.
    void timerCallback() override
    {
        if (!laidOut_) return; // no width to measure for yet
        const auto end = juce::Time::getMillisecondCounterHiRes() + 3.0;
        bool changed = false;
        for (auto& slot : slots_)
        {
            if (juce::Time::getMillisecondCounterHiRes() > end) break;
            changed = measure(slot) || changed;
        }
        if (allMeasured()) stopTimer();
        if (changed) placeRows();
    }

    OstrelManualPages& pages_;
    std::vector<Slot> slots_;
    std::vector<Row> rows_;
    juce::String needle_;
    int viewWidth_ = 1;
    bool laidOut_ = false; // for a width the view has: nothing is measured before
    bool placing_ = false;
};

// Scrolls the viewport to a target over 0.25 s, easing in and out.
class OstrelManualPages::ScrollAnimation : private juce::Timer
{
public:
    ScrollAnimation(juce::Viewport& viewport, int target)
        : viewport_(viewport), from_(viewport.getViewPositionY()), to_(target)
    {
        start_ = juce::Time::getMillisecondCounterHiRes();
        startTimerHz(60);
    }
    bool running() const { return isTimerRunning(); }

private:
    void timerCallback() override
    {
        const double t = std::min((juce::Time::getMillisecondCounterHiRes() - start_) / 250.0, 1.0);
        const double eased = t < 0.5 ? 2.0 * t * t : 1.0 - 2.0 * (1.0 - t) * (1.0 - t);
        viewport_.setViewPosition(viewport_.getViewPositionX(),
                                  juce::roundToInt(from_ + (to_ - from_) * eased));
        if (t >= 1.0) stopTimer();
    }

    juce::Viewport& viewport_;
    int from_, to_;
    double start_ = 0.0;
};

void OstrelManualPages::CloseButton::mouseUp(const juce::MouseEvent& e)
{
    if (getLocalBounds().contains(e.getPosition()) && onClick) onClick();
}

void OstrelManualPages::CloseButton::paint(juce::Graphics& g)
{
    const auto box = getLocalBounds().toFloat();
    manualglyphs::cross(g, box.withSizeKeepingCentre(10.0f, 10.0f), OstrelManualShade::dim(), 2.0f);
    g.setColour(OstrelManualShade::rule());
    g.drawRoundedRectangle(box.reduced(0.5f), 5.5f, 1.0f);
}

OstrelManualPages::OstrelManualPages(Contents contents)
    : contents_(std::move(contents)), search_(contents_.ink)
{
    setWantsKeyboardFocus(true);
    setTitle(contents_.plate + " field manual");
    search_.onChange = [this] { queryChanged(); };
    search_.onEscape = [this] { close(); };
    addAndMakeVisible(search_);
    closeButton_.setTitle("Close the manual");
    closeButton_.onClick = [this] { close(); };
    addAndMakeVisible(closeButton_);
    viewport_.setScrollBarsShown(true, false);
    viewport_.setScrollBarThickness(8);
    viewport_.getVerticalScrollBar().setColour(juce::ScrollBar::thumbColourId,
                                               OstrelManualShade::dim().withAlpha(0.5f));
    viewport_.getVerticalScrollBar().setColour(juce::ScrollBar::trackColourId,
                                               juce::Colours::transparentBlack);
    addAndMakeVisible(viewport_);
    column_ = std::make_unique<Column>(*this);
    viewport_.setViewedComponent(column_.get(), false);
    rebuild();
}

OstrelManualPages::~OstrelManualPages()
{
    *alive_ = false;
    animation_.reset();
    viewport_.setViewedComponent(nullptr, false);
}

void OstrelManualPages::setCompact(bool compact)
{
    compact_ = compact;
    resized();
    repaint();
}

void OstrelManualPages::close()
{
    if (contents_.close) contents_.close();
}

void OstrelManualPages::rebuild()
{
    const OstrelManualQuery q = currentQuery();
    const juce::String trimmed = q.trimmed();
    lastTrimmed_ = trimmed;
    std::vector<Column::Row> rows;
    const auto block = [&rows](juce::Component* c)
    {
        if (c != nullptr) rows.push_back({c->getComponentID(), c, nullptr, {}});
    };
    // A block made at its first showing and kept.
    const auto kept = [](std::unique_ptr<juce::Component>& slot, auto make) -> juce::Component*
    {
        if (slot == nullptr) slot = make();
        return slot.get();
    };

    if (trimmed.isEmpty())
    {
        block(kept(thesis_,
                   [this]
                   {
                       auto thesis =
                           std::make_unique<OstrelManualThesisBlock>(contents_.book.thesis, contents_.ink);
                       thesis->onLink = [this](const juce::String& url) { openLink(url); };
                       return thesis;
                   }));
        if (contents_.front && !std::exchange(frontAsked_, true))
            front_ = contents_.front([this](const juce::String& id) { jumpTo(id, true); });
        block(front_.get());
    }

    // Each entry tested once, its search form kept for the next keystroke.
    auto& slots = column_->slots();
    std::vector<bool> matching(slots.size(), trimmed.isEmpty());
    if (trimmed.isNotEmpty())
        for (std::size_t i = 0; i < slots.size(); ++i)
            matching[i] = Column::matches(slots[i], trimmed);
    const auto anyIn = [&](std::size_t from, std::size_t to)
    {
        for (std::size_t i = from; i < to; ++i)
            if (matching[i]) return true;
        return false;
    };
    // The last search's empty result stays alive until the column lets it go.
    auto lastEmptyResult = std::move(emptyResult_);
    if (trimmed.isNotEmpty() && !anyIn(0, matching.size()))
    {
        emptyResult_ = std::make_unique<OstrelManualEmptyResult>(trimmed, contents_.hint);
        block(emptyResult_.get());
    }

    groupHeaders_.resize(contents_.book.groups.size());
    std::size_t next = 0;
    for (std::size_t g = 0; g < contents_.book.groups.size(); ++g)
    {
        const auto& group = contents_.book.groups[g];
        const std::size_t first = next;
        next += group.entries.size();
        if (trimmed.isEmpty() || anyIn(first, next))
            block(kept(groupHeaders_[g],
                       [&] { return std::make_unique<OstrelManualGroupHeader>(group, contents_.ink); }));
        for (std::size_t i = first; i < next; ++i)
            if (matching[i]) rows.push_back({juceString(slots[i].entry->id), nullptr, &slots[i], {}});
    }

    if (trimmed.isEmpty())
    {
        if (contents_.book.colophon)
            block(kept(closing_, [this]
                       { return std::make_unique<OstrelManualClosingText>(*contents_.book.colophon); }));
        block(kept(version_, [this] { return std::make_unique<OstrelVersionLine>(contents_.plate); }));
    }
    column_->setRows(std::move(rows), trimmed);
    lastEmptyResult.reset();
    layoutColumn();
}

void OstrelManualPages::queryChanged()
{
    if (currentQuery().trimmed() == lastTrimmed_) return; // spaces at either end change nothing
    rebuild();
    // Back to the top, without animation, when the top anchor is shown.
    if (row(topID) != nullptr) jumpTo(topID, false);
}

void OstrelManualPages::layoutColumn()
{
    const int width =
        viewport_.getMaximumVisibleWidth() > 0 ? viewport_.getMaximumVisibleWidth() : viewport_.getWidth();
    if (width <= 0) return; // not shown yet: resized() lays the column out for its width
    column_->layoutFor(width);
}

juce::Component* OstrelManualPages::row(const juce::String& id) const
{
    const auto* r = column_->find(id);
    return r != nullptr ? column_->made(*r) : nullptr;
}

std::vector<juce::Component*> OstrelManualPages::rows() const
{
    std::vector<juce::Component*> out;
    for (const auto& r : column_->rows())
        if (auto* c = column_->made(r)) out.push_back(c);
    return out;
}

std::vector<juce::String> OstrelManualPages::rowIDs() const
{
    std::vector<juce::String> out;
    for (const auto& r : column_->rows())
        out.push_back(r.id);
    return out;
}

std::optional<juce::Rectangle<int>> OstrelManualPages::rowBounds(const juce::String& id) const
{
    const auto* r = column_->find(id);
    return r != nullptr ? std::optional(r->bounds) : std::nullopt;
}

void OstrelManualPages::jumpTo(const juce::String& id, bool animated)
{
    if (column_->find(id) == nullptr) return;
    column_->measureThrough(id); // every card above it measured: its place is exact
    const int maxY = std::max(column_->getHeight() - viewport_.getViewHeight(), 0);
    const int y = std::clamp(column_->find(id)->bounds.getY(), 0, maxY);
    animation_.reset();
    if (animated)
        animation_ = std::make_unique<ScrollAnimation>(viewport_, y);
    else
        viewport_.setViewPosition(0, y);
}

bool OstrelManualPages::openLink(const juce::String& url)
{
    const juce::String prefix = juce::String(OstrelManualMarkup::scheme.data()) + "://";
    const juce::String host = url.startsWith(prefix)
                                  ? url.substring(prefix.length()).upToFirstOccurrenceOf("/", false, false)
                                  : juce::String();
    if (host.isEmpty())
    {
        // Not an in-book link: the system opens web and mail addresses; anything else goes nowhere.
        if (url.startsWithIgnoreCase("https://") || url.startsWithIgnoreCase("http://") ||
            url.startsWithIgnoreCase("mailto:"))
            juce::URL(url).launchInDefaultBrowser();
        return false;
    }
    search_.setQuery({});
    juce::MessageManager::callAsync(
        [this, weak = std::weak_ptr<bool>(alive_), host]
        {
            if (auto alive = weak.lock(); alive && *alive) jumpTo(host, true);
        });
    return true;
}

int OstrelManualPages::titleWidth() const
{
    const auto pieces = platePieces(contents_.plate);
    float w = 0.0f;
    for (const auto& p : pieces)
        w += wordmarkFont().getStringWidthFloat(p);
    if (pieces.size() == 2) w += wordmarkFont().getStringWidthFloat("-");
    const auto fm = compact_ ? withKerning(PanelFonts::mono(8.0f, FontWeight::medium), 1.3f)
                             : withKerning(PanelFonts::mono(10.0f, FontWeight::medium), 2.5f);
    return static_cast<int>(std::ceil(std::max(w, fm.getStringWidthFloat("FIELD MANUAL"))));
}

int OstrelManualPages::headerHeight() const
{
    const auto fm =
        compact_ ? PanelFonts::mono(8.0f, FontWeight::medium) : PanelFonts::mono(10.0f, FontWeight::medium);
    const int title = static_cast<int>(std::ceil(wordmarkFont().getHeight() + 3.0f + fm.getHeight()));
    return barPadTop + std::max(title, controlHeight) + barPadBottom;
}

void OstrelManualPages::resized()
{
    const int w = getWidth();
    const int frame = std::min(w, maxContentWidth);
    auto bar = juce::Rectangle<int>((w - frame) / 2, 0, frame, headerHeight())
                   .withTrimmedLeft(barPadSide)
                   .withTrimmedRight(barPadSide)
                   .withTrimmedTop(barPadTop)
                   .withTrimmedBottom(barPadBottom);
    titleArea_ = bar.removeFromLeft(titleWidth());
    bar.removeFromLeft(barSpacing);
    closeButton_.setBounds(
        bar.removeFromRight(controlHeight).withSizeKeepingCentre(controlHeight, controlHeight));
    bar.removeFromRight(barSpacing);
    search_.setBounds(bar.withSizeKeepingCentre(bar.getWidth(), controlHeight));

    const int top = headerHeight() + 1;
    const int oldY = viewport_.getViewPositionY();
    viewport_.setBounds(0, top, w, std::max(getHeight() - top, 0));
    layoutColumn();
    viewport_.setViewPosition(0, oldY);
}

void OstrelManualPages::paintTitle(juce::Graphics& g) const
{
    const auto pieces = platePieces(contents_.plate);
    const auto font = wordmarkFont();
    float x = static_cast<float>(titleArea_.getX());
    const float top = static_cast<float>(titleArea_.getY());
    const auto fm = compact_ ? withKerning(PanelFonts::mono(8.0f, FontWeight::medium), 1.3f)
                             : withKerning(PanelFonts::mono(10.0f, FontWeight::medium), 2.5f);
    const float titleH = font.getHeight() + 3.0f + fm.getHeight();
    const float y = top + (static_cast<float>(titleArea_.getHeight()) - titleH) / 2.0f;
    const auto piece = [&](const juce::String& text, juce::Colour colour)
    {
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText(font, text, x, y + font.getAscent());
        g.setColour(colour);
        glyphs.draw(g);
        x += font.getStringWidthFloat(text);
    };
    if (!pieces.isEmpty()) piece(pieces[0], OstrelManualShade::bright());
    if (pieces.size() == 2)
    {
        piece("-", contents_.ink.accent);
        piece(pieces[1], OstrelManualShade::bright());
    }
    juce::GlyphArrangement caption;
    caption.addLineOfText(fm, "FIELD MANUAL", static_cast<float>(titleArea_.getX()),
                          y + font.getHeight() + 3.0f + fm.getAscent());
    g.setColour(contents_.ink.accent);
    caption.draw(g);
}

void OstrelManualPages::paint(juce::Graphics& g)
{
    g.fillAll(OstrelManualShade::page());
    paintTitle(g);
    g.setColour(OstrelManualShade::rule());
    g.fillRect(0, headerHeight(), getWidth(), 1);
}

bool OstrelManualPages::keyPressed(const juce::KeyPress& key)
{
    if (key == juce::KeyPress::escapeKey)
    {
        close();
        return true;
    }
    return false;
}

} // namespace q51
