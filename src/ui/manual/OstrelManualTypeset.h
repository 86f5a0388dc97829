#pragma once

#include <string_view>

#include "ui/manual/OstrelManualParagraph.h"
#include "ui/manual/OstrelManualShade.h"
#include "ui/manual/OstrelManualText.h"

namespace q51
{

// Turns a marked-up text into a paragraph ready to lay out: fonts and colours for each kind of
// piece, links underlined in the ink's soft accent, search hits in the ink's hit colours.
struct OstrelManualTypeset
{
    struct Look
    {
        juce::Font font; // plain text
        juce::Colour colour;
        juce::Font strongFont; // strong text (with `styled`, also in the bright shade)
        bool styled = true;    // labels and strong text get the manual's own styling
        float lineSpacing = 0.0f;
        bool centred = false;
        bool uppercase = false; // shown text in capitals; link targets keep their case
    };

    // Labels: 12 pt semibold monospaced, bright, kerning 0.7 when styled; otherwise the plain look.
    static juce::Font labelFont();

    static OstrelManualParagraph paragraph(std::string_view markup, const juce::String& needle,
                                           const OstrelManualInk& ink, const Look& look);

    // A paragraph with the text its hits are found in, kept for the next search: the shown text
    // before any upper-casing (one character for one, so its hits fall on the paragraph's own).
    struct Searchable
    {
        OstrelManualParagraph paragraph;
        manualtext::SearchForm searched;
    };
    static Searchable searchable(std::string_view markup, const juce::String& needle,
                                 const OstrelManualInk& ink, const Look& look);
};

} // namespace q51
