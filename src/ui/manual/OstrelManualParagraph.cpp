/*
 * Lays out a paragraph of styled spans into lines at a given width, then draws it with search hits
 * marked and maps points and character ranges back to links and rectangles. The constructor
 * decodes the text into one code point per element, so every span and hit range counts characters,
 * not bytes. layout fills the lines of placed pieces and their vertical metrics. draw, urlAt and
 * areaOf read those lines. The drawing is shaped lazily on the first draw and cached until layout
 * or a changed set of hits resets it.
 */
#include "ui/manual/OstrelManualParagraph.h"

#include <algorithm>

namespace q51
{
namespace
{
bool isSpace(juce::juce_wchar c)
{
    return c == ' ' || c == '\t';
}
bool isBreak(juce::juce_wchar c)
{
    return c == '\n' || c == '\r';
}
} // namespace

OstrelManualParagraph::OstrelManualParagraph(juce::String text, std::vector<Span> spans, Highlight hits,
                                             float lineSpacing, bool centred)
    : text_(std::move(text)), spans_(std::move(spans)), hits_(std::move(hits)), lineSpacing_(lineSpacing),
      centred_(centred)
{
    for (auto p = text_.getCharPointer(); !p.isEmpty();)
        chars_.push_back(p.getAndAdvance());
    // With no spans given, one span with default style and no link covers the whole text, so span
    // 0 always exists for font lookups and for the fallback in spanOf.
    if (spans_.empty()) spans_.push_back({{0, static_cast<int>(chars_.size())}, {}, {}});
}

int OstrelManualParagraph::spanOf(int index) const
{
    // The first span that contains the index wins; an index that lies in no span falls back to
    // span 0.
    for (std::size_t s = 0; s < spans_.size(); ++s)
        if (spans_[s].chars.contains(index)) return static_cast<int>(s);
    return 0;
}

float OstrelManualParagraph::widthOf(juce::Range<int> chars, int span) const
{
    if (chars.isEmpty()) return 0.0f;
    // The range is measured as one string in its span's font, so kerning inside the range counts
    // toward the width.
    juce::String s(juce::CharPointer_UTF32(chars_.data() + chars.getStart()),
                   static_cast<std::size_t>(chars.getLength()));
    return spans_[static_cast<std::size_t>(span)].style.font.getStringWidthFloat(s);
}

float OstrelManualParagraph::xWithin(const Placed& p, int index) const
{
    // The index is clamped to the piece: an index before it gives p.x, and one past its end gives
    // p.x plus the piece's full width.
    return p.x +
           widthOf({p.chars.getStart(), std::clamp(index, p.chars.getStart(), p.chars.getEnd())}, p.span);
}

float OstrelManualParagraph::layout(float width)
{
    width_ = width;
    lines_.clear();
    const int n = static_cast<int>(chars_.size());

    std::vector<Line> lines(1);
    float x = 0.0f;
    // A run of spaces waits here and is placed only if a word follows on the same line, so spaces
    // at the end of a wrapped line take no width.
    juce::Range<int> pendingSpace;

    // Places [start, end) of one span at x on the current line.
    const auto place = [&](int start, int end, int span)
    {
        const float w = widthOf({start, end}, span);
        auto& pieces = lines.back().pieces;
        // A piece that continues the last one in the same span is merged into it, so "a", " ", "b"
        // in span 0 become one piece [0, 3).
        if (!pieces.empty() && pieces.back().span == span && pieces.back().chars.getEnd() == start)
        {
            pieces.back().chars.setEnd(end);
            pieces.back().width += w;
        }
        else
            pieces.push_back({{start, end}, span, x, w});
        x += w;
    };
    const auto newLine = [&]
    {
        lines.emplace_back();
        x = 0.0f;
        // A new line drops the waiting spaces, so a wrapped line never starts with a gap.
        pendingSpace = {};
    };
    // The pieces of [start, end) split where the span changes.
    const auto segments = [&](int start, int end)
    {
        std::vector<Placed> out;
        for (int i = start; i < end;)
        {
            const int span = spanOf(i);
            int j = i + 1;
            while (j < end && spanOf(j) == span)
                ++j;
            out.push_back({{i, j}, span, 0.0f, widthOf({i, j}, span)});
            i = j;
        }
        return out;
    };

    for (int i = 0; i < n;)
    {
        // CR LF counts as one break. Every break starts a line, so "a\n\nb" makes three lines, the
        // middle one empty.
        if (isBreak(chars_[static_cast<std::size_t>(i)]))
        {
            const bool crlf = chars_[static_cast<std::size_t>(i)] == '\r' && i + 1 < n &&
                              chars_[static_cast<std::size_t>(i + 1)] == '\n';
            i += crlf ? 2 : 1;
            newLine();
            continue;
        }
        int j = i + 1;
        const bool space = isSpace(chars_[static_cast<std::size_t>(i)]);
        while (j < n && !isBreak(chars_[static_cast<std::size_t>(j)]) &&
               isSpace(chars_[static_cast<std::size_t>(j)]) == space)
            ++j;
        if (space)
        {
            // Spaces at the start of a line are never kept.
            if (!lines.back().pieces.empty()) pendingSpace = {i, j};
            i = j;
            continue;
        }

        const auto word = segments(i, j);
        float wordWidth = 0.0f;
        for (const auto& s : word)
            wordWidth += s.width;
        float spaceWidth = 0.0f;
        for (const auto& s : segments(pendingSpace.getStart(), pendingSpace.getEnd()))
            spaceWidth += s.width;

        // A word wraps only if the line already holds something, so a word never moves down from
        // an empty line.
        if (!lines.back().pieces.empty() && x + spaceWidth + wordWidth > width) newLine();
        if (!pendingSpace.isEmpty())
            for (const auto& s : segments(pendingSpace.getStart(), pendingSpace.getEnd()))
                place(s.chars.getStart(), s.chars.getEnd(), s.span);
        pendingSpace = {};

        // The else branch is reached only on an empty line with a word wider than the whole width.
        if (wordWidth <= width - x || !lines.back().pieces.empty())
        {
            for (const auto& s : word)
                place(s.chars.getStart(), s.chars.getEnd(), s.span);
        }
        else
        {
            // Wider than a whole line: break between characters, at least one per line.
            for (int c = i; c < j; ++c)
            {
                const int span = spanOf(c);
                const float w = widthOf({c, c + 1}, span);
                // Each character is measured on its own here, so kerning between the broken
                // characters is not counted.
                if (!lines.back().pieces.empty() && x + w > width) newLine();
                place(c, c + 1, span);
            }
        }
        i = j;
    }

    // Each line is as tall as the largest ascent plus the largest descent of its pieces' fonts,
    // and lineSpacing goes between lines. For example, two lines of ascent 10 and descent 3 with
    // spacing 4 get baselines 10 and 27 and a height of 30.
    float y = 0.0f;
    for (std::size_t l = 0; l < lines.size(); ++l)
    {
        Line& line = lines[l];
        float ascent = 0.0f, descent = 0.0f;
        for (const auto& p : line.pieces)
        {
            const auto& font = spans_[static_cast<std::size_t>(p.span)].style.font;
            ascent = std::max(ascent, font.getAscent());
            descent = std::max(descent, font.getDescent());
        }
        if (line.pieces.empty())
        {
            // An empty line takes the first span's font, so a blank line keeps the height of a
            // text line.
            ascent = spans_.front().style.font.getAscent();
            descent = spans_.front().style.font.getDescent();
        }
        if (l > 0) y += lineSpacing_;
        line.top = y;
        line.baseline = y + ascent;
        line.bottom = line.baseline + descent;
        y = line.bottom;
        if (centred_ && !line.pieces.empty())
        {
            const auto& last = line.pieces.back();
            // The pieces run left to right, so the last one's end is the line's width. With width
            // 100 and a line ending at 60, every piece shifts right by 20.
            const float shift = (width - (last.x + last.width)) / 2.0f;
            for (auto& p : line.pieces)
                p.x += shift;
        }
    }
    // Empty text has zero height and no lines, even though one line was built.
    height_ = chars_.empty() ? 0.0f : y;
    lines_ = std::move(lines);
    if (chars_.empty()) lines_.clear();
    // Dropping the cached drawing makes the next draw shape the new lines.
    drawing_.reset();
    return height_;
}

bool OstrelManualParagraph::setHits(std::vector<juce::Range<int>> ranges)
{
    // Unchanged hits return false and keep the cached drawing.
    if (ranges == hits_.ranges) return false;
    hits_.ranges = std::move(ranges);
    drawing_.reset();
    return true;
}

OstrelManualParagraph::Drawing OstrelManualParagraph::shape() const
{
    Drawing d;
    for (const Line& line : lines_)
    {
        const float baseline = line.baseline;
        for (const Placed& p : line.pieces)
        {
            const Style& style = spans_[static_cast<std::size_t>(p.span)].style;

            // Cut the piece where hits begin and end; hit parts get their own colours.
            std::vector<int> cuts{p.chars.getStart(), p.chars.getEnd()};
            // Each hit edge strictly inside the piece becomes a cut. Duplicate cuts give empty
            // parts, which are skipped below.
            for (const auto& h : hits_.ranges)
                for (int edge : {h.getStart(), h.getEnd()})
                    if (edge > p.chars.getStart() && edge < p.chars.getEnd()) cuts.push_back(edge);
            std::sort(cuts.begin(), cuts.end());
            for (std::size_t c = 0; c + 1 < cuts.size(); ++c)
            {
                const juce::Range<int> part{cuts[c], cuts[c + 1]};
                if (part.isEmpty()) continue;
                // Every hit edge inside the piece is a cut, so a part lies wholly inside or wholly
                // outside the hits. Testing its first character is therefore enough.
                const bool hit = std::any_of(hits_.ranges.begin(), hits_.ranges.end(),
                                             [&](const auto& h) { return h.contains(part.getStart()); });
                const float x0 = xWithin(p, part.getStart());
                const float x1 = xWithin(p, part.getEnd());
                Run run;
                run.colour = hit ? hits_.text : style.colour;
                // A glyph may overhang its advance and the font's ascent and descent: a font's
                // height of room on every side.
                const float room = style.font.getHeight();
                run.reach = juce::Rectangle<float>(x0, baseline - style.font.getAscent(), x1 - x0,
                                                   style.font.getHeight())
                                .expanded(room);
                // Only hit parts get a ground, filled in the hit background colour behind their
                // glyphs.
                if (hit)
                    run.ground = juce::Rectangle<float>(x0, baseline - style.font.getAscent(), x1 - x0,
                                                        style.font.getHeight());
                run.glyphs.addLineOfText(
                    style.font,
                    juce::String(juce::CharPointer_UTF32(chars_.data() + part.getStart()),
                                 static_cast<std::size_t>(part.getLength())),
                    x0, baseline);
                d.runs.push_back(std::move(run));
            }
            // The underline covers the whole piece in the span's colour, including any hit parts
            // within it.
            if (style.underline)
                d.underlines.emplace_back(juce::Rectangle<float>(p.x, baseline + 1.5f, p.width, 1.0f),
                                          style.colour);
        }
    }
    return d;
}

void OstrelManualParagraph::draw(juce::Graphics& g, juce::Point<float> origin) const
{
    // Shaping happens once and is reused until layout or setHits resets it.
    if (!drawing_) drawing_ = shape();
    const auto at = juce::AffineTransform::translation(origin);
    // Runs wholly outside the area being painted are skipped: a scroll step or a repaint of a strip
    // draws only the lines it shows.
    const auto clip = g.getClipBounds().toFloat() - origin;
    for (const auto& run : drawing_->runs)
    {
        // The run's reach, not its glyph box, is tested against the clip, so overhanging glyph
        // edges still get redrawn.
        if (!run.reach.intersects(clip)) continue;
        // The ground is filled before the glyphs so that the text stays on top.
        if (run.ground)
        {
            g.setColour(hits_.background);
            g.fillRect(run.ground->translated(origin.x, origin.y));
        }
        g.setColour(run.colour);
        run.glyphs.draw(g, at);
    }
    // Underlines are drawn after all runs, without the clip test.
    for (const auto& [line, colour] : drawing_->underlines)
    {
        g.setColour(colour);
        g.fillRect(line.translated(origin.x, origin.y));
    }
}

juce::String OstrelManualParagraph::urlAt(juce::Point<float> point) const
{
    for (const Line& line : lines_)
    {
        // A line's target reaches half the line spacing beyond its top and bottom. Where two
        // lines' targets overlap, the earlier line wins.
        if (point.y < line.top - lineSpacing_ / 2.0f || point.y > line.bottom + lineSpacing_ / 2.0f) continue;
        for (const Placed& p : line.pieces)
            if (point.x >= p.x && point.x < p.x + p.width)
                return spans_[static_cast<std::size_t>(p.span)].url;
    }
    return {};
}

// The range gives one rectangle per line it touches, from the leftmost to the rightmost x of its
// pieces there, at full line height. A range that wraps therefore gives two rectangles, and the
// spaces dropped at the wrap are not covered.
std::vector<juce::Rectangle<float>> OstrelManualParagraph::areaOf(juce::Range<int> chars) const
{
    std::vector<juce::Rectangle<float>> out;
    for (const Line& line : lines_)
    {
        juce::Range<float> xs;
        bool any = false;
        for (const Placed& p : line.pieces)
        {
            const auto part = p.chars.getIntersectionWith(chars);
            if (part.isEmpty()) continue;
            const juce::Range<float> r{xWithin(p, part.getStart()), xWithin(p, part.getEnd())};
            xs = any ? xs.getUnionWith(r) : r;
            any = true;
        }
        if (any) out.emplace_back(xs.getStart(), line.top, xs.getLength(), line.bottom - line.top);
    }
    return out;
}

} // namespace q51
