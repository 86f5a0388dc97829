// Panel text: every text of the panel's tables draws from a real glyph, fitting shrinks then cuts.
#include <gtest/gtest.h>

#include <set>

#include <Q51Resources.h>
#include <nlohmann/json.hpp>

#include "app/SynthController.h"
#include "core/FactoryPatches.h"
#include "core/PanelSections.h"
#include "core/ParamTable.h"
#include "core/ScaleType.h"
#include "ui/support/PanelFonts.h"
#include "ui/support/PanelText.h"
#include "ui/support/PanelTypeface.h"

namespace q51
{
namespace
{

// The length is passed explicitly, so the view need not be null-terminated.
juce::String str(std::string_view s)
{
    return juce::String::fromUTF8(s.data(), static_cast<int>(s.size()));
}

// Every text the panel's tables hold, with the symbols its other views print.
std::vector<juce::String> panelTexts()
{
    // Duplicates are kept; the vector only has to reach every text at least once.
    std::vector<juce::String> texts;
    for (const auto& section : panelSections())
    {
        texts.push_back(str(section.title));
        for (const auto& s : section.sliders)
            texts.push_back(str(s.label));
        for (const auto& s : section.switches)
        {
            texts.push_back(str(s.label));
            for (auto o : s.options)
                texts.push_back(str(o));
        }
    }
    for (const auto& def : ParamTable::all())
    {
        texts.push_back(str(def.name));
        for (const auto& o : def.options)
            texts.push_back(str(o));
    }
    for (auto name : keyRootNames())
        texts.push_back(str(name));
    for (const auto& scale : ScaleType::all())
    {
        texts.push_back(str(scale.name));
        // The shortened scale name is printed too, so it needs its own check beside the full name.
        texts.push_back(str(SynthController::shortScaleName(scale.name)));
    }
    for (const auto& p : factoryPatches().patches)
        texts.push_back(str(p.name));
    for (const auto& [name, category] : factoryPatches().categories)
        texts.push_back(str(category));
    // Marks the panel's other views print: wave shapes, arrows, separators, quotes and signs.
    texts.push_back(juce::CharPointer_UTF8(
        "\xe2\x8a\x93 \xe2\x8a\x94 \xe2\x97\xba \xe2\x99\xaf \xe2\x99\xad \xe2\x80\xb9 \xe2\x80\xba "
        "\xc2\xb7 \xe2\x88\x92 \xe2\x9c\x95 \xe2\x97\x8f \xe2\x86\x93 \xe2\x86\x92 \xe2\x80\x94 "
        "\xe2\x80\x93 \xe2\x80\xa6 \xe2\x80\x9c \xe2\x80\x9d \xc2\xb1 0123456789 +-/=%:()'\"?!&,."));
    return texts;
}

// `name` appears only in failure messages.
struct Face
{
    const char* name;
    juce::Font font;
};

// Five weights across three families give 15 faces, all at 10 pt.
std::vector<Face> allFaces()
{
    std::vector<Face> faces;
    for (auto w :
         {FontWeight::regular, FontWeight::medium, FontWeight::semibold, FontWeight::bold, FontWeight::heavy})
    {
        faces.push_back({"condensed", PanelFonts::condensed(10.0f, w)});
        faces.push_back({"mono", PanelFonts::mono(10.0f, w)});
        faces.push_back({"plain", PanelFonts::plain(10.0f, w)});
    }
    return faces;
}

TEST(PanelText, EveryCharacterOfThePanelsTextsHasAGlyphInEveryFace)
{
    const auto texts = panelTexts();
    for (const auto& face : allFaces())
    {
        // Only a PanelTypeface offers `covers` and the fallback glyph codes, so any other typeface
        // stops the test for that face.
        auto* typeface = dynamic_cast<PanelTypeface*>(face.font.getTypefacePtr().get());
        ASSERT_NE(typeface, nullptr) << face.name;
        for (const auto& text : texts)
        {
            juce::Array<int> glyphs;
            juce::Array<float> offsets;
            typeface->getGlyphPositions(text, glyphs, offsets);
            // One glyph per character, so `glyphs[i]` lines up with `text[i]` in the loop below.
            ASSERT_EQ(glyphs.size(), text.length());
            for (int i = 0; i < text.length(); ++i)
            {
                const auto c = text[i];
                EXPECT_TRUE(typeface->covers(c))
                    << face.name << " lacks U+" << juce::String::toHexString((int)c) << " of " << text;
                // The replacement code with the fallback bit set means neither the primary face
                // nor the fallback had the character.
                EXPECT_NE(glyphs[i], 0xFFFD | PanelTypeface::fallbackBit) << text;
                // Whitespace is skipped here because a space legitimately has an empty outline.
                if (!juce::CharacterFunctions::isWhitespace(c))
                {
                    juce::Path outline;
                    EXPECT_TRUE(typeface->getOutlineForGlyph(glyphs[i], outline));
                    EXPECT_FALSE(outline.isEmpty()) << face.name << " draws nothing for " << text;
                }
            }
        }
    }
}

// Walks the parsed manual recursively and gathers every decoded character of every string value;
// keys are not visited, since iterating an object yields its values.
void collectStrings(const nlohmann::json& j, std::set<juce::juce_wchar>& chars)
{
    if (j.is_string())
    {
        const auto& s = j.get_ref<const std::string&>();
        const auto text = juce::String::fromUTF8(s.data(), static_cast<int>(s.size()));
        for (int i = 0; i < text.length(); ++i)
            chars.insert(text[i]);
    }
    // With nlohmann::json, iterating a primitive visits that value itself once, so the
    // `is_structured` guard is what stops a string from recursing into itself forever.
    for (const auto& item : j) // objects and arrays; a scalar has no items
        if (j.is_structured()) collectStrings(item, chars);
}

TEST(PanelText, EveryCharacterOfTheFieldManualHasAGlyph)
{
    // The embedded resource is read with its explicit size.
    const auto book = nlohmann::json::parse(
        std::string(Q51Resources::FieldManual_json, static_cast<size_t>(Q51Resources::FieldManual_jsonSize)));
    std::set<juce::juce_wchar> chars;
    collectStrings(book, chars);
    // More than 40 distinct characters shows the parse found real text, so the loop below cannot
    // pass on a near-empty manual.
    ASSERT_GT(chars.size(), 40u);
    for (const auto& font :
         {PanelFonts::condensed(10.0f), PanelFonts::condensed(10.0f, FontWeight::bold),
          PanelFonts::plain(10.0f), PanelFonts::plain(10.0f, FontWeight::bold), PanelFonts::mono(10.0f)})
    {
        auto* typeface = dynamic_cast<PanelTypeface*>(font.getTypefacePtr().get());
        ASSERT_NE(typeface, nullptr);
        for (auto c : chars)
        {
            if (juce::CharacterFunctions::isWhitespace(c)) continue;
            EXPECT_TRUE(typeface->covers(c))
                << font.getTypefaceName() << " lacks U+" << juce::String::toHexString((int)c);
        }
    }
}

TEST(PanelText, CharactersTheCondensedFaceLacksComeFromTheFallbackAtTheSameSize)
{
    const auto font = PanelFonts::condensed(10.0f, FontWeight::semibold);
    auto* typeface = dynamic_cast<PanelTypeface*>(font.getTypefacePtr().get());
    ASSERT_NE(typeface, nullptr);
    // The probe can fail: the condensed face itself has no sharp sign or square cap.
    for (juce::juce_wchar c : {0x266F, 0x2293, 0x2294, 0x25FA})
    {
        // Not in the primary face yet covered means the character is served by the fallback.
        EXPECT_FALSE(typeface->primaryHas(c));
        EXPECT_TRUE(typeface->covers(c));
    }
    EXPECT_TRUE(typeface->primaryHas('C'));

    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    // A character from the primary face keeps its code point as its glyph number ('C' stays 'C');
    // a borrowed one is its code point ORed with `fallbackBit`.
    typeface->getGlyphPositions(juce::CharPointer_UTF8("C\xe2\x99\xaf"), glyphs, offsets);
    ASSERT_EQ(glyphs.size(), 2);
    EXPECT_EQ(glyphs[0], 'C');
    EXPECT_EQ(glyphs[1], 0x266F | PanelTypeface::fallbackBit);
    juce::Path sharp, letter;
    typeface->getOutlineForGlyph(glyphs[1], sharp);
    typeface->getOutlineForGlyph(glyphs[0], letter);
    // The borrowed sharp stands about as tall as the letter beside it.
    EXPECT_NEAR(sharp.getBounds().getHeight() / letter.getBounds().getHeight(), 1.0f, 0.35f);
}

TEST(PanelText, ACharacterNoFaceHasDrawsTheReplacementMarkNotTheMissingGlyphBox)
{
    auto* typeface = dynamic_cast<PanelTypeface*>(PanelFonts::condensed(10.0f).getTypefacePtr().get());
    ASSERT_NE(typeface, nullptr);
    const juce::juce_wchar unknown = 0x1F3B9; // no face here draws a musical keyboard emoji
    EXPECT_FALSE(typeface->covers(unknown));
    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    typeface->getGlyphPositions(juce::String::charToString(unknown), glyphs, offsets);
    // An uncovered character maps to the replacement code with the fallback bit rather than an
    // empty glyph. `offsets[1]`, the end of the first glyph, being above 0 shows the mark still
    // takes up room.
    EXPECT_EQ(glyphs[0], 0xFFFD | PanelTypeface::fallbackBit);
    EXPECT_GT(offsets[1], 0.0f);
}

TEST(PanelText, PointSizesAreTheEm)
{
    // Roboto's em is 2048 units and its ascent plus descent 2400, so 10 pt is 11.72 pixels high.
    const auto font = PanelFonts::condensed(10.0f);
    EXPECT_NEAR(font.getHeight(), 10.0f * 2400.0f / 2048.0f, 0.05f);
    // A capital stands about 0.71 em high in Roboto.
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText(font, "H", 0.0f, 0.0f);
    juce::Path outline;
    glyphs.createPath(outline);
    // At 10 pt, 0.71 em gives 7.1 pt, allowed within 0.3.
    EXPECT_NEAR(outline.getBounds().getHeight(), 7.1f, 0.3f);
}

TEST(PanelText, KerningAddsPointsAfterEveryCharacter)
{
    const auto plain = PanelFonts::condensed(10.0f, FontWeight::semibold);
    const auto kerned = withKerning(plain, 0.5f);
    // Four characters at 0.5 pt give 2 pt, so the last character gets its extra space as well.
    EXPECT_NEAR(textLineWidth(kerned, "RATE") - textLineWidth(plain, "RATE"), 4 * 0.5f, 0.01f);
}

TEST(PanelText, FittingShrinksToTheMinimumScaleThenCutsWithAnEllipsis)
{
    const auto font = withKerning(PanelFonts::condensed(10.0f, FontWeight::semibold), 0.5f);
    const juce::String text = "OSCILLATOR";
    const float full = textLineWidth(font, text);

    // One point of spare room leaves both the text and the height untouched.
    const auto fits = fitLine(text, font, full + 1.0f, 0.5f);
    EXPECT_EQ(fits.text, text);
    EXPECT_FLOAT_EQ(fits.font.getHeight(), font.getHeight());

    // 80 % of the width is above the 0.5 minimum scale, so the height shrinks to 0.8 and nothing
    // is cut.
    const auto shrunk = fitLine(text, font, full * 0.8f, 0.5f);
    EXPECT_EQ(shrunk.text, text);
    EXPECT_NEAR(shrunk.font.getHeight(), font.getHeight() * 0.8f, 0.01f);
    EXPECT_LE(shrunk.width, full * 0.8f + 0.01f);
    // Kerning shrinks with the letters.
    EXPECT_FLOAT_EQ(shrunk.font.getExtraKerningFactor(), font.getExtraKerningFactor());

    // 30 % is below the 0.5 floor, so the height stops at half and the text is then cut to end in
    // an ellipsis.
    const auto cut = fitLine(text, font, full * 0.3f, 0.5f);
    EXPECT_NEAR(cut.font.getHeight(), font.getHeight() * 0.5f, 0.01f);
    EXPECT_TRUE(cut.text.endsWith(juce::String::charToString(0x2026)));
    EXPECT_TRUE(text.startsWith(cut.text.dropLastCharacters(1)));
    EXPECT_LE(cut.width, full * 0.3f);

    // With no minimum-scale argument the height stays as it is and the text is cut straight away.
    const auto noShrink = fitLine(text, font, full * 0.8f);
    EXPECT_FLOAT_EQ(noShrink.font.getHeight(), font.getHeight());
    EXPECT_TRUE(noShrink.text.endsWith(juce::String::charToString(0x2026)));

    // Half a point leaves no room even for the ellipsis, and a NaN width also yields empty text.
    EXPECT_TRUE(fitLine(text, font, 0.5f).text.isEmpty());
    EXPECT_TRUE(fitLine(text, font, std::nanf("")).text.isEmpty());
}

// The cut a fit should find: the longest of the text's first k characters, blanks before the
// "…" dropped, that fits; found here the slow way, one character more at a time.
juce::String longestFittingCut(const juce::String& text, const juce::Font& font, float width)
{
    const auto trimmed = text.trimEnd();
    const auto ellipsis = juce::String::charToString(0x2026);
    juce::String best;
    // `jmax` with 1 lets empty text still try k = 0, which gives a lone ellipsis. The loop stops
    // at the first candidate that is too wide, because widths only grow with k.
    for (int k = 0; k < juce::jmax(trimmed.length(), 1); ++k)
    {
        // Trailing blanks go before the ellipsis: for "A  B  C" at k = 3 the prefix "A  " becomes
        // "A…".
        const auto candidate = trimmed.substring(0, k).trimEnd() + ellipsis;
        if (textLineWidth(font, candidate) > width) break;
        best = candidate;
    }
    return best;
}

TEST(PanelText, ACutIsTheLongestThatFitsWhateverTheLengthInFewMeasurements)
{
    const auto font = withKerning(PanelFonts::condensed(14.0f, FontWeight::bold), 0.3f);
    std::string name;
    for (int i = 0; i < 10000; ++i)
        name += "LONG NAME ";
    // 10,000 copies of a 10-character phrase make a 100,000-character text.
    const auto huge = juce::String(name);
    const struct
    {
        juce::String text;
        float width;
    } cases[] = {
        {"OSCILLATOR BANK", 40.0f},
        {"A  B  C  D  E  F", 30.0f}, // blanks before a cut go
        {huge.substring(0, 300), 400.0f},
        {huge, 400.0f},
        {huge, 5.0f}, // room for the "…" alone, or for nothing
        {huge, 0.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.text.length()) + " characters in " + std::to_string(c.width));
        int measurements = 0;
        const auto counted = [&](const juce::Font& f, const juce::String& t)
        {
            ++measurements;
            return textLineWidth(f, t);
        };
        // The fifth argument replaces the width measurement, so the counting lambda sees every
        // measurement `fitLine` makes.
        const auto fitted = fitLine(c.text, font, c.width, 0.6f, counted);
        // The reference cut is taken at the 0.6 floor, so each case here is one that does not fit
        // even at the smallest height.
        const auto smallest = font.withHeight(font.getHeight() * 0.6f);
        EXPECT_EQ(fitted.text, longestFittingCut(c.text, smallest, c.width));
        EXPECT_LE(fitted.width, c.width);
        if (fitted.text.isNotEmpty())
        {
            // For non-empty text, the reported width must be the measured width of exactly the
            // returned text in the returned font.
            EXPECT_FLOAT_EQ(fitted.width, textLineWidth(fitted.font, fitted.text));
        }
        // Two of the whole text, then a search whose steps grow with the length's logarithm.
        int log2Length = 0;
        // This computes the ceiling of log2 of the length: 100,000 characters give 17 (2^17 =
        // 131,072), which allows 2 + 2 × 18 = 38 measurements.
        while ((1 << log2Length) < c.text.length())
            ++log2Length;
        EXPECT_LE(measurements, 2 + 2 * (log2Length + 1));
    }
    // The text itself is left as it is.
    EXPECT_EQ(huge.length(), 100000);
}

} // namespace
} // namespace q51
