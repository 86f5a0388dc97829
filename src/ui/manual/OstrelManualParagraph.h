#pragma once

#include <optional>
#include <utility>
#include <vector>

#include <juce_graphics/juce_graphics.h>

namespace q51
{

// A wrapped paragraph of mixed fonts, laid out by the field manual itself so that it knows where
// every character stands: search hits get a background behind exactly their characters, and a
// click finds the link under it. Lines break between words; a word wider than the line breaks
// between characters. Main thread only (it measures with fonts).
class OstrelManualParagraph
{
public:
    struct Style
    {
        juce::Font font;
        juce::Colour colour;
        bool underline = false;
    };

    struct Span
    {
        juce::Range<int> chars; // of the text
        Style style;
        juce::String url; // a link's target URL, empty for none
    };

    struct Highlight
    {
        std::vector<juce::Range<int>> ranges;
        juce::Colour background;
        juce::Colour text;
    };

    // `spans` cover the text in order; characters outside every span take the first span's style.
    OstrelManualParagraph(juce::String text, std::vector<Span> spans, Highlight hits = {},
                          float lineSpacing = 0.0f, bool centred = false);

    // Lays the text out for `width` points and returns the height it takes.
    float layout(float width);
    float height() const { return height_; }
    float firstBaseline() const { return lines_.empty() ? 0.0f : lines_.front().baseline; }
    int lineCount() const { return static_cast<int>(lines_.size()); }

    // Marks other characters as search hits. Hits change colours only, never the layout, so the
    // lines stay as laid out; false when the ranges were already these.
    bool setHits(std::vector<juce::Range<int>> ranges);
    const std::vector<juce::Range<int>>& hits() const { return hits_.ranges; }

    void draw(juce::Graphics& g, juce::Point<float> origin) const;

    // The URL of the link under `point` (relative to the paragraph's origin); empty for none.
    juce::String urlAt(juce::Point<float> point) const;

    // The area that characters [start, end) cover, one rectangle per line, for tests and hits.
    std::vector<juce::Rectangle<float>> areaOf(juce::Range<int> chars) const;

private:
    struct Placed // a piece of one span on one line
    {
        juce::Range<int> chars;
        int span = 0;
        float x = 0.0f;
        float width = 0.0f;
    };
    struct Line
    {
        std::vector<Placed> pieces;
        float top = 0.0f, baseline = 0.0f, bottom = 0.0f;
    };

    int spanOf(int index) const;
    float widthOf(juce::Range<int> chars, int span) const;
    float xWithin(const Placed& p, int index) const;

    juce::String text_;
    std::vector<juce::juce_wchar> chars_;
    std::vector<Span> spans_;
    Highlight hits_;
    float lineSpacing_;
    bool centred_;
    float width_ = 0.0f;
    float height_ = 0.0f;
    std::vector<Line> lines_;

    // What draw() paints, shaped once per layout: each run of glyphs in its colour, behind it the
    // hit's ground, and the underlines, relative to the paragraph's origin.
    struct Run
    {
        juce::GlyphArrangement glyphs;
        juce::Colour colour;
        std::optional<juce::Rectangle<float>> ground; // a search hit's background
        juce::Rectangle<float> reach;                 // where its ink can fall, with room to spare
    };
    struct Drawing
    {
        std::vector<Run> runs;
        std::vector<std::pair<juce::Rectangle<float>, juce::Colour>> underlines;
    };
    Drawing shape() const;
    mutable std::optional<Drawing> drawing_; // made at the first draw after a layout
};

} // namespace q51
