/*
 * Measures and draws a section heading: the name, an optional chevron, and two rules unless bare.
 * idealSize() counts the rules only at their least width. parts() stretches them so that they
 * reach both edges, with the name and chevron between. paint() draws from parts(), and mouseUp()
 * runs the tap action.
 */
#include "ui/kit/SectionTitle.h"

#include "ui/support/Palette.h"
#include "ui/support/PanelFonts.h"
#include "ui/support/PanelGestures.h"
#include "ui/support/PanelSymbols.h"
#include "ui/support/PanelText.h"

namespace q51
{

namespace
{
constexpr float chevronPoints = 7.0f;

juce::Font titleFont()
{
    // The same font is used for measuring and drawing, so the measured parts match the drawn text.
    return withKerning(PanelFonts::condensed(11.0f, FontWeight::bold), 1.76f);
}
} // namespace

SectionTitle::SectionTitle(juce::String title, bool bare, std::function<void()> onTap)
    : title_(std::move(title)), bare_(bare), onTap_(std::move(onTap))
{
    // A title without an action leaves presses to the panel behind it.
    setInterceptsMouseClicks(onTap_ != nullptr, false);
}

float SectionTitle::textWidth() const
{
    return textLineWidth(titleFont(), title_);
}

juce::Point<float> SectionTitle::chevronSize() const
{
    return showsChevron() ? symbolSize(Symbol::chevronDown, chevronPoints) : juce::Point<float>{};
}

juce::Point<float> SectionTitle::idealSize() const
{
    // The height is the tallest of the text line, the chevron and (only when not bare) the rule.
    const float height = juce::jmax(textLineHeight(titleFont()), chevronSize().y, bare_ ? 0.0f : ruleHeight);
    float width = textWidth();
    if (showsChevron()) width += spacing + chevronSize().x;
    // Rules add only their least width and a gap each; parts() widens them to fill the bounds.
    if (showsRules()) width += 2.0f * (ruleMinWidth + spacing);
    return {width, height};
}

SectionTitle::Parts SectionTitle::parts() const
{
    const auto bounds = getLocalBounds().toFloat();
    const float h = idealSize().y;
    const float top = bounds.getY() + (bounds.getHeight() - h) * 0.5f;
    const float midY = top + h * 0.5f;
    const float tw = textWidth();
    const auto chev = chevronSize();
    const float middle = tw + (showsChevron() ? spacing + chev.x : 0.0f);

    Parts p;
    // Without rules, the text and chevron are centred together in the bounds.
    float x = bounds.getCentreX() - middle * 0.5f;
    if (showsRules())
    {
        // For example, width 120, middle 50 and spacing 4 give rules of (120 − 50 − 8) / 2 = 31.
        // The text starts at 35, and the right rule runs from 89 to 120.
        const float rule = juce::jmax(ruleMinWidth, (bounds.getWidth() - middle - 2.0f * spacing) * 0.5f);
        x = bounds.getX() + rule + spacing;
        p.leftRule = {bounds.getX(), midY - ruleHeight * 0.5f, rule, ruleHeight};
        p.rightRule = {x + middle + spacing, midY - ruleHeight * 0.5f, rule, ruleHeight};
    }
    p.text = {x, midY - textLineHeight(titleFont()) * 0.5f, tw, textLineHeight(titleFont())};
    if (showsChevron()) p.chevron = {x + tw + spacing, midY - chev.y * 0.5f, chev.x, chev.y};
    return p;
}

void SectionTitle::paint(juce::Graphics& g)
{
    const auto p = parts();
    if (showsRules())
    {
        g.setColour(Palette::graphite());
        g.fillRect(p.leftRule);
        g.fillRect(p.rightRule);
    }
    g.setColour(Palette::accent());
    // The title is always drawn whole, at its own size.
    juce::GlyphArrangement glyphs;
    // The text's baseline is its top plus the font ascent.
    glyphs.addLineOfText(titleFont(), title_, p.text.getX(), p.text.getY() + titleFont().getAscent());
    glyphs.draw(g);
    if (showsChevron())
        drawSymbol(g, Symbol::chevronDown, p.chevron, chevronPoints, FontWeight::bold,
                   Palette::accent().withAlpha(0.55f));
}

void SectionTitle::mouseUp(const juce::MouseEvent& e)
{
    // A secondary click is left alone and does not count as a tap.
    if (isSecondaryClick(e)) return; // the panel's menu, nothing else
    if (onTap_ && isTap(e, getLocalBounds().toFloat())) onTap_();
}

} // namespace q51
