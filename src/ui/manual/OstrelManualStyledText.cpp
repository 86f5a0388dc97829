/*
 * Renders markup into one string plus contiguous styled pieces, then finds the needle's hits in
 * that string. Each markup run is converted, upper-cased if it is a label, and appended; its
 * piece's range is the text length before and after the append, so pieces follow one another with
 * no gap or overlap.
 */
#include "ui/manual/OstrelManualStyledText.h"

#include "ui/manual/OstrelManualMarkup.h"
#include "ui/manual/OstrelManualText.h"

namespace q51
{

OstrelManualStyledText OstrelManualStyledText::make(std::string_view markup, const juce::String& needle)
{
    using Kind = OstrelManualMarkup::Run::Kind;
    OstrelManualStyledText out;
    for (const auto& run : OstrelManualMarkup::runs(markup))
    {
        juce::String shown = juceString(run.text);
        Piece piece;
        switch (run.kind)
        {
        case Kind::text:
            break;
        case Kind::label:
            shown = manualtext::upperCased(shown);
            piece.style = Style::label;
            break;
        case Kind::link:
            piece.url = juceString(OstrelManualMarkup::linkURL(run.target));
            // A link whose target gives no URL stays a plain piece with an empty url, so it is
            // neither underlined nor clickable.
            if (piece.url.isNotEmpty()) piece.style = Style::link;
            break;
        case Kind::strong:
            piece.style = Style::strong;
            break;
        }
        const int start = out.text.length();
        out.text += shown;
        piece.range = {start, out.text.length()};
        out.pieces.push_back(std::move(piece));
    }

    // Searched once every run is appended, so one hit may stretch across several pieces.
    out.hits = manualtext::occurrencesIgnoringCase(out.text, needle);
    return out;
}

const OstrelManualStyledText::Piece* OstrelManualStyledText::pieceAt(int index) const
{
    // A linear scan over half-open ranges: an index equal to the text's length finds nothing, and
    // an empty piece never holds one.
    for (const Piece& p : pieces)
        if (p.range.contains(index)) return &p;
    return nullptr;
}

} // namespace q51
