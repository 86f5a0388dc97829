#pragma once

#include <string_view>
#include <vector>

#include <juce_core/juce_core.h>

namespace q51
{

// A marked-up paragraph or title made ready to draw: the shown text with the style of each
// piece and the ranges where the search text was found. Ranges count characters of `text`.
// The view turns the styles into fonts and colours; see OstrelManualEntry.
struct OstrelManualStyledText
{
    enum class Style
    {
        plain,
        label, // shown in capitals
        link,  // a working link: `url` is set and the piece is underlined
        strong
    };

    struct Piece
    {
        juce::Range<int> range;
        Style style = Style::plain;
        juce::String url;
    };

    juce::String text;
    std::vector<Piece> pieces;          // in order, covering `text` without gaps
    std::vector<juce::Range<int>> hits; // in order, never overlapping

    // Renders `markup`; a non-empty `needle` is looked for in the shown text, ignoring case, and
    // each hit continues after the end of the previous one.
    static OstrelManualStyledText make(std::string_view markup, const juce::String& needle);

    // The piece that holds character `index`; null outside the text.
    const Piece* pieceAt(int index) const;
};

} // namespace q51
