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

    if (needle.isNotEmpty())
    {
        const juce::String hay = manualtext::searchForm(out.text);
        const juce::String pin = manualtext::searchForm(needle);
        for (int at = hay.indexOf(pin); at >= 0; at = hay.indexOf(at + pin.length(), pin))
            out.hits.emplace_back(at, at + pin.length());
    }
    return out;
}

const OstrelManualStyledText::Piece* OstrelManualStyledText::pieceAt(int index) const
{
    for (const Piece& p : pieces)
        if (p.range.contains(index)) return &p;
    return nullptr;
}

} // namespace q51
