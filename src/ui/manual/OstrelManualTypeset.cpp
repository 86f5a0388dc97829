/*
 * Builds a paragraph from markup: OstrelManualStyledText supplies the shown text, pieces and hits,
 * and each piece becomes a span whose font, colour, underline and URL come from the Look and the
 * ink. The search form is taken before any upper-casing; since upper-casing maps one character to
 * one, its positions and the hit ranges still fall on the paragraph's own characters.
 */
#include "ui/manual/OstrelManualTypeset.h"

#include "ui/manual/OstrelManualStyledText.h"
#include "ui/manual/OstrelManualText.h"
#include "ui/support/PanelFonts.h"

namespace q51
{

juce::Font OstrelManualTypeset::labelFont()
{
    return withKerning(PanelFonts::mono(12.0f, FontWeight::semibold), 0.7f);
}

OstrelManualParagraph OstrelManualTypeset::paragraph(std::string_view markup, const juce::String& needle,
                                                     const OstrelManualInk& ink, const Look& look)
{
    // Builds the whole Searchable and keeps only the paragraph, dropping the search form.
    return searchable(markup, needle, ink, look).paragraph;
}

OstrelManualTypeset::Searchable OstrelManualTypeset::searchable(std::string_view markup,
                                                                const juce::String& needle,
                                                                const OstrelManualInk& ink, const Look& look)
{
    using Style = OstrelManualStyledText::Style;
    auto styled = OstrelManualStyledText::make(markup, needle);
    auto searched = manualtext::searchFormOf(styled.text);
    if (look.uppercase) styled.text = manualtext::upperCased(styled.text); // one character for one

    std::vector<OstrelManualParagraph::Span> spans;
    for (const auto& piece : styled.pieces)
    {
        // Every span starts in the plain look, not underlined and with no URL; only the cases
        // below change it.
        OstrelManualParagraph::Span span{piece.range, {look.font, look.colour, false}, {}};
        switch (piece.style)
        {
        case Style::plain:
            break;
        case Style::label:
            // Without styled, a label keeps the plain look, though make has already put its text
            // in capitals.
            if (look.styled) span.style = {labelFont(), OstrelManualShade::bright(), false};
            break;
        case Style::link:
            // Links get the soft accent and an underline whether or not the look is styled.
            span.style = {look.font, ink.accentSoft, true};
            span.url = piece.url;
            break;
        case Style::strong:
            // strongFont applies in every case; the bright shade only when styled.
            span.style = {look.strongFont, look.styled ? OstrelManualShade::bright() : look.colour, false};
            break;
        }
        spans.push_back(std::move(span));
    }
    // Hits are drawn on the soft accent in the onAccent text colour.
    return {OstrelManualParagraph(styled.text, std::move(spans), {styled.hits, ink.accentSoft, ink.onAccent},
                                  look.lineSpacing, look.centred),
            std::move(searched)};
}

} // namespace q51
