/*
 * Implements the manual's non-entry rows: the thesis, the empty-search notice, chapter headers and
 * the closing text. Each block builds its paragraphs once in its constructor. layFor lays them out
 * for a width, caching the last width so repeated calls skip the work, and paint draws that cached
 * layout. Because heightForWidth may measure at a width other than the component's, it lays out
 * again for the component's own width before returning, so paint always sees the shown layout.
 */
#include "ui/manual/OstrelManualBlocks.h"

#include "app/Notices.h"
#include "ui/manual/ManualFonts.h"
#include "ui/manual/OstrelManualText.h"
#include "ui/manual/OstrelManualTypeset.h"
#include "ui/support/PanelFonts.h"
#include "ui/support/PanelText.h"

namespace q51
{
namespace
{
using manualtext::upperCased;

// A paragraph of one font and colour, without markup.
OstrelManualParagraph plainParagraph(const juce::String& text, juce::Font font, juce::Colour colour,
                                     float lineSpacing = 0.0f, bool centred = false)
{
    // One run spanning the whole text, [0, length), with the given font and colour; no further
    // runs or extras.
    return OstrelManualParagraph(text, {{{0, text.length()}, {std::move(font), colour, false}, {}}}, {},
                                 lineSpacing, centred);
}

// Rounds up so a fractional last line is never cut off; 57.2 becomes 58.
int ceilHeight(float h)
{
    return static_cast<int>(std::ceil(h));
}
} // namespace

// Measuring at another width replaces the cached layout, so this lays out again for the current
// width. While the component is still 0 wide, the probe width's layout is kept until resized.
int OstrelManualBlock::heightForWidth(int width)
{
    const int height = layFor(width);
    if (width != getWidth() && getWidth() > 0) layFor(getWidth());
    return height;
}

void OstrelManualBlock::resized()
{
    // layFor's width cache makes this cheap when the width hasn't changed.
    layFor(getWidth());
}

// ---- Thesis -------------------------------------------------------------------------------------

namespace
{
// A 2-point accent bar at the left edge, text inset 16 points, and 10 points between paragraphs.
constexpr float thesisBarWidth = 2.0f, thesisInset = 16.0f, thesisSpacing = 10.0f;
// The outer margins bound the accent bar; the inner pad separates the bar's ends from the text.
constexpr float thesisOuterTop = 6.0f, thesisOuterBottom = 8.0f, thesisInnerPad = 2.0f;
} // namespace

OstrelManualThesisBlock::OstrelManualThesisBlock(const OstrelManualBook::Thesis& thesis,
                                                 const OstrelManualInk& ink)
    : ink_(ink), heading_(plainParagraph(upperCased(juceString(thesis.heading)),
                                         withKerning(PanelFonts::plain(19.0f, FontWeight::heavy), 0.8f),
                                         OstrelManualShade::bright()))
{
    setComponentID("manual-top");
    // Every body paragraph is typeset with this one look, using the 16.5-point serif.
    const OstrelManualTypeset::Look look{ManualFonts::serif(16.5f),
                                         OstrelManualShade::bright(),
                                         ManualFonts::serif(16.5f),
                                         true,
                                         5.0f,
                                         false,
                                         false};
    for (const auto& p : thesis.body)
        paragraphs_.push_back(OstrelManualTypeset::paragraph(p, {}, ink_, look));
    if (thesis.line)
        line_.emplace(plainParagraph(upperCased(juceString(*thesis.line)),
                                     withKerning(PanelFonts::mono(9.0f, FontWeight::semibold), 3.0f),
                                     ink_.accent));
}

void OstrelManualThesisBlock::layout(float width)
{
    // laidOut_ starts at −1, so the first call always lays out. Widths come from ints, so exact
    // equality is a reliable cache test.
    if (width == laidOut_) return;
    laidOut_ = width;
    const float inner = std::max(width - thesisInset, 1.0f);
    origins_.clear();
    // For example, with a heading 24 tall and one paragraph 40 tall and no line: heading at 8,
    // paragraph at 8 + 24 + 10 = 42, height 42 + 40 + 2 + 8 = 92.
    float y = thesisOuterTop + thesisInnerPad;
    heading_.layout(inner);
    // Origins are pushed as heading, then each paragraph, then the line. paint and mouseUp read
    // paragraph i at i + 1 and the line at back().
    origins_.push_back({thesisInset, y});
    y += heading_.height();
    for (auto& p : paragraphs_)
    {
        y += thesisSpacing;
        p.layout(inner);
        origins_.push_back({thesisInset, y});
        y += p.height();
    }
    if (line_)
    {
        // The line sits 2 points further below than paragraphs do.
        y += thesisSpacing + 2.0f;
        line_->layout(inner);
        origins_.push_back({thesisInset, y});
        y += line_->height();
    }
    height_ = y + thesisInnerPad + thesisOuterBottom;
}

int OstrelManualThesisBlock::layFor(int width)
{
    layout(static_cast<float>(width));
    return ceilHeight(height_);
}

void OstrelManualThesisBlock::paint(juce::Graphics& g)
{
    g.setColour(ink_.accent);
    // The bar runs from the outer top margin to the outer bottom margin, covering both inner pads
    // and all the text.
    g.fillRect(juce::Rectangle<float>(0.0f, thesisOuterTop, thesisBarWidth,
                                      height_ - thesisOuterTop - thesisOuterBottom));
    heading_.draw(g, origins_[0]);
    for (std::size_t i = 0; i < paragraphs_.size(); ++i)
        paragraphs_[i].draw(g, origins_[i + 1]);
    if (line_) line_->draw(g, origins_.back());
}

void OstrelManualThesisBlock::mouseUp(const juce::MouseEvent& e)
{
    // A drag never follows a link, and nothing happens without a handler. Only body paragraphs are
    // hit-tested, each with the point moved into its own coordinates, and the first paragraph that
    // finds a URL wins.
    if (e.mouseWasDraggedSinceMouseDown() || !onLink) return;
    for (std::size_t i = 0; i < paragraphs_.size(); ++i)
        if (auto url = paragraphs_[i].urlAt(e.position - origins_[i + 1]); url.isNotEmpty())
        {
            onLink(url);
            return;
        }
}

// ---- Empty result -------------------------------------------------------------------------------

juce::String OstrelManualEmptyResult::capitalised(const juce::String& s)
{
    juce::String out;
    // A word starts at the beginning and after any character that is not a letter or digit. Digits
    // count as word characters, so "2X" becomes "2x", and in "SPLICE, ARP" the comma and space
    // mark the next word.
    bool wordStart = true;
    for (auto p = s.getCharPointer(); !p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        const bool letter = juce::CharacterFunctions::isLetterOrDigit(c);
        out += juce::String::charToString(letter ? (wordStart ? manualtext::upper(c) : manualtext::lower(c))
                                                 : c);
        wordStart = !letter;
    }
    return out;
}

// The header declares headingText_ and hintText_ before the paragraphs, so both strings are
// already set when the paragraphs are built from them.
OstrelManualEmptyResult::OstrelManualEmptyResult(const juce::String& query, const juce::String& hint)
    : headingText_(juceString(noticeText(Notice::nothingFound, {upperCased(query).toStdString()}))),
      hintText_(juceString(noticeText(Notice::tryAFaceplateName, {capitalised(hint).toStdString()}))),
      heading_(plainParagraph(headingText_, withKerning(PanelFonts::mono(12.0f, FontWeight::semibold), 1.5f),
                              OstrelManualShade::bright())),
      hintParagraph_(plainParagraph(hintText_, PanelFonts::plain(14.5f), OstrelManualShade::body()))
{
    setComponentID("manual-top");
}

void OstrelManualEmptyResult::layout(float width)
{
    if (width == laidOut_) return;
    laidOut_ = width;
    // 20 points above, the heading, an 8-point gap, the hint and 20 below. paint places the hint
    // at 20 + heading height + 8 to match.
    height_ = 20.0f + heading_.layout(width) + 8.0f + hintParagraph_.layout(width) + 20.0f;
}

int OstrelManualEmptyResult::layFor(int width)
{
    layout(static_cast<float>(width));
    return ceilHeight(height_);
}

void OstrelManualEmptyResult::paint(juce::Graphics& g)
{
    heading_.draw(g, {0.0f, 20.0f});
    hintParagraph_.draw(g, {0.0f, 20.0f + heading_.height() + 8.0f});
}

// ---- Group header -------------------------------------------------------------------------------

OstrelManualGroupHeader::OstrelManualGroupHeader(const OstrelManualBook::Group& group,
                                                 const OstrelManualInk& ink)
    : numeral_(plainParagraph(juceString(group.numeral), ManualFonts::serif(22.0f, true), ink.accent)),
      title_(plainParagraph(upperCased(juceString(group.title)),
                            withKerning(PanelFonts::plain(15.0f, FontWeight::heavy), 1.2f),
                            OstrelManualShade::bright()))
{
    // The ID carries the numeral as written, so two groups with the same numeral get the same ID.
    setComponentID("group-" + juceString(group.numeral));
}

void OstrelManualGroupHeader::layout(float width)
{
    if (width == laidOut_) return;
    laidOut_ = width;
    // The numeral takes its natural width (up to a third of the row); the title wraps in the rest.
    numeral_.layout(width / 3.0f);
    numeralWidth_ = 0.0f;
    // A range far longer than any numeral covers all its text. The rightmost edge of its areas is
    // the numeral's natural width.
    for (const auto& r : numeral_.areaOf({0, 1 << 20}))
        numeralWidth_ = std::max(numeralWidth_, r.getRight());
    // The title takes what remains after the numeral and a 12-point gap, kept at least 1.
    title_.layout(std::max(width - numeralWidth_ - 12.0f, 1.0f));
    // First baselines are aligned, with each paragraph shifted down by baseline_ minus its own
    // first baseline. For example, a numeral with baseline 20 and height 26 and a title with
    // baseline 14 and height 40: the title drops 6, so rowBottom = 46.
    baseline_ = std::max(numeral_.firstBaseline(), title_.firstBaseline());
    const float rowBottom = std::max(baseline_ - numeral_.firstBaseline() + numeral_.height(),
                                     baseline_ - title_.firstBaseline() + title_.height());
    // An 18-point top margin, the row, a 9-point gap, the 1-point rule and 2 points below it.
    // paint draws the rule at height − 3.
    height_ = 18.0f + rowBottom + 9.0f + 1.0f + 2.0f;
}

int OstrelManualGroupHeader::layFor(int width)
{
    layout(static_cast<float>(width));
    return ceilHeight(height_);
}

void OstrelManualGroupHeader::paint(juce::Graphics& g)
{
    numeral_.draw(g, {0.0f, 18.0f + baseline_ - numeral_.firstBaseline()});
    title_.draw(g, {numeralWidth_ + 12.0f, 18.0f + baseline_ - title_.firstBaseline()});
    g.setColour(OstrelManualShade::rule());
    g.fillRect(juce::Rectangle<float>(0.0f, height_ - 2.0f - 1.0f, static_cast<float>(getWidth()), 1.0f));
}

// ---- Closing text -------------------------------------------------------------------------------

OstrelManualClosingText::OstrelManualClosingText(const std::string& colophon)
    : text_(plainParagraph(juceString(colophon), ManualFonts::serif(15.0f, true), OstrelManualShade::bright(),
                           4.0f, true))
{
    setComponentID("closing-text");
}

int OstrelManualClosingText::layFor(int width)
{
    // The integer height is cached, so a repeated width returns without laying out again.
    if (static_cast<float>(width) == laidOut_) return height_;
    laidOut_ = static_cast<float>(width);
    // A 14-point top margin, the centred text with 4-point line spacing, and 4 points below.
    height_ = ceilHeight(14.0f + text_.layout(laidOut_) + 4.0f);
    return height_;
}

void OstrelManualClosingText::paint(juce::Graphics& g)
{
    text_.draw(g, {0.0f, 14.0f});
}

} // namespace q51
