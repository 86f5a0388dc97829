/*
 * Builds and draws one manual entry as a rounded card. The constructor typesets the title and each
 * body paragraph through OstrelManualTypeset::searchable, and keeps each one's search form in
 * searched_ (title first, then paragraphs) so later searches can find hits without retypesetting.
 * layout computes every position for one width and caches it, so resized, heightForWidth, paint
 * and urlAt all read the same origins and areas. setNeedle only recomputes hits and repaints.
 * Pointer moves and clicks map a point to a link URL, and a click that was not a drag hands that
 * URL to onLink.
 */
#include "ui/manual/OstrelManualEntry.h"

#include "ui/manual/OstrelManualText.h"
#include "ui/manual/OstrelManualTypeset.h"
#include "ui/support/PanelFonts.h"

namespace q51
{
namespace
{
// Padding between the card's edge and its content, in pixels.
constexpr float padLeft = 16.0f, padRight = 16.0f, padTop = 15.0f, padBottom = 17.0f;
// Gap before each paragraph and before the figure.
constexpr float stackSpacing = 11.0f;
// Gap between the number and the title, and between the title and the tag.
constexpr float headingSpacing = 10.0f;
// Extra space above the figure, added to stackSpacing.
constexpr float figureTop = 4.0f;
constexpr float cornerRadius = 12.0f;

juce::Font numberFont()
{
    return withKerning(PanelFonts::mono(9.5f, FontWeight::medium), 1.0f);
}
juce::Font tagFont()
{
    return withKerning(PanelFonts::mono(8.5f, FontWeight::semibold), 1.4f);
}

// The title's look: semibold mono in the ink's accent colour, with a heavy weight of the same face
// as its second font.
OstrelManualTypeset::Look titleLook(const OstrelManualInk& ink)
{
    const auto font = withKerning(PanelFonts::mono(12.0f, FontWeight::semibold), 2.2f);
    return {font,  ink.accent, withKerning(PanelFonts::mono(12.0f, FontWeight::heavy), 2.2f), false, 0.0f,
            false, true};
}

OstrelManualTypeset::Look paragraphLook()
{
    return {PanelFonts::plain(14.5f, FontWeight::regular),
            OstrelManualShade::body(),
            PanelFonts::plain(14.5f, FontWeight::bold),
            true,
            5.0f,
            false};
}

} // namespace

// A figure passed with `figured` false is destroyed here, so only figured entries add a child
// component.
OstrelManualEntry::OstrelManualEntry(OstrelManualBook::Entry entry, OstrelManualInk ink, juce::String needle,
                                     bool figured, std::unique_ptr<OstrelManualFigure> figure)
    : entry_(std::move(entry)), ink_(ink), needle_(std::move(needle)),
      figure_(figured ? std::move(figure) : nullptr),
      title_({}, {}) // typeset below, with the text its hits are found in
{
    setComponentID(juceString(entry_.id));
    auto title = OstrelManualTypeset::searchable(entry_.title, needle_, ink_, titleLook(ink_));
    title_ = std::move(title.paragraph);
    // The title's form goes first, so paragraph i's form is at searched_[i + 1] in setNeedle.
    searched_.push_back(std::move(title.searched));
    for (const auto& p : entry_.body)
    {
        auto paragraph = OstrelManualTypeset::searchable(p, needle_, ink_, paragraphLook());
        paragraphs_.push_back(std::move(paragraph.paragraph));
        searched_.push_back(std::move(paragraph.searched));
    }
    if (figure_) addAndMakeVisible(*figure_);
}

void OstrelManualEntry::setNeedle(const juce::String& needle)
{
    // An identical needle returns early: no hits are recomputed and nothing repaints.
    if (needle == needle_) return;
    needle_ = needle;
    // Each setHits reports whether that paragraph's hits changed. The call comes before `||
    // changed` so every paragraph is updated; with the operands swapped, short-circuiting would
    // skip the rest after the first change.
    bool changed = title_.setHits(manualtext::occurrencesIgnoringCase(searched_.front(), needle_));
    for (std::size_t i = 0; i < paragraphs_.size(); ++i)
        changed =
            paragraphs_[i].setHits(manualtext::occurrencesIgnoringCase(searched_[i + 1], needle_)) || changed;
    if (changed) repaint();
}

void OstrelManualEntry::layout(float width)
{
    // Layout is cached per exact width. laidOutWidth_ starts at -1, so the first call always runs.
    if (width == laidOutWidth_) return;
    laidOutWidth_ = width;
    // Clamped to at least 1, so a card narrower than its padding still lays out (width 20 gives 1
    // rather than -12).
    const float inner = std::max(width - padLeft - padRight, 1.0f);

    // Heading row: number, title (wraps), spacer, where tag; aligned on the first baseline.
    const auto nFont = numberFont();
    const float numberWidth = nFont.getStringWidthFloat(juceString(entry_.n));
    float tagWidth = 0.0f;
    juce::String tag;
    if (entry_.where)
    {
        tag = manualtext::upperCased(juceString(*entry_.where));
        // The tag's width is its text plus 8 pixels on each side; paint draws the text at the same
        // 8-pixel inset.
        tagWidth = tagFont().getStringWidthFloat(tag) + 16.0f;
    }
    // Example: width 400 gives inner 368; with a 20-pixel number and a 60-pixel tag the title gets
    // 368 - 20 - 10 - 70 = 268.
    float titleWidth =
        inner - numberWidth - headingSpacing - (entry_.where ? tagWidth + headingSpacing : 0.0f);
    titleWidth = std::max(titleWidth, 20.0f);
    title_.layout(titleWidth);

    // A title with no lines falls back to the title font's ascent, so the row still has a
    // baseline.
    const float titleBaseline =
        title_.lineCount() > 0 ? title_.firstBaseline() : titleLook(ink_).font.getAscent();
    // The tag pill is its font height plus 3 pixels above and below the text.
    const float tagHeight = tagFont().getHeight() + 6.0f;
    const float tagBaselineInTag = 3.0f + tagFont().getAscent();
    // The row's first baseline sits low enough for every piece's ascent.
    const float baseline =
        std::max({titleBaseline, nFont.getAscent(), entry_.where ? tagBaselineInTag : 0.0f});
    const float top = padTop;
    numberBaseline_ = top + baseline;
    numberArea_ = {padLeft, top + baseline - nFont.getAscent(), numberWidth, nFont.getHeight()};
    // The title's origin is shifted so its own first baseline lands on the shared row baseline.
    titleOrigin_ = {padLeft + numberWidth + headingSpacing, top + baseline - titleBaseline};
    titleArea_ = {titleOrigin_.x, titleOrigin_.y, titleWidth, title_.height()};
    // Cleared on every layout, so an entry without `where` never keeps a stale tag box.
    tagArea_.reset();
    float rowBottom = std::max(numberArea_.getBottom(), titleArea_.getBottom());
    if (entry_.where)
    {
        // The tag is right-aligned to the inner edge, with its text baseline on the row baseline.
        tagArea_ = juce::Rectangle<float>(padLeft + inner - tagWidth, top + baseline - tagBaselineInTag,
                                          tagWidth, tagHeight);
        rowBottom = std::max(rowBottom, tagArea_->getBottom());
    }
    // Paragraphs start 1 pixel below the tallest piece of the heading row.
    float y = rowBottom + 1.0f;

    // Origins are rebuilt in paragraph order, parallel to paragraphs_, because paint and urlAt
    // index the two together.
    paragraphOrigins_.clear();
    for (auto& p : paragraphs_)
    {
        y += stackSpacing;
        p.layout(inner);
        paragraphOrigins_.push_back({padLeft, y});
        y += p.height();
    }
    if (figure_)
    {
        y += stackSpacing + figureTop;
        const float h = figure_->heightForWidth(inner);
        figureArea_ = {padLeft, y, inner, h};
        y += h;
    }
    // height_ is the full card height, which heightForWidth rounds up.
    height_ = y + padBottom;
}

int OstrelManualEntry::heightForWidth(int width)
{
    // Lays out at the asked width to measure it. When that differs from the component's current,
    // non-zero width, it lays out again at the current width, so painting keeps matching the
    // bounds. A zero-width component keeps the measured layout.
    layout(static_cast<float>(width));
    const int height = static_cast<int>(std::ceil(height_));
    if (width != getWidth() && getWidth() > 0) layout(static_cast<float>(getWidth()));
    return height;
}

void OstrelManualEntry::resized()
{
    layout(static_cast<float>(getWidth()));
    // The figure's height is rounded up rather than rounded, so it is never cut short by a
    // fraction of a pixel.
    if (figure_)
        figure_->setBounds(juce::roundToInt(figureArea_.getX()), juce::roundToInt(figureArea_.getY()),
                           juce::roundToInt(figureArea_.getWidth()),
                           static_cast<int>(std::ceil(figureArea_.getHeight())));
}

void OstrelManualEntry::paint(juce::Graphics& g)
{
    const auto card = getLocalBounds().toFloat();
    {
        // Clipped to the rounded shape so the fill and contents stay inside the corners. The
        // outline is drawn after the state is restored, so the clip does not cut it.
        juce::Graphics::ScopedSaveState clip(g);
        juce::Path shape;
        shape.addRoundedRectangle(card, cornerRadius);
        g.reduceClipRegion(shape);
        g.setColour(OstrelManualShade::card());
        g.fillRect(card);

        g.setColour(OstrelManualShade::faint());
        juce::GlyphArrangement number;
        number.addLineOfText(numberFont(), juceString(entry_.n), numberArea_.getX(), numberBaseline_);
        number.draw(g);

        title_.draw(g, titleOrigin_);

        if (tagArea_)
        {
            const auto tag = manualtext::upperCased(juceString(*entry_.where));
            g.setColour(OstrelManualShade::dim());
            juce::GlyphArrangement text;
            // The 3-pixel offset plus the ascent matches tagBaselineInTag in layout.
            text.addLineOfText(tagFont(), tag, tagArea_->getX() + 8.0f,
                               tagArea_->getY() + 3.0f + tagFont().getAscent());
            text.draw(g);
            g.setColour(OstrelManualShade::rule());
            // A radius of half the inset height gives the tag fully round ends.
            g.drawRoundedRectangle(tagArea_->reduced(0.5f), (tagArea_->getHeight() - 1.0f) / 2.0f, 1.0f);
        }

        for (std::size_t i = 0; i < paragraphs_.size(); ++i)
            paragraphs_[i].draw(g, paragraphOrigins_[i]);
    }
    g.setColour(OstrelManualShade::rule());
    // Inset by half a pixel so the 1-pixel stroke lies inside the bounds.
    g.drawRoundedRectangle(card.reduced(0.5f), cornerRadius, 1.0f);
}

juce::String OstrelManualEntry::urlAt(juce::Point<float> p) const
{
    // The title is tested only inside its area and wins over the paragraphs. Points are made local
    // by subtracting each origin; paragraphs are tested in order and the first non-empty URL is
    // returned.
    if (titleArea_.contains(p))
        if (auto url = title_.urlAt(p - titleOrigin_); url.isNotEmpty()) return url;
    for (std::size_t i = 0; i < paragraphs_.size(); ++i)
        if (auto url = paragraphs_[i].urlAt(p - paragraphOrigins_[i]); url.isNotEmpty()) return url;
    return {};
}

void OstrelManualEntry::mouseMove(const juce::MouseEvent& e)
{
    setMouseCursor(urlAt(e.position).isNotEmpty() ? juce::MouseCursor::PointingHandCursor
                                                  : juce::MouseCursor::NormalCursor);
}

void OstrelManualEntry::mouseUp(const juce::MouseEvent& e)
{
    // A press that ends a drag never opens a link.
    if (e.mouseWasDraggedSinceMouseDown()) return;
    // onLink may be empty, in which case a click on a link does nothing.
    if (auto url = urlAt(e.position); url.isNotEmpty() && onLink) onLink(url);
}

} // namespace q51
