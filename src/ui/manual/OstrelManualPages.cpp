#include "ui/manual/OstrelManualPages.h"

#include "ui/manual/OstrelManualBlocks.h"
#include "ui/manual/OstrelManualEntry.h"
#include "ui/manual/OstrelManualGlyphs.h"
#include "ui/manual/OstrelManualMarkup.h"
#include "ui/manual/OstrelManualText.h"
#include "ui/manual/OstrelVersionLine.h"
#include "ui/support/PanelFonts.h"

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

// The scrolling column: the rows of the book for the current search text.
class OstrelManualPages::Column : public juce::Component
{
public:
    std::vector<std::unique_ptr<juce::Component>> rows;

    int layoutFor(int viewWidth)
    {
        const int frame = std::min(viewWidth, maxContentWidth);
        const int inner = std::max(frame - 2 * columnPad, 1);
        const int x = (viewWidth - frame) / 2 + columnPad;
        int y = columnPad;
        bool first = true;
        for (auto& row : rows)
        {
            const int h = heightOf(*row, inner);
            if (h <= 0)
            {
                row->setBounds(x, y, inner, 0);
                continue;
            }
            if (!first) y += rowSpacing;
            first = false;
            row->setBounds(x, y, inner, h);
            y += h;
        }
        setSize(viewWidth, y + columnPad);
        return getHeight();
    }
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
    column_ = std::make_unique<Column>();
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
    auto& rows = column_->rows;
    column_->removeAllChildren();
    rows.clear();

    const auto onLink = [this](const juce::String& url) { openLink(url); };
    if (trimmed.isEmpty())
    {
        auto thesis = std::make_unique<OstrelManualThesisBlock>(contents_.book.thesis, contents_.ink);
        thesis->onLink = onLink;
        rows.push_back(std::move(thesis));
        if (contents_.front)
            if (auto front = contents_.front([this](const juce::String& id) { jumpTo(id, true); }))
                rows.push_back(std::move(front));
    }
    else if (q.matchCount(contents_.book) == 0)
        rows.push_back(std::make_unique<OstrelManualEmptyResult>(trimmed, contents_.hint));

    for (const auto& group : contents_.book.groups)
    {
        if (trimmed.isEmpty() || q.groupHasMatch(group))
            rows.push_back(std::make_unique<OstrelManualGroupHeader>(group, contents_.ink));
        for (const auto& entry : group.entries)
        {
            if (trimmed.isNotEmpty() && !OstrelManualQuery::matches(entry, trimmed)) continue;
            auto figure = contents_.figure ? contents_.figure(entry.id) : nullptr;
            auto card = std::make_unique<OstrelManualEntry>(
                entry, contents_.ink, trimmed, contents_.figured.count(entry.id) > 0, std::move(figure));
            card->onLink = onLink;
            rows.push_back(std::move(card));
        }
    }

    if (trimmed.isEmpty())
    {
        if (contents_.book.colophon)
            rows.push_back(std::make_unique<OstrelManualClosingText>(*contents_.book.colophon));
        rows.push_back(std::make_unique<OstrelVersionLine>(contents_.plate));
    }
    for (auto& row : rows)
        column_->addAndMakeVisible(*row);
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
    column_->layoutFor(std::max(width, 1));
}

juce::Component* OstrelManualPages::row(const juce::String& id) const
{
    for (const auto& r : column_->rows)
        if (r->getComponentID() == id) return r.get();
    return nullptr;
}

std::vector<juce::Component*> OstrelManualPages::rows() const
{
    std::vector<juce::Component*> out;
    for (const auto& r : column_->rows)
        out.push_back(r.get());
    return out;
}

void OstrelManualPages::jumpTo(const juce::String& id, bool animated)
{
    auto* target = row(id);
    if (target == nullptr) return;
    const int maxY = std::max(column_->getHeight() - viewport_.getViewHeight(), 0);
    const int y = std::clamp(target->getY(), 0, maxY);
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
