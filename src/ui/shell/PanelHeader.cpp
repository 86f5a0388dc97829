/*
 * Draws the panel's header row and turns presses on it into controller calls. From left to right
 * it holds the wordmark, a previous-sound step, the sound's name display, a next-sound step and
 * the tape button. area() derives every item's rectangle from the current width alone, and both
 * painting and hit testing go through it. A press records the item under it, and the matching
 * release performs that item's action. A right click or a long press on the display calls onMenu_
 * instead, and menuShown_ then stops the release from acting. refresh() repaints only when the
 * shown name or edited state has changed.
 */
#include "ui/shell/PanelHeader.h"

#include "app/SynthController.h"
#include "ui/support/Palette.h"
#include "ui/support/PanelFonts.h"
#include "ui/support/PanelGestures.h"
#include "ui/support/PanelShapes.h"
#include "ui/support/PanelSymbols.h"
#include "ui/support/PanelText.h"

namespace q51
{

namespace
{

juce::Font markFont()
{
    return PanelFonts::plain(22.0f, FontWeight::bold);
}

juce::Font synthFont()
{
    return withKerning(PanelFonts::mono(7.0f, FontWeight::medium), 1.6f);
}

juce::Font nameFont()
{
    return withKerning(PanelFonts::mono(13.0f, FontWeight::regular), 0.78f);
}

constexpr float nameMinimumScale = 0.65f;
constexpr float lampSize = 5.0f;
constexpr float lampInset = 6.0f;
// Opacity of the layer through which a pressed step or tape button is drawn.
constexpr float pressedAlpha = 0.55f;

} // namespace

PanelHeader::PanelHeader(const PanelContext& context, std::function<void()> onTape,
                         std::function<void()> onMenu)
    : synth_(context.synth), onTape_(std::move(onTape)), onMenu_(std::move(onMenu)),
      press_(context.main, longPress,
             [this]
             {
                 // Marks the press as spent on the menu, so the release that ends the long press
                 // does not also open the library.
                 menuShown_ = true;
                 if (onMenu_) onMenu_();
             }),
      mark_(wordmark_, context.settings, [this] { synth_.setShowManual(true); })
{
    // The wordmark component takes no clicks, so presses on it fall to this header, whose mouseUp
    // opens the manual.
    wordmark_.setInterceptsMouseClicks(false, false);
    addAndMakeVisible(wordmark_);
    mark_.update(synth_.showManual());
    // Cached so that refresh() can tell whether anything painted has changed.
    shownName_ = synth_.patch().name;
    shownEdited_ = synth_.isEdited();
}

void PanelHeader::refresh()
{
    mark_.update(synth_.showManual());
    // The mark is updated on every call, but a repaint happens only when the name or the edited
    // flag differs from what was last painted.
    if (synth_.patch().name == shownName_ && synth_.isEdited() == shownEdited_) return;
    shownName_ = synth_.patch().name;
    shownEdited_ = synth_.isEdited();
    repaint();
}

void PanelHeader::resized()
{
    // The mark's anchor; the capitals drawn there stay inside the row.
    wordmark_.setBounds(area(Item::wordmark).getSmallestIntegerContainer().getIntersection(getLocalBounds()));
}

PanelHeader::~PanelHeader() = default;

juce::Point<float> PanelHeader::wordmarkSize()
{
    // Width is the wider of the two lines. Height is both line heights plus the 1-pixel gap that
    // paintWordmark leaves between them.
    const float top = textLineWidth(markFont(), "Q-51");
    const float bottom = textLineWidth(synthFont(), "SYNTH");
    return {juce::jmax(top, bottom), textLineHeight(markFont()) + 1.0f + textLineHeight(synthFont())};
}

float PanelHeader::displayHeight()
{
    // Adds 5 above and 5 below the name's line, which matches the vertical inset that nameArea
    // takes back off.
    return textLineHeight(nameFont()) + 10.0f;
}

juce::Rectangle<float> PanelHeader::area(Item item) const
{
    const float h = static_cast<float>(getHeight());
    const float w = static_cast<float>(getWidth());
    const auto centred = [h](float x, float width, float height)
    { return juce::Rectangle<float>(x, (h - height) / 2.0f, width, height); };
    const auto mark = wordmarkSize();
    // The step buttons and the display run right after the wordmark. The next button and the tape
    // button are placed back from the right edge, and the display takes whatever width lies
    // between them.
    const float prevX = mark.x + spacing;
    const float tapeX = w - tapeSize;
    const float nextX = tapeX - spacing - stepWidth;
    const float displayX = prevX + stepWidth + spacing;
    // Clamped so that a header too narrow for every item gives an empty display, which
    // paintDisplay then skips, instead of a negative width.
    const float displayW = juce::jmax(0.0f, nextX - spacing - displayX);
    switch (item)
    {
    case Item::wordmark:
        return centred(0.0f, mark.x, mark.y);
    case Item::previous:
        return centred(prevX, stepWidth, stepHeight);
    case Item::display:
        return centred(displayX, displayW, displayHeight());
    case Item::next:
        return centred(nextX, stepWidth, stepHeight);
    case Item::tape:
        return centred(tapeX, tapeSize, tapeSize);
    }
    return {};
}

std::optional<PanelHeader::Item> PanelHeader::itemAt(juce::Point<float> p) const
{
    // The first item whose area holds the point wins. A point outside every item gives none, so
    // its release does nothing.
    for (const auto item : {Item::wordmark, Item::previous, Item::display, Item::next, Item::tape})
        if (area(item).contains(p)) return item;
    return std::nullopt;
}

void PanelHeader::paint(juce::Graphics& g)
{
    // Only the step and tape buttons fade while pressed. A transparency layer fades the whole
    // drawing as one, so overlapping fills and strokes do not darken each other.
    const auto dimmed = [&](Item item, auto draw)
    {
        if (pressed_ == item && item != Item::wordmark && item != Item::display)
        {
            g.beginTransparencyLayer(pressedAlpha);
            draw();
            g.endTransparencyLayer();
        }
        else
            draw();
    };
    paintWordmark(g, area(Item::wordmark));
    dimmed(Item::previous, [&] { paintStepButton(g, area(Item::previous), false); });
    paintDisplay(g, area(Item::display));
    dimmed(Item::next, [&] { paintStepButton(g, area(Item::next), true); });
    dimmed(Item::tape, [&] { paintTape(g, area(Item::tape)); });
}

void PanelHeader::paintWordmark(juce::Graphics& g, juce::Rectangle<float> r) const
{
    const auto font = markFont();
    // Setting the baseline one ascent below the area's top puts the capitals' tops at that top.
    const float top = r.getY() + font.getAscent();
    float x = r.getX();
    const auto piece = [&](const juce::String& text, juce::Colour colour)
    {
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText(font, text, x, top);
        g.setColour(colour);
        glyphs.draw(g);
        // Advancing by each piece's width lets the accent-coloured dash and "51" follow with no
        // gap.
        x += textLineWidth(font, text);
    };
    piece("Q", Palette::bright());
    piece("-", Palette::accent());
    piece("51", Palette::bright());

    const auto small = synthFont();
    juce::GlyphArrangement synth;
    // The SYNTH baseline sits one mark line plus 1 pixel down, which is the same stack that
    // wordmarkSize measures.
    synth.addLineOfText(small, "SYNTH", r.getX(), r.getY() + textLineHeight(font) + 1.0f + small.getAscent());
    g.setColour(Palette::steel());
    synth.draw(g);
}

void PanelHeader::paintStepButton(juce::Graphics& g, juce::Rectangle<float> r, bool next) const
{
    const auto shape = roundedRect(r, 4.0f);
    // Restores the clip on return. Clipping to the shape cuts the outer half of the 1-pixel edge
    // stroke, so the stroke stays inside the rounded rectangle.
    juce::Graphics::ScopedSaveState clip(g);
    g.reduceClipRegion(shape);
    g.setColour(Palette::carbon());
    g.fillPath(shape);
    g.setColour(Palette::chipEdge());
    g.strokePath(shape, juce::PathStrokeType(1.0f));
    drawSymbol(g, next ? Symbol::chevronRight : Symbol::chevronLeft, r, 11.0f, FontWeight::bold,
               Palette::silver());
}

juce::Rectangle<float> PanelHeader::lampArea(juce::Rectangle<float> r)
{
    // A 5-pixel square, vertically centred, whose centre lies 6 + 2.5 = 8.5 pixels in from the
    // display's left edge.
    return juce::Rectangle<float>(lampSize, lampSize)
        .withCentre({r.getX() + lampInset + lampSize / 2, r.getCentreY()});
}

juce::Rectangle<float> PanelHeader::nameArea(juce::Rectangle<float> r) const
{
    // Clear of the lamp and its glow on both sides, so that the name stays centred.
    const float side = synth_.isEdited() ? lampInset + lampSize + 4.0f : 10.0f;
    return r.reduced(juce::jmax(10.0f, side), 5.0f);
}

void PanelHeader::paintDisplay(juce::Graphics& g, juce::Rectangle<float> r) const
{
    if (r.isEmpty()) return;
    const auto shape = roundedRect(r, 4.0f);
    juce::Graphics::ScopedSaveState clip(g);
    g.reduceClipRegion(shape);
    g.setColour(Palette::displayFill());
    g.fillPath(shape);

    // The name, centred, with a red glow.
    const auto textArea = nameArea(r);
    // fitLine works to the name area's width with nameMinimumScale as its floor; an empty fitted
    // text draws no name at all.
    const auto fitted = fitLine(juce::String::fromUTF8(synth_.patch().name.c_str()), nameFont(),
                                textArea.getWidth(), nameMinimumScale);
    if (fitted.text.isNotEmpty())
    {
        const auto box = juce::Rectangle<float>(fitted.width, textLineHeight(fitted.font));
        const auto placed =
            juce::Justification(juce::Justification::centred).appliedToRectangle(box, textArea);
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText(fitted.font, fitted.text, placed.getX(),
                             placed.getY() + fitted.font.getAscent());
        juce::Path text;
        // Turning the glyphs into one path lets the glow and the fill share exactly the same
        // outline.
        glyphs.createPath(text);
        drawGlow(g, text, Palette::red().withAlpha(0.55f), 4.0f);
        g.setColour(Palette::red());
        g.fillPath(text);
    }

    if (synth_.isEdited())
    {
        const auto lamp = lampArea(r);
        juce::Path dot;
        dot.addEllipse(lamp);
        drawGlow(g, dot, Palette::red().withAlpha(0.7f), 3.0f);
        g.setColour(Palette::red());
        g.fillPath(dot);
    }

    // Stroked last, so the edge lies over the glow and the lamp.
    g.setColour(Palette::displayEdge());
    g.strokePath(shape, juce::PathStrokeType(1.0f));
}

void PanelHeader::paintTape(juce::Graphics& g, juce::Rectangle<float> r) const
{
    const auto shape = roundedRect(r, 7.0f);
    g.setColour(Palette::accent());
    g.fillPath(shape);
    drawSymbol(g, Symbol::recordingTape, r, 13.0f, FontWeight::semibold, Palette::litText());
}

void PanelHeader::mouseDown(const juce::MouseEvent& e)
{
    press_.cancel();
    menuShown_ = false;
    // Resetting menuShown_ here means that only the menu opened by this press can suppress its
    // release.
    pressed_ = itemAt(e.position);
    if (pressed_ == Item::display)
    {
        // A right click on the display opens the menu at once and clears the pressed item, so its
        // release does nothing.
        if (e.mods.isPopupMenu())
        {
            menuShown_ = true;
            pressed_.reset();
            if (onMenu_) onMenu_();
            return;
        }
        press_.press(e.position);
    }
    // A right click on any other item clears its press, so that item neither dims nor acts.
    if (e.mods.isPopupMenu()) pressed_.reset();
    repaint();
}

void PanelHeader::mouseDrag(const juce::MouseEvent& e)
{
    press_.drag(e.position);
}

void PanelHeader::mouseUp(const juce::MouseEvent& e)
{
    // Acts only when an item was pressed, no menu came of the press, and isButtonRelease accepts
    // the release against that item's current area.
    press_.cancel();
    const auto item = pressed_;
    pressed_.reset();
    repaint();
    if (!item || menuShown_) return;
    if (!isButtonRelease(e, area(*item))) return;
    switch (*item)
    {
    case Item::wordmark:
        synth_.setShowManual(true);
        break;
    case Item::previous:
        synth_.stepSound(-1);
        break;
    case Item::display:
        synth_.setShowLibrary(true);
        break;
    case Item::next:
        synth_.stepSound(1);
        break;
    case Item::tape:
        if (onTape_) onTape_();
        break;
    }
}

} // namespace q51
